/*
 * Switches an engine's looped sample between running, idle and damaged, and slides its volume in
 * steps. Loading supplies the run sample from the object name and the nominal volume that sets the
 * slide speed. SetIdle and SlideVolumeTo work by repeated calls, as a change may take several of
 * them to complete.
 */
#include "soundscene/CEngineSound.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "sound/SoundEngine.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CEngineSound::CEngineSound()
{
    const float u = static_cast<float>(os::Random::Next()) / static_cast<float>(os::Random::kMax);
    // Spreads the jitter over -0.05 to 0.05; u at 0.75 gives 0.025.
    m_fPitchJitter = u * 0.1f - 0.05f;
}

void CEngineSound::Transfer(EdaxArchive& ar)
{
    C3DSound::Transfer(ar);
    RecordField(ar, m_fMinPitch, "min_pitch");
    RecordField(ar, m_fMaxPitch, "max_pitch");
    RecordField(ar, m_sDamagedName, "damaged_name");
    RecordField(ar, m_sIdleName, "idle_name");
    RecordField(ar, m_sIdleOnName, "idle_on_name");
    RecordField(ar, m_sIdleOffName, "idle_off_name");
    if (ar.IsData() && ar.Has(EDAX_READ))
        OnEngineLoaded();
}

void CEngineSound::OnEngineLoaded()
{
    if (SoundEngine* pEngine = SoundEngine::Instance()) {
        for (const StringA* pName : {&m_sIdleName, &m_sIdleOnName, &m_sIdleOffName})
            if (!pName->IsEmpty())
                pEngine->Preload(*pName);
    }
    m_sRunName = m_sName;
    if (m_fMaxPitch == 0.0f)
        m_fMaxPitch = 1.0f;
    // The record's volume must be saved before the next line overwrites it.
    m_lNominalVolume = m_lVolume;
    m_lVolume = kLoadedVolume;
}

void CEngineSound::SwitchSample(const StringA& sName, bool bResetPitch)
{
    m_sSampleName = sName;
    if (!IsPlaying())
        return;
    // The restart makes a playing sound take up the new name; a silent one just keeps it for its
    // next Play.
    Stop(-1.0f);
    if (bResetPitch)
        m_fPitch = 1.0f;
    Play(true, -1.0f);
}

bool CEngineSound::SetIdle(bool bIdle)
{
    if (m_sRunName.IsEmpty())
        return false;
    m_bDamaged = false;
    if (m_sIdleName.IsEmpty())
        bIdle = false;
    if (m_bIdle == bIdle)
        return false;
    const float now = CurrentFrame().fGameTime;
    bool bTransition = false;
    // With both transition samples named, a playing sound first only sets the end time and returns
    // true; a later call past that time makes the switch. Otherwise it switches at once.
    if (m_fTransitionEnd == 0.0f && IsPlaying() && !m_sIdleOnName.IsEmpty() && !m_sIdleOffName.IsEmpty()) {
        m_fTransitionEnd = now + kTransitionSeconds;
        bTransition = true;
    }
    if (m_fTransitionEnd == 0.0f || now > m_fTransitionEnd) {
        m_bIdle = bIdle;
        SwitchSample(bIdle ? m_sIdleName : m_sRunName, bIdle);
        m_fTransitionEnd = 0.0f;
    }
    return bTransition;
}

void CEngineSound::SetDamaged()
{
    if (m_sDamagedName.IsEmpty())
        return;
    m_bIdle = false;
    m_bDamaged = true;
    // Repeated calls must not restart the damaged loop.
    if (!(m_sSampleName == m_sDamagedName))
        SwitchSample(m_sDamagedName, false);
}

void CEngineSound::SlideVolumeTo(int32_t lTarget)
{
    if (!IsPlaying()) {
        m_lVolume = lTarget;
        return;
    }
    // A nominal volume of 0 and an fStep of 0.02 allow 5000 * 0.7 * 0.02 = 70 units per call.
    const float step = std::trunc(static_cast<float>(m_lNominalVolume + 5000) * 0.7f * CurrentFrame().fStep);
    // The absolute value keeps the clamp bounds below in order when the nominal volume is under
    // -5000; a non-finite step leaves the volume unchanged.
    const int32_t maxStep = std::isfinite(step) ? static_cast<int32_t>(std::clamp(std::fabs(step), 0.0f, 1.0e6f)) : 0;
    const int64_t diff = int64_t(lTarget) - int64_t(m_lVolume);
    m_lVolume = static_cast<int32_t>(m_lVolume + std::clamp<int64_t>(diff, -maxStep, maxStep));
    m_nParametersDirty = 1;
}
