#pragma once
#include "soundscene/C3DSound.h"

// A sound of which only one may start per second in the whole program.
class C3DSoundSingle : public C3DSound {
public:
    static constexpr float kBlockSeconds = 1.0f;

    using C3DSound::C3DSound;

    // Plays only when no single sound started within the last second (on
    // this sound's clock) and this one does not play.
    void Play(bool bLooped, float fStart = -1.0f) override;
    // Forgets the process-wide start (tests, a new run).
    static void ResetSingleStart() noexcept;

private:
    // The start is kept process-wide, so the block lapses after a second
    // even when the sound that set it ended or went away sooner.
    static bool s_bSingleStarted;
    static float s_fSingleStartTime;
};
