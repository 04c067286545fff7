#include "core/RefClass.h"

void RefClass<1>::Release() noexcept
{
    // Take one reference away; a release that reaches 0 or below also
    // registers itself as a releaser in the same atomic step.
    uint64_t qwState = m_qwState.load(std::memory_order_relaxed);
    int32_t nCount = 0;
    uint64_t qwNext = 0;
    do {
        nCount = CountOf(qwState) - 1;
        qwNext = WithCount(qwState, nCount) + (nCount <= 0 ? 1 : 0);
    } while (!m_qwState.compare_exchange_weak(qwState, qwNext, std::memory_order_acq_rel,
                                               std::memory_order_relaxed));
    if (nCount > 0)
        return;
    if (SettleUnderLock())
        delete this;
}

bool RefClass<1>::SettleUnderLock() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t qwNow = m_qwState.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if ((qwNow & kReleasersMask) != 0 || CountOf(qwNow) > 0)
        return false; // revived, or another release still deciding
    m_qwState.store(WithCount(qwNow, kDeadCount), std::memory_order_relaxed);
    return true;
}
