/*
 * Maps the calling thread's nice value to two priority levels, addressing the thread by its kernel
 * id.
 */
#include "platform/os/ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os {
namespace {

constexpr int kAboveNormalNice = -1;

id_t PriorityThreadId() { return static_cast<id_t>(::syscall(SYS_gettid)); }

} // namespace

ThreadPriority GetCurrentThreadPriority() {
    // getpriority may return -1 as a real value, so a cleared errno is what tells success from
    // failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, PriorityThreadId());
    return (errno == 0 && nice < 0) ? ThreadPriority::AboveNormal : ThreadPriority::Normal;
}

bool SetCurrentThreadPriority(ThreadPriority priority) {
    const int nice = priority == ThreadPriority::AboveNormal ? kAboveNormalNice : 0;
    return ::setpriority(PRIO_PROCESS, PriorityThreadId(), nice) == 0;
}

} // namespace os
