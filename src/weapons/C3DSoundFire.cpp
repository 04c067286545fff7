/*
 * Loads the sounds a shooter hears at the gun and runs the loop of rapid fire. BuildFrom must come
 * before Play, because Play starts at the target volume that BuildFrom copies. From then on Update
 * compares the clock with m_fStopTime each frame and either fades the loop and plays its tail
 * once, or brings the volume back up when the stop time has moved on.
 */
#include "weapons/C3DSoundFire.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "sound/SoundEngine.h"
#include "sound/SoundPlayParams.h"

#include <algorithm>

namespace firesounddetail {

constexpr uint32_t kLoopFlags = 0x108;
constexpr uint32_t kLoopPlayFlag = 0x40000;
constexpr uint32_t kTailFlags = 0x9109;
constexpr int kTailKind = 1;
constexpr float kRiseRate = 10.0f;

void CacheSample(const StringA& sName)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (pEngine && !sName.IsEmpty())
        pEngine->GetSample(sName);
}

} // namespace firesounddetail

void C3DSoundFire::Transfer(EdaxArchive& ar)
{
    C3DSound::Transfer(ar);
    RecordField(ar, fp_sound, "fp_sound");
    RecordField(ar, fp_ignore, "fp_ignore");
    RecordField(ar, fp_sound_looped, "fp_sound_looped");
    RecordField(ar, m_shells.m_paths, "fp_shell_sound");
    // Only reading data fills the names, so other passes over the archive cache nothing.
    if (ar.IsData() && ar.Has(EDAX_READ))
        OnFireLoaded();
}

void C3DSoundFire::OnFireLoaded()
{
    m_sNormalSample = m_sSampleName;
    m_shells.m_nIndex = -1;
    firesounddetail::CacheSample(fp_sound);
    firesounddetail::CacheSample(fp_sound_looped);
    for (const StringA& sShell : m_shells.m_paths)
        firesounddetail::CacheSample(sShell);
}

// ---- the loop ------------------------------------------------------------------------

void C3DSoundFireLooped::BuildFrom(const C3DSoundFire& fire)
{
    Assign(fire);
    // Assign has copied the fire sound's own settings, so flags, stereo type and sample are
    // replaced after it.
    SetFlags(firesounddetail::kLoopFlags);
    SetStereoType(1);
    SetName(fire.fp_sound_looped);
    SetSampleName(fire.fp_sound_looped);
    m_sTail = fire.fp_sound;
    m_lTargetVolume = fire.GetVolume();
}

void C3DSoundFireLooped::Play(bool bLooped, float fStart)
{
    AddFlags(firesounddetail::kLoopPlayFlag);
    m_bTailPlayed = false;
    // A stop time that is not positive keeps Update from fading; the loop holds its volume until a
    // real one is set.
    m_fStopTime = -1.0f;
    m_lVolume = m_lTargetVolume;
    MarkParametersDirty();
    C3DSound::Play(bLooped, fStart);
}

bool C3DSoundFireLooped::Update(const float4x3& mParentWorld)
{
    if (IsPlaying() && m_fStopTime > 0.0f) {
        const float fNow = GetClock();
        const float fFadeStart = m_fStopTime - kFadeSeconds;
        if (fNow > fFadeStart) {
            // Linear from the target to kFadedVolume: with a target of -500, halfway through the
            // fade gives -2500. Past the stop time the line runs on downward until the clamp holds
            // it at kSilence.
            const float fVolume = float(m_lTargetVolume) +
                                  (fNow - fFadeStart) / kFadeSeconds * float(kFadedVolume - m_lTargetVolume);
            m_lVolume = static_cast<int32_t>(std::clamp(fVolume, float(kSilence), 0.0f));
            MarkParametersDirty();
            if (!m_bTailPlayed) {
                PlayTail();
                m_bTailPlayed = true;
            }
        } else if (m_lVolume < m_lTargetVolume) {
            // Closes a share of the gap each frame: at a 0.02 s step that is a fifth, so -2500
            // rises to -2100 toward -500. The min stops steps over 0.1 s from overshooting.
            const float fStep = CurrentFrame().fStep * firesounddetail::kRiseRate;
            m_lVolume = std::min(m_lTargetVolume,
                                 m_lVolume + static_cast<int32_t>(float(m_lTargetVolume - m_lVolume) * fStep));
            MarkParametersDirty();
            // Firing has resumed, so the next fade may play the tail again.
            m_bTailPlayed = false;
        }
    }
    return C3DSound::Update(mParentWorld);
}

void C3DSoundFireLooped::PlayTail()
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine || m_sTail.IsEmpty())
        return;
    SoundPlayParams params;
    const CAbstract3DObject* pParent = GetParent();
    params.Set(pParent ? pParent->GetPosition() : GetPosition(), m_fNearDistance, m_fFarDistance);
    // The tail takes the target volume, since m_lVolume is already fading when it starts.
    params.lVolume = m_lTargetVolume;
    params.fPitch = GetPitch();
    pEngine->PlayEffectSound(nullptr, params, m_sTail, firesounddetail::kTailFlags, firesounddetail::kTailKind);
}
