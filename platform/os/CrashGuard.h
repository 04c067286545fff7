#pragma once
#include <cstddef>
#include <cstdint>

// Guards the process against fatal signals and exhausted memory.
//
// A fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort) runs on an alternate signal stack: it writes a
// dump file into the dump folder, then a symbolised stack trace into the log,
// and lets the signal end the process. A stack overflow only flushes the log:
// a report needs stack that is no longer there. A failed allocation logs the
// memory figures and fails the allocation with std::bad_alloc.
//
// The os layer knows no logger: the engine's logger registers a sink.
namespace os {

struct CrashLogSink {
    // Writes one entry at the highest level; the text is terminated.
    void (*pfnWrite)(const char* pszText) = nullptr;
    // Flushes every log listener to its file.
    void (*pfnFlush)() = nullptr;
};

// Until a sink is registered, crash texts go to standard error.
void SetCrashLogSink(const CrashLogSink& sink) noexcept;

// Installs the signal handlers, the alternate stack of the calling thread
// and the out-of-memory new-handler. Dumps go to pszDumpFolder (a host
// folder; a missing trailing '/' is added). May be called again to move the
// dump folder.
void InstallCrashHandlers(const char* pszDumpFolder);

// Gives the calling thread its own alternate signal stack, so a stack
// overflow on it is still recognised. The stack lives until the thread ends.
void InstallCrashStackForThread();

// The kind of dump written: 0 normal, bit 0x2 adds the whole thread stack.
// Until the start parameters set it, 1 is used.
void SetCrashDumpType(uint32_t nDumpType) noexcept;

struct MemoryFigures {
    uint64_t nWorkingSet = 0;    // resident bytes ("app size in mem")
    uint64_t nPageFileUsage = 0; // private data bytes ("app size in page file")
};
// From /proc/self/statm; zeros when it cannot be read. Signal-safe.
MemoryFigures ReadMemoryFigures() noexcept;

// The new-handler: logs "OUT OF MEMORY!" with the memory figures, flushes
// and throws std::bad_alloc, so a failed allocation never retries forever.
void OnOutOfMemory();

// The dump file name for a moment, process and thread:
// <folder>final17345-YYYYMMDD-HHMMSS-<pid>-<tid>.dmp. Signal-safe.
struct CivilTime {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
};
size_t FormatDumpFileName(char* pszOut, size_t nSize, const char* pszFolder, const CivilTime& when, long nProcessId,
                          long nThreadId) noexcept;
// Local civil time of a Unix time, given the local offset from UTC in
// seconds, without the time-zone lock. Signal-safe.
CivilTime CivilFromUnix(int64_t nUnixSeconds, long nUtcOffset) noexcept;

// Resolves one return address into a module name and symbol text:
// "name + N bytes" past the symbol's start, "????" for both when nothing
// is known of the address, "????" as the symbol when the module has no name
// for it. Signal-safe apart from demangling.
void ResolveAddress(uintptr_t nAddress, char* pszModule, size_t nModuleSize, char* pszSymbol, size_t nSymbolSize);

} // namespace os
