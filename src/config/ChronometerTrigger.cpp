/*
 * A one-shot timer driven by polling: run stores an absolute game time, and the first update at or
 * past it emits signalCutoff. A negative time means not running.
 */
#include "config/ChronometerTrigger.h"

#include "config/TriggerList.h"

#include <atomic>

ChronometerTrigger* ChronometerTrigger::Create(ITriggerOwner* pOwner)
{
    return static_cast<ChronometerTrigger*>(GiveTriggerTo(pOwner, std::make_unique<ChronometerTrigger>()));
}

namespace {
std::atomic<uint64_t> s_nRuns{0};
} // namespace

ChronometerTrigger::~ChronometerTrigger() = default;

void ChronometerTrigger::run(float fDelay) noexcept
{
    // At game time 12, a delay of 3 stores 15.
    m_fFireTime = GetGameTime() + fDelay;
    // Relaxed order is enough, as the count guards no other data.
    s_nRuns.fetch_add(1, std::memory_order_relaxed);
}

uint64_t ChronometerTrigger::GetRunCount() noexcept
{
    return s_nRuns.load(std::memory_order_relaxed);
}

void ChronometerTrigger::update()
{
    if (m_fFireTime < 0.0f || m_fFireTime > GetGameTime())
        return;
    // Stopped before the emission, so a handler may run it again.
    m_fFireTime = -1.0f;
    signalCutoff.emit();
}
