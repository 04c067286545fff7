#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace os {

// An event that lets one waiter through per Set and then closes again by
// itself (a mutex, a condition variable and a flag).
class AutoResetEvent {
public:
    explicit AutoResetEvent(bool bSignalled = false) : m_bSignalled(bSignalled) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the time-out (and closes it again);
    // false when the time ran out.
    bool Wait(uint32_t dwMilliseconds);
    // Waits without a time-out.
    void Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_bSignalled;
};

} // namespace os
