#pragma once

class SoundEngine;

// Moves the effects volume towards a target over a time, applied by the
// sound thread each step.
class EngineFadeEffect {
public:
    // A level outside 0..100 leaves the effect inert (it ends at once).
    EngineFadeEffect(const SoundEngine& engine, int nTargetLevel, float fDuration);
    virtual ~EngineFadeEffect() = default;

    // False once the fade has ended.
    virtual bool Apply(SoundEngine& engine);

private:
    float m_fTarget = 0.0f;
    float m_fStart = 0.0f;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 0.0f;
};
