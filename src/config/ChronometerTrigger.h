#pragma once
#include "config/ITrigger.h"

#include <sigc++/signal.h>

#include <cstdint>

class ITriggerOwner;

// Fires once when a delay of game time has passed after run.
class ChronometerTrigger : public ITrigger {
public:
    // A new trigger, not running, owned by the given root; null (and an
    // error logged) when there is no root to own it.
    static ChronometerTrigger* Create(ITriggerOwner* pOwner);

    ChronometerTrigger() = default;
    ~ChronometerTrigger() override;

    void update() override;

    // Due at game time + delay; a later run replaces an earlier one.
    void run(float fDelay) noexcept;
    bool isRunned() const noexcept { return m_fFireTime >= 0.0f; }
    void cancel() noexcept { m_fFireTime = -1.0f; }
    float GetFireTime() const noexcept { return m_fFireTime; }
    // How many runs any chronometer has had: a holder that found none of its
    // own due may skip them until this changes or the earliest falls due.
    static uint64_t GetRunCount() noexcept;

    sigc::signal<void()> signalCutoff;

private:
    float m_fFireTime = -1.0f;
};
