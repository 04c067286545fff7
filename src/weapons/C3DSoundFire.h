#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "soundscene/C3DSound.h"
#include "soundscene/SoundPathList.h"

#include <cstdint>

// The sound of a barrel's shot, with what the player hears at the gun: a
// sample of its own, a loop for rapid fire, shell cases, or silence.
class C3DSoundFire : public C3DSound {
public:
    void Transfer(EdaxArchive& ar) override;

    const StringA& GetNormalSample() const noexcept { return m_sNormalSample; }
    // The next shell-case sample; empty without any.
    const StringA& NextShellSample() { return m_shells.Next(); }
    bool HasShellSamples() const noexcept { return m_shells.m_paths.GetSize() > 0; }

    StringA fp_sound;
    uint32_t fp_ignore = 0;
    StringA fp_sound_looped;
    uint32_t m_nShotCounter = 0;
    float m_fLastFpShot = 0.0f;

private:
    // After the base has opened its sample: the first-person samples cached.
    void OnFireLoaded();

    SoundPathList m_shells;
    StringA m_sNormalSample;
};

// The loop of rapid fire heard at the gun: each shot keeps it alive for
// 0.3 s; after the last one it fades over 0.1 s and ends with its tail.
class C3DSoundFireLooped : public C3DSound {
public:
    static constexpr int32_t kFadedVolume = -4500;
    static constexpr float kFadeSeconds = 0.1f;

    // Copies the fire sound and takes its first-person loop and tail.
    void BuildFrom(const C3DSoundFire& fire);
    void Play(bool bLooped, float fStart = -1.0f) override;
    bool Update(const float4x3& mParentWorld) override;

    int32_t GetTargetVolume() const noexcept { return m_lTargetVolume; }
    bool IsTailPlayed() const noexcept { return m_bTailPlayed; }
    const StringA& GetTailSample() const noexcept { return m_sTail; }

private:
    void PlayTail();

    int32_t m_lTargetVolume = kSilence;
    bool m_bTailPlayed = false;
    StringA m_sTail;
};
