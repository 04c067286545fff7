#include "aircraft/CAirPlanePart.h"

#include "aircraft/SFlightController.h"
#include "core/Vector.h"
#include "platform/os/Random.h"

#include <algorithm>

namespace {

// Falling sounds and the siren fall silent this low.
constexpr float kQuietHeight = 5.0f;
// Slower than this the aircraft is taken for standing.
constexpr float kStandingStillSpeed = 0.1f;
// Half the spread of the drone's pitch between aircraft.
constexpr float kFlyPitchSpread = 0.05f;

} // namespace

void CAirPlane::CPart::AttachSounds()
{
    // The drone is not heard under water; the falling sound and the siren
    // are also heard late from afar.
    auto attach = [this](C3DSound& sound, uint32_t dwFlags) {
        if (sound.GetName().IsEmpty() || sound.GetParent() == this)
            return;
        sound.AddFlags(dwFlags);
        AttachChild(&sound);
    };
    attach(m_SoundFly, C3DSound::NotUnderWater);
    attach(m_SoundFalling, C3DSound::DistanceDelay | C3DSound::NotUnderWater);
    attach(m_JunkersSirenSound, C3DSound::DistanceDelay | C3DSound::NotUnderWater);
}

void CAirPlane::CPart::CaptureFlyPitch()
{
    m_fFlyPitch = m_SoundFly.GetPitch();
    m_fFlyPitchOffset = 2.0f * kFlyPitchSpread * float(os::Random::Next()) / float(os::Random::kMax) - kFlyPitchSpread;
}

bool CAirPlane::CPart::AreEnginesRunning() const
{
    if (m_own.m_bEngineRunning)
        return true;
    return std::any_of(m_vecPeople.begin(), m_vecPeople.end(),
                       [](const CPart* pChild) { return pChild && pChild->m_own.m_bEngineRunning; });
}

void CAirPlane::CPart::UpdateSounds()
{
    const bool bLow = Height() <= kQuietHeight;
    // A siren outlives the other sounds' readiness: nothing else stops it.
    if (m_JunkersSirenSound.IsPlaying() && bLow)
        m_JunkersSirenSound.Stop();
    if (!m_SoundFly.IsReady() || !m_SoundFalling.IsReady())
        return;
    if (!m_own.m_bAttached || !m_pAirPlane || !m_pControls) {
        if (bLow)
            m_SoundFalling.Stop();
        else if (!m_SoundFalling.IsPlaying())
            m_SoundFalling.Play(false);
        if (m_SoundFly.IsPlaying())
            m_SoundFly.Stop(m_SoundFalling.GetStartTime());
        return;
    }
    m_SoundFly.SetPitch(std::clamp(m_fFlyPitch + m_fFlyPitchOffset, 0.0f, 1.0f));
    const bool bFlying = m_pControls->m_fThrust > 0.0f && AreEnginesRunning() &&
                         Length(m_pAirPlane->GetVelocity()) > kStandingStillSpeed;
    if (bFlying) {
        if (!m_SoundFly.IsPlaying()) {
            m_SoundFly.SetVolume(C3DSound::kSilence);
            m_SoundFly.Play(true);
        }
        m_SoundFly.SlideVolumeTo(m_SoundFly.GetNominalVolume());
    } else if (m_SoundFly.IsPlaying()) {
        if (m_SoundStopEngines.IsReady()) {
            m_SoundStopEngines.TakeNextPath();
            const SFlightController* pFlight = m_pAirPlane->GetFlightController();
            m_SoundStopEngines.PlayEffect(pFlight ? pFlight->m_vcPosition : m_pAirPlane->GetPosition(), 0, nullptr, 0);
        }
        m_SoundFly.Stop();
    }
    if (m_SoundFalling.IsPlaying())
        m_SoundFalling.Stop();
}
