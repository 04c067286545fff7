#include "config/ChronometerTrigger.h"

#include "config/TriggerList.h"

ChronometerTrigger* ChronometerTrigger::Create(ITriggerOwner* pOwner)
{
    return static_cast<ChronometerTrigger*>(GiveTriggerTo(pOwner, std::make_unique<ChronometerTrigger>()));
}

ChronometerTrigger::~ChronometerTrigger() = default;

void ChronometerTrigger::run(float fDelay) noexcept
{
    m_fFireTime = GetGameTime() + fDelay;
}

void ChronometerTrigger::update()
{
    if (m_fFireTime < 0.0f || m_fFireTime > GetGameTime())
        return;
    // Stopped before the emission, so a handler may run it again.
    m_fFireTime = -1.0f;
    signalCutoff.emit();
}
