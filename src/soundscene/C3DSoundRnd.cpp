/*
 * Picks a sound's sample from a loaded list, moving on only once a random pause has run out.
 * Loading fills and preloads the list; Play then checks the pause, swaps the sample name if it is
 * over, and starts the base sound either way.
 */
#include "soundscene/C3DSoundRnd.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"

#include "platform/os/Random.h"

C3DSoundRnd::C3DSoundRnd() : C3DSoundRnd(false) {}

C3DSoundRnd::C3DSoundRnd(bool bGlobalVoice) : C3DSound(bGlobalVoice) {}

void C3DSoundRnd::Transfer(EdaxArchive& ar)
{
    C3DSound::Transfer(ar);
    RecordField(ar, m_paths.m_paths, "sound_path");
    RecordField(ar, m_fMinPause, "min_pause");
    RecordField(ar, m_fRndPause, "rnd_pause");
    RecordField(ar, m_bLoopedPlayback, "looped_playback");
    if (ar.IsData() && ar.Has(EDAX_READ))
        OnRandomLoaded();
}

void C3DSoundRnd::OnRandomLoaded()
{
    // A record without a path list falls back to the object's name as its single entry.
    if (m_paths.m_paths.IsEmpty() && !m_sName.IsEmpty())
        m_paths.m_paths.AddTail(m_sName);
    m_paths.m_nIndex = -1;
    m_paths.PreloadAll();
    if (m_sSampleName.IsEmpty() && !m_paths.m_paths.IsEmpty())
        m_sSampleName = m_paths.m_paths.At(0);
}

bool C3DSoundRnd::IsReady() const { return !m_paths.m_paths.IsEmpty(); }

void C3DSoundRnd::Play(bool bLooped, float fStart)
{
    if (UpdatePause())
        TakeNextPath();
    C3DSound::Play(bLooped, fStart);
}

bool C3DSoundRnd::UpdatePause()
{
    if (m_paths.m_paths.IsEmpty())
        return false;
    const float now = CurrentFrame().fGameTime;
    // With both pauses at 10 and u at 0.5, a call at game time 100 sets the end to 115; the first
    // call after 115 returns true and clears it.
    if (m_fPauseEnd == kNoPause) {
        const float u = static_cast<float>(os::Random::Next()) / static_cast<float>(os::Random::kMax);
        m_fPauseEnd = now + m_fMinPause + u * m_fRndPause;
    }
    if (now > m_fPauseEnd) {
        m_fPauseEnd = kNoPause;
        return true;
    }
    return false;
}

void C3DSoundRnd::TakeNextPath()
{
    const StringA& sNext = m_paths.Next();
    if (!sNext.IsEmpty())
        m_sSampleName = sNext;
}

void C3DSoundRnd::AssignRandom(const C3DSoundRnd& other)
{
    Assign(other);
    m_paths = other.m_paths;
    m_bLoopedPlayback = other.m_bLoopedPlayback;
    m_fMinPause = other.m_fMinPause;
    m_fRndPause = other.m_fRndPause;
}
