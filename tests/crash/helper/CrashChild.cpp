// A process that crashes on request, for the crash-guard tests:
//   korvane_crash_child <segv|deep|recurse|oom|abort|locked|heap> <folder>
// Log entries are buffered under a lock like the engine's file log (which
// drops an entry of 32 KB or more whole) and appended to <folder>/Korvane.log
// only when flushed, or by the crash handler.
//
// "locked" faults while another thread holds the log's lock, "heap" faults
// inside malloc with the heap's lock held: a handler that logged through the
// lock or allocated would hang there.
#include "platform/os/CrashGuard.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {

char s_szLogPath[4096];
char s_buffer[128 * 1024];
size_t s_nBuffered = 0;
std::mutex s_logLock;

constexpr size_t kLongestEntry = 32768;

void BufferLine(const char* pszText) {
    std::lock_guard lock(s_logLock);
    const size_t n = std::strlen(pszText);
    if (n >= kLongestEntry || s_nBuffered + n + 1 > sizeof(s_buffer))
        return;
    std::memcpy(s_buffer + s_nBuffered, pszText, n);
    s_nBuffered += n;
    s_buffer[s_nBuffered++] = '\n';
}

void FlushLines() {
    std::lock_guard lock(s_logLock);
    const int fd = ::open(s_szLogPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    if (::write(fd, s_buffer, s_nBuffered) == ssize_t(s_nBuffered))
        s_nBuffered = 0;
    ::close(fd);
}

void WritePending(int fd) noexcept {
    if (::write(fd, s_buffer, s_nBuffered) < 0)
        return;
}

// The heap: every allocation passes one lock, as a real allocator's arena
// lock; once armed, the next allocation faults while holding it.
std::atomic<bool> s_bFaultInMalloc{false};
pthread_mutex_t s_heapLock = PTHREAD_MUTEX_INITIALIZER;

struct HeapLock {
    HeapLock() { ::pthread_mutex_lock(&s_heapLock); }
    ~HeapLock() { ::pthread_mutex_unlock(&s_heapLock); }
};

void FaultIfArmed() {
    if (s_bFaultInMalloc.exchange(false))
        *reinterpret_cast<volatile int*>(std::getenv("KORVANE_NO_SUCH_VARIABLE_SET")) = 42;
}

size_t AddressSpaceInUse() {
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    char buf[128] = {};
    const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof(buf) - 1) : -1;
    if (fd >= 0)
        ::close(fd);
    return n > 0 ? std::strtoull(buf, nullptr, 10) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

extern "C" {
void* malloc(size_t n) {
    HeapLock lock;
    FaultIfArmed();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    HeapLock lock;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    HeapLock lock;
    return __libc_realloc(p, n);
}
void free(void* p) {
    HeapLock lock;
    __libc_free(p);
}
}

namespace crashchild {

__attribute__((noinline)) void FaultNow(volatile int* pTarget) {
    *pTarget = 42;
}

// Every frame of this descent has a long name, so the whole trace is far
// longer than one log entry may be.
namespace a_namespace_with_a_name_long_enough_that_every_frame_of_a_deep_stack_trace_through_it_fills_a_good_part_of_a_line {
__attribute__((noinline)) int DescendThroughFramesWithLongNamesUntilTheDepthIsReachedAndThenFaultOnPurpose(
    int nDepth, volatile int* pTarget) {
    volatile char pad[16];
    pad[0] = char(nDepth);
    if (nDepth == 0) {
        FaultNow(pTarget);
        return pad[0];
    }
    return DescendThroughFramesWithLongNamesUntilTheDepthIsReachedAndThenFaultOnPurpose(nDepth - 1, pTarget) + pad[0];
}
} // namespace a_namespace_with_a_name_long_enough_that_every_frame_of_a_deep_stack_trace_through_it_fills_a_good_part_of_a_line

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(int nDepth) {
    volatile char pad[1024];
    pad[0] = char(nDepth);
    return Recurse(nDepth + 1) + pad[0];
}
#pragma GCC diagnostic pop

} // namespace crashchild

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string_view mode = argv[1];
    std::strncpy(s_szLogPath, argv[2], sizeof(s_szLogPath) - 16);
    std::strcat(s_szLogPath, "/Korvane.log");
    os::SetCrashLogSink({BufferLine, FlushLines});
    os::InstallCrashHandlers(argv[2]);
    os::SetCrashLogFile({s_szLogPath, WritePending, "Critical", "crash child"});
    BufferLine("child ready");

    if (mode == "segv") {
        crashchild::FaultNow(reinterpret_cast<volatile int*>(std::getenv("KORVANE_NO_SUCH_VARIABLE_SET")));
    } else if (mode == "deep") {
        return crashchild::
            a_namespace_with_a_name_long_enough_that_every_frame_of_a_deep_stack_trace_through_it_fills_a_good_part_of_a_line::
                DescendThroughFramesWithLongNamesUntilTheDepthIsReachedAndThenFaultOnPurpose(
                    200, reinterpret_cast<volatile int*>(std::getenv("KORVANE_NO_SUCH_VARIABLE_SET")));
    } else if (mode == "recurse") {
        return crashchild::Recurse(0);
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "locked") {
        std::atomic<bool> bHeld{false};
        std::thread holder([&bHeld] {
            s_logLock.lock();
            bHeld = true;
            for (;;)
                ::pause();
        });
        holder.detach();
        while (!bHeld)
            std::this_thread::yield();
        crashchild::FaultNow(reinterpret_cast<volatile int*>(std::getenv("KORVANE_NO_SUCH_VARIABLE_SET")));
    } else if (mode == "heap") {
        s_bFaultInMalloc = true;
        static void* volatile s_pBlock = nullptr;
        s_pBlock = std::malloc(64);
        return 5;
    } else if (mode == "oom") {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + (64u << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 4;
        try {
            // Kept in a volatile so that the optimiser cannot drop the allocation.
            static char* volatile s_pSink = nullptr;
            s_pSink = new char[size_t(1) << 30];
            s_pSink[0] = 1;
            return 5;
        } catch (const std::bad_alloc&) {
            BufferLine("allocation failed cleanly");
            FlushLines();
            return 3;
        }
    }
    return 6;
}
