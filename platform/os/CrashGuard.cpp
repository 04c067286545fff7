#include "platform/os/CrashGuard.h"

#include "platform/os/SafeFormat.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace os {
namespace {

constexpr int kBuildNumber = 17345;
constexpr int kMaxFrames = 256;
// Sanitizer builds run large frames on the handler's stack.
constexpr size_t kAltStackSize = size_t(1) << 20;
constexpr size_t kReportSize = 4 * 1024; // one line of the report
constexpr size_t kFolderSize = 4096;
constexpr size_t kDumpStackBytes = 16 * 1024;
constexpr size_t kFullDumpStackBytes = 1024 * 1024;
constexpr uint32_t kDumpFullStack = 0x2;
// A report that cannot finish (a dump stuck on a failing disk) must not hang
// the process: the default action of SIGALRM ends it.
constexpr unsigned kWatchdogSeconds = 20;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

using WriteFn = void (*)(const char*);
using FlushFn = void (*)();
using PendingFn = void (*)(int) noexcept;

std::atomic<WriteFn> s_pfnWrite{nullptr};
std::atomic<FlushFn> s_pfnFlush{nullptr};
std::atomic<uint32_t> s_nDumpType{1};
std::atomic<long> s_nHandlingThread{0};
std::atomic<bool> s_bMainStackInstalled{false};
std::atomic<int> s_fdLog{-1};
std::atomic<PendingFn> s_pfnWritePending{nullptr};

// Everything the handler needs is allocated up front.
char s_szDumpFolder[kFolderSize];
long s_nUtcOffset = 0;
long s_nPageSize = 4096;
char s_szReport[kReportSize];
char s_szLogLevel[32] = "Critical";
char s_szLogSource[128] = "";
void* s_frames[kMaxFrames];
alignas(16) char s_altStack[kAltStackSize];

long CrashThreadId() noexcept {
    return long(::syscall(SYS_gettid));
}

void LogText(const char* pszText) noexcept {
    if (const WriteFn pfn = s_pfnWrite.load())
        pfn(pszText);
    else {
        WriteWhole(STDERR_FILENO, pszText, std::strlen(pszText));
        WriteWhole(STDERR_FILENO, "\n", 1);
    }
}

void FlushLog() noexcept {
    if (const FlushFn pfn = s_pfnFlush.load())
        pfn();
}

unsigned Clamp32(uint64_t n) noexcept {
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(n);
}

// A fault just below the interrupted stack pointer is the guard page of an
// exhausted stack; a stray pointer lies elsewhere.
bool IsStackOverflow(int nSignal, const siginfo_t* pInfo, uintptr_t nStackPointer) noexcept {
    if ((nSignal != SIGSEGV && nSignal != SIGBUS) || !pInfo || !nStackPointer)
        return false;
    const uintptr_t nFault = uintptr_t(pInfo->si_addr);
    if (nFault >= nStackPointer)
        return nFault - nStackPointer < 65536;
    return nStackPointer - nFault < (uintptr_t(16) << 20);
}

void ContextRegisters(void* pContext, uintptr_t& nPc, uintptr_t& nSp) noexcept {
    nPc = nSp = 0;
    if (!pContext)
        return;
    const auto* pUc = static_cast<const ucontext_t*>(pContext);
#if defined(__x86_64__)
    nPc = uintptr_t(pUc->uc_mcontext.gregs[REG_RIP]);
    nSp = uintptr_t(pUc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    nPc = uintptr_t(pUc->uc_mcontext.pc);
    nSp = uintptr_t(pUc->uc_mcontext.sp);
#else
    (void)pUc;
#endif
}

// Copies a file (such as the memory map) into an open descriptor.
bool AppendFile(int fdOut, const char* pszPath) noexcept {
    const int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0)
        WriteWhole(fdOut, buf, size_t(n));
    ::close(fd);
    return true;
}

// Stack bytes from the stack pointer upwards, page by page; the write system
// call reports an unmapped page as an error instead of faulting. It is made
// directly: sanitizer interceptors would reject the stack's poisoned bytes.
void AppendStack(int fd, uintptr_t nSp, size_t nBytes) noexcept {
    if (!nSp)
        return;
    uintptr_t p = nSp;
    const uintptr_t nEnd = nSp + nBytes;
    while (p < nEnd) {
        const uintptr_t nPageEnd = (p | uintptr_t(s_nPageSize - 1)) + 1;
        const size_t n = size_t((nPageEnd < nEnd ? nPageEnd : nEnd) - p);
        if (::syscall(SYS_write, fd, reinterpret_cast<const void*>(p), n) != long(n))
            return;
        p += n;
    }
}

// The log's descriptor, or standard error without one.
int LogDescriptor() noexcept {
    const int fd = s_fdLog.load();
    return fd >= 0 ? fd : STDERR_FILENO;
}

void WritePendingEntries(int fd) noexcept {
    if (const PendingFn pfn = s_pfnWritePending.load(); pfn && fd != STDERR_FILENO)
        pfn(fd);
}

void WriteText(int fd, const char* pszText) noexcept {
    WriteWhole(fd, pszText, std::strlen(pszText));
}

// An entry as the log writes one: level, local time, the text in quotes and
// the source. The local time comes from the offset taken at start-up: the
// time-zone functions take a lock.
void WriteEntryStart(int fd, const char* pszText) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime t = CivilFromUnix(now.tv_sec, s_nUtcOffset);
    SafeFormat(s_szReport, kReportSize, "%s : %02d:%02d:%02d - \"%s\n", s_szLogLevel, t.nHour, t.nMinute, t.nSecond,
               pszText);
    WriteText(fd, s_szReport);
}

void WriteEntryEnd(int fd, int nLine) noexcept {
    SafeFormat(s_szReport, kReportSize, "\" (%s:%d)\n", s_szLogSource, nLine);
    WriteText(fd, s_szReport);
}

// Our own dump: a text header, the memory map, then raw stack bytes. It is
// written under a temporary name and renamed, so it is whole or absent.
bool WriteMiniDump(int nSignal, const siginfo_t* pInfo, uintptr_t nPc, uintptr_t nSp) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long nProcess = long(::getpid());
    const long nThread = CrashThreadId();
    char szPath[kFolderSize + 96];
    FormatDumpFileName(szPath, sizeof(szPath), s_szDumpFolder, CivilFromUnix(now.tv_sec, s_nUtcOffset), nProcess,
                       nThread);
    char szTemp[sizeof(szPath) + 8];
    SafeFormat(szTemp, sizeof(szTemp), "%s.part", szPath);
    const int fd = ::open(szTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    const uint32_t nType = s_nDumpType.load();
    char szHeader[512];
    const size_t nHeader = SafeFormat(szHeader, sizeof(szHeader),
                                      "KORVANE DUMP 1\nbuild %d\nsignal %d\ncode %d\naddress 0x%lx\npc 0x%lx\nsp 0x%lx\n"
                                      "process %ld\nthread %ld\ndump type %u\n\nmaps\n",
                                      kBuildNumber, nSignal, pInfo ? pInfo->si_code : 0,
                                      pInfo ? (unsigned long)pInfo->si_addr : 0ul, (unsigned long)nPc,
                                      (unsigned long)nSp, nProcess, nThread, nType);
    WriteWhole(fd, szHeader, nHeader);
    AppendFile(fd, "/proc/self/maps");
    const size_t nStackBytes = (nType & kDumpFullStack) ? kFullDumpStackBytes : kDumpStackBytes;
    const size_t nLine = SafeFormat(szHeader, sizeof(szHeader), "\nstack 0x%lx\n", (unsigned long)nSp);
    WriteWhole(fd, szHeader, nLine);
    AppendStack(fd, nSp, nStackBytes);
    const bool bSynced = ::fsync(fd) == 0;
    ::close(fd);
    if (!bSynced || ::rename(szTemp, szPath) != 0)
        ::unlink(szTemp);
    return true;
}

// The log entry that holds the report: the heading, the frames the C
// library writes itself (module, symbol and offset, address), and the
// entry's end. Everything goes straight to the log's descriptor.
void WriteCrashReport(int nSignal, const siginfo_t* pInfo, uintptr_t nPc, uintptr_t nSp) noexcept {
    WriteMiniDump(nSignal, pInfo, nPc, nSp);
    const int fd = LogDescriptor();
    WritePendingEntries(fd);
    const MemoryFigures figures = ReadMemoryFigures();
    char szHeading[256];
    SafeFormat(szHeading, sizeof(szHeading),
               "Korvane CRASHED (app size in mem = %u bytes; app size in page file = %u bytes)! Stack trace:\n",
               Clamp32(figures.nWorkingSet), Clamp32(figures.nPageFileUsage));
    WriteEntryStart(fd, szHeading);
    const int nFrames = ::backtrace(s_frames, kMaxFrames);
    // Start at the faulting instruction: the frames before it are our own.
    int nFirst = 0;
    for (int i = 0; i < nFrames; ++i)
        if (uintptr_t(s_frames[i]) == nPc) {
            nFirst = i;
            break;
        }
    int nKept = 0;
    for (int i = nFirst; i < nFrames; ++i)
        if (s_frames[i])
            s_frames[nKept++] = s_frames[i];
    ::backtrace_symbols_fd(s_frames, nKept, fd);
    WriteEntryEnd(fd, __LINE__);
}

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void* pContext) {
    const int nSavedErrno = errno;
    const long nThread = CrashThreadId();
    long nIdle = 0;
    if (!s_nHandlingThread.compare_exchange_strong(nIdle, nThread)) {
        // Another thread is reporting and will end the process; a second
        // fault in this very handler ends it now.
        if (nIdle != nThread)
            for (;;)
                ::pause();
    } else {
        ::alarm(kWatchdogSeconds);
        uintptr_t nPc = 0;
        uintptr_t nSp = 0;
        ContextRegisters(pContext, nPc, nSp);
        if (IsStackOverflow(nSignal, pInfo, nSp))
            WritePendingEntries(LogDescriptor());
        else
            WriteCrashReport(nSignal, pInfo, nPc, nSp);
    }
    // The default action ends the process when the handler returns: the
    // faulting instruction runs again, or the raised signal is delivered.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(nSignal, &dfl, nullptr);
    if (!pInfo || pInfo->si_code <= 0)
        ::raise(nSignal);
    errno = nSavedErrno;
}

void SetAltStack(void* pStack, size_t nSize) noexcept {
    stack_t st{};
    st.ss_sp = pStack;
    st.ss_size = nSize;
    st.ss_flags = 0;
    ::sigaltstack(&st, nullptr);
}

// A thread's own alternate stack, switched off before it is freed.
struct ThreadAltStack {
    std::unique_ptr<char[]> pStack;
    ~ThreadAltStack() {
        if (!pStack)
            return;
        stack_t st{};
        st.ss_flags = SS_DISABLE;
        ::sigaltstack(&st, nullptr);
    }
};

} // namespace

void SetCrashLogSink(const CrashLogSink& sink) noexcept {
    s_pfnWrite = sink.pfnWrite;
    s_pfnFlush = sink.pfnFlush;
}

bool SetCrashLogFile(const CrashLogFile& file) noexcept {
    s_pfnWritePending = nullptr;
    const int fdOld = s_fdLog.exchange(-1);
    if (fdOld >= 0)
        ::close(fdOld);
    SafeFormat(s_szLogLevel, sizeof(s_szLogLevel), "%s", file.pszLevel ? file.pszLevel : "");
    SafeFormat(s_szLogSource, sizeof(s_szLogSource), "%s", file.pszSource ? file.pszSource : "");
    if (!file.pszHostPath)
        return true;
    const int fd = ::open(file.pszHostPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    s_fdLog = fd;
    s_pfnWritePending = file.pfnWritePending;
    return true;
}

void SetCrashDumpType(uint32_t nDumpType) noexcept {
    s_nDumpType = nDumpType;
}

void InstallCrashHandlers(const char* pszDumpFolder) {
    const char* pszFolder = pszDumpFolder && *pszDumpFolder ? pszDumpFolder : "./";
    const size_t nLen = std::strlen(pszFolder);
    SafeFormat(s_szDumpFolder, sizeof(s_szDumpFolder), pszFolder[nLen - 1] == '/' ? "%s" : "%s/", pszFolder);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local))
        s_nUtcOffset = local.tm_gmtoff;
    if (const long nPage = ::sysconf(_SC_PAGESIZE); nPage > 0)
        s_nPageSize = nPage;
    // The unwinder is loaded (and allocates) on first use; do it now, not
    // inside a handler.
    ::backtrace(s_frames, 2);

    if (!s_bMainStackInstalled.exchange(true))
        SetAltStack(s_altStack, sizeof(s_altStack));

    struct sigaction action{};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    ::sigemptyset(&action.sa_mask);
    for (const int nSignal : kFatalSignals)
        ::sigaction(nSignal, &action, nullptr);
    std::set_new_handler(OnOutOfMemory);
}

void InstallCrashStackForThread() {
    thread_local ThreadAltStack s_threadStack;
    if (s_threadStack.pStack)
        return;
    s_threadStack.pStack = std::make_unique<char[]>(kAltStackSize);
    SetAltStack(s_threadStack.pStack.get(), kAltStackSize);
}

MemoryFigures ReadMemoryFigures() noexcept {
    MemoryFigures figures;
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return figures;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
    ::close(fd);
    if (n <= 0)
        return figures;
    buf[n] = '\0';
    // Fields in pages: size resident shared text lib data dirty.
    uint64_t fields[7] = {};
    int nField = 0;
    for (const char* p = buf; *p && nField < 7;) {
        while (*p == ' ')
            ++p;
        if (*p < '0' || *p > '9')
            break;
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9')
            v = v * 10 + uint64_t(*p++ - '0');
        fields[nField++] = v;
    }
    if (nField >= 6) {
        figures.nWorkingSet = fields[1] * uint64_t(s_nPageSize);
        figures.nPageFileUsage = fields[5] * uint64_t(s_nPageSize);
    }
    return figures;
}

void OnOutOfMemory() {
    // The log itself may allocate: a failure inside it must not come back here.
    thread_local bool s_bBusy = false;
    if (s_bBusy)
        throw std::bad_alloc();
    s_bBusy = true;
    const MemoryFigures figures = ReadMemoryFigures();
    char szText[2048];
    const size_t n = SafeFormat(szText, sizeof(szText),
                                "OUT OF MEMORY! (app size in mem == %u bytes; app size in page file = %u)",
                                Clamp32(figures.nWorkingSet), Clamp32(figures.nPageFileUsage));
    if (n > 0) {
        try {
            LogText(szText);
            FlushLog();
        } catch (...) {
        }
    }
    s_bBusy = false;
    throw std::bad_alloc();
}

size_t FormatDumpFileName(char* pszOut, size_t nSize, const char* pszFolder, const CivilTime& when, long nProcessId,
                          long nThreadId) noexcept {
    return SafeFormat(pszOut, nSize, "%s%s%d-%04d%02d%02d-%02d%02d%02d-%ld-%ld.dmp", pszFolder, "final", kBuildNumber,
                      when.nYear, when.nMonth, when.nDay, when.nHour, when.nMinute, when.nSecond, nProcessId, nThreadId);
}

CivilTime CivilFromUnix(int64_t nUnixSeconds, long nUtcOffset) noexcept {
    const int64_t t = nUnixSeconds + nUtcOffset;
    int64_t nDays = t / 86400;
    int64_t nSecs = t % 86400;
    if (nSecs < 0) {
        nSecs += 86400;
        --nDays;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date.
    const int64_t z = nDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilTime{int(y), int(m), int(d), int(nSecs / 3600), int(nSecs / 60 % 60), int(nSecs % 60)};
}

} // namespace os
