#pragma once

class SoundEngine;

// Moves the effects volume towards a target over a time of the frame's
// real-time clock; the engine applies it at each listener update.
class EngineFadeEffect {
public:
    // From the engine's effects level now to the target level (a percentage)
    // between fStartTime and fStartTime + fDuration. A level outside 0..100
    // leaves the effect inert (it ends at once).
    EngineFadeEffect(const SoundEngine& engine, int nTargetLevel, float fStartTime, float fDuration);
    virtual ~EngineFadeEffect() = default;

    // Sets the level that fNow lies at; false once the fade has ended.
    virtual bool Apply(SoundEngine& engine, float fNow);

    float GetTarget() const noexcept { return m_fTarget; }
    float GetStart() const noexcept { return m_fStart; }
    float GetStartTime() const noexcept { return m_fStartTime; }
    float GetEndTime() const noexcept { return m_fEndTime; }

private:
    float m_fTarget = 0.0f;
    float m_fStart = 0.0f;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 0.0f;
    bool m_bInert = true;
};
