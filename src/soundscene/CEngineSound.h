#pragma once
#include "soundscene/C3DSound.h"

// A vessel's engine: run, idle, idle-on, idle-off and damaged samples. The
// vessel drives it every frame (idle wish, damage, volume).
class CEngineSound : public C3DSound {
public:
    static constexpr float kTransitionSeconds = 0.4f;
    static constexpr int32_t kLoadedVolume = -5000;

    CEngineSound();

    void Transfer(EdaxArchive& ar) override;

    // True when an on/off transition has just begun: the caller plays its
    // transition sound now.
    bool SetIdle(bool bIdle);
    void SetDamaged();
    // Towards the target by a step that grows with the frame step; at once
    // while not playing.
    void SlideVolumeTo(int32_t lTarget);

    bool IsIdle() const noexcept { return m_bIdle; }
    bool IsDamaged() const noexcept { return m_bDamaged; }
    float GetTransitionEnd() const noexcept { return m_fTransitionEnd; }
    int32_t GetNominalVolume() const noexcept { return m_lNominalVolume; }
    float GetPitchJitter() const noexcept { return m_fPitchJitter; }

    float m_fMaxPitch = 0.0f;
    float m_fMinPitch = 0.0f;
    StringA m_sDamagedName;
    StringA m_sRunName;
    StringA m_sIdleName;
    StringA m_sIdleOnName;
    StringA m_sIdleOffName;

private:
    void OnEngineLoaded();
    void SwitchSample(const StringA& sName, bool bResetPitch);

    bool m_bDamaged = false;
    bool m_bIdle = false;
    float m_fTransitionEnd = 0.0f;
    float m_fPitchJitter = 0.0f;
    int32_t m_lNominalVolume = kSilence;
};
