#pragma once
#include <cstddef>
#include <cstdint>

// Guards the process against fatal signals and exhausted memory.
//
// A fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort) runs on an alternate signal stack: it writes a
// dump file into the dump folder, then the log's unwritten entries and the
// stack trace straight into the log file, and lets the signal end the
// process. A stack overflow only writes the unwritten entries: a report needs
// stack that is no longer there. A failed allocation logs the memory figures
// and fails the allocation with std::bad_alloc.
//
// The signal handler allocates nothing and takes no lock: a fault inside the
// allocator or while another thread holds the log must still be reported.
// So it never goes through the logger; it writes to a descriptor of the log
// file opened beforehand.
//
// The os layer knows no logger: the engine's logger registers a sink and its
// file.
namespace os {

// Used for failed allocations, an ordinary moment where the logger may run.
struct CrashLogSink {
    // Writes one entry at the highest level; the text is terminated.
    void (*pfnWrite)(const char* pszText) = nullptr;
    // Flushes every log listener to its file.
    void (*pfnFlush)() = nullptr;
};

// Until a sink is registered, crash texts go to standard error.
void SetCrashLogSink(const CrashLogSink& sink) noexcept;

// The log file crash reports are appended to.
struct CrashLogFile {
    // Host path; opened for appending when registered and kept open. Null
    // closes it: reports then go to standard error.
    const char* pszHostPath = nullptr;
    // Writes the entries the log holds but has not written to its file yet
    // to the descriptor. Runs inside the signal handler: it must neither
    // allocate nor lock.
    void (*pfnWritePending)(int fd) noexcept = nullptr;
    // How the log names its highest level and the source the report is
    // logged under, so that the report reads as one entry of the log.
    const char* pszLevel = "";
    const char* pszSource = "";
};
// False when the file cannot be opened (reports then go to standard error).
bool SetCrashLogFile(const CrashLogFile& file) noexcept;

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

} // namespace os
