#pragma once
#include "soundscene/C3DSound.h"
#include "soundscene/SoundPathList.h"

// A sound that picks its sample from a list and pauses at random between plays.
class C3DSoundRnd : public C3DSound {
public:
    static constexpr float kNoPause = 99999.0f;

    C3DSoundRnd();
    explicit C3DSoundRnd(bool bGlobalVoice);

    void Transfer(EdaxArchive& ar) override;
    bool IsReady() const override;
    // A pause that has run out moves on to the next path first.
    void Play(bool bLooped, float fStart = -1.0f) override;

    // True when the pause has run out; starts a pause when none is pending.
    bool UpdatePause();
    // The sample becomes the list's next path (kept when the list is empty).
    void TakeNextPath();
    // The other's settings (C3DSound::Assign), sample list and pauses.
    void AssignRandom(const C3DSoundRnd& other);
    // A pause end in the past lets the next UpdatePause run out at once.
    void SetPauseEnd(float fEnd) noexcept { m_fPauseEnd = fEnd; }

    SoundPathList& GetPaths() noexcept { return m_paths; }
    bool IsLoopedPlayback() const noexcept { return m_bLoopedPlayback; }
    float GetPauseEnd() const noexcept { return m_fPauseEnd; }

    float m_fMinPause = 10.0f;
    float m_fRndPause = 10.0f;

private:
    void OnRandomLoaded();

    SoundPathList m_paths;
    bool m_bLoopedPlayback = false;
    float m_fPauseEnd = kNoPause;
};
