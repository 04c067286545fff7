#pragma once
// A passage that one person uses at a time (a door, hatch, ladder or
// stairs): the walker that finds it busy queues and is woken when it frees.
#include "world/ObjectPtr.h"

#include <cstdint>
#include <deque>

class CHumanObject;

class CLocker {
public:
    void Lock() noexcept { m_bBusy = 1; }
    int32_t IsBusy() const noexcept { return m_bBusy; }
    uint32_t GetQueueLength() const noexcept { return uint32_t(m_waiting.size()); }
    void Enqueue(CHumanObject& human);
    // The person stops waiting (dead, in the sea, sent elsewhere).
    void Leave(CHumanObject& human);
    // Frees the passage and wakes the first waiter who can still walk; the
    // gone, the dead and those without an active controller leave the queue.
    void Release();

private:
    int32_t m_bBusy = 0;
    // Tracked: a person deleted while waiting reads null.
    std::deque<ObjectPtr> m_waiting;
};
