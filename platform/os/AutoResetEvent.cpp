/*
 * Keeps a flag under a mutex, so a Set with nobody waiting is remembered for the next Wait, and
 * several Sets before it count as one.
 */
#include "platform/os/AutoResetEvent.h"

#include <chrono>

namespace os {

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    m_signal.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = false;
}

bool AutoResetEvent::Wait(uint32_t dwMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The flag is tested before sleeping and after each wake, so a spurious wake does not count as
    // a signal.
    if (!m_signal.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return m_bSignalled; }))
        return false;
    m_bSignalled = false;
    return true;
}

void AutoResetEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_signal.wait(lock, [this] { return m_bSignalled; });
    m_bSignalled = false;
}

} // namespace os
