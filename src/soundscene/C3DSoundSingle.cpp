/*
 * Lets a sound start only when no sound of this class has just started, using one start time
 * shared by all instances.
 */
#include "soundscene/C3DSoundSingle.h"

bool C3DSoundSingle::s_bSingleStarted = false;
float C3DSoundSingle::s_fSingleStartTime = 0.0f;

void C3DSoundSingle::ResetSingleStart() noexcept { s_bSingleStarted = false; }

void C3DSoundSingle::Play(bool bLooped, float fStart)
{
    const float now = GetClock();
    // A clock that went back (a new mission) ends the block too.
    if (s_bSingleStarted && (now - s_fSingleStartTime > kBlockSeconds || now < s_fSingleStartTime))
        s_bSingleStarted = false;
    if (s_bSingleStarted || IsPlaying())
        return;
    C3DSound::Play(bLooped, fStart);
    // Only a start that took, or is pending, opens the block.
    if (!IsPlaying())
        return;
    s_bSingleStarted = true;
    s_fSingleStartTime = now;
}
