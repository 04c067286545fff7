/*
 * Runs the ambient sounds from the camera, frame by frame. Init switches wind, sea and rain on,
 * which attaches their sounds to the scene root and sets a bit for each in m_dwState; UpdateSounds
 * then serves only the groups whose bit is set. The two sea sounds fade against each other as the
 * camera crosses the surface, while short extra sounds are started at intervals. Fade speeds and
 * check times are shared by all objects of the class, whereas the interval and the accumulated
 * time belong to each object.
 */
#include "environment/CEnvironmentSound.h"

#include "config/FrameValues.h"
#include "config/GameSettings.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "edax/RecordField.h"
#include "environment/EnvironmentObject.h"
#include "environment/EnvironmentServices.h"
#include "sound/SoundEngine.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

namespace environmentsound {

// Shared by every environment sound of the process.
bool g_bSpeedsRead = false;
// FadeIn uses this speed and FadeOut uses g_fAir2Sea, whichever way the camera crosses the
// surface. Each is the share of the remaining gap closed per unit of frame step.
float g_fSea2Air = 0.0f;
float g_fAir2Sea = 0.0f;
// The next time one-shot sea sounds are considered, and the last time one
// was counted towards the interval; below 0 until first used.
float g_fNextCheck = -1.0f;
float g_fLastCounted = -1.0f;

// The flag is set before loading, so the settings are read at most once until ResetSharedState,
// and speeds given through SetFadeSpeeds are not overwritten.
void ReadSpeeds()
{
    if (g_bSpeedsRead)
        return;
    g_bSpeedsRead = true;
    GameSettings settings;
    settings.Load();
    g_fSea2Air = settings.sound_setting.EnvSea2AirChangeSpeed;
    g_fAir2Sea = settings.sound_setting.EnvAir2SeaChangeSpeed;
}

// A level in hundredths of a decibel, kept within [lLow, lHigh]; a value
// that is no number (a broken file or setting) counts as the low end.
int32_t Level(float v, int32_t lLow, int32_t lHigh)
{
    if (!(v >= float(lLow)))
        return lLow;
    // The cast is reached only by values inside the bounds, so it cannot overflow. It cuts towards
    // zero: -1000.7 becomes -1000.
    return v >= float(lHigh) ? lHigh : int32_t(v);
}

// -1..1 from the shared generator.
float SignedRandom()
{
    return 1.0f - 2.0f * float(os::Random::Next()) / float(os::Random::kMax);
}

} // namespace environmentsound

CEnvironmentSound::CEnvironmentSound(CEnvironmentObject* pEnvironment) : m_pEnvironment(pEnvironment) {}

CEnvironmentSound::~CEnvironmentSound()
{
    ReleaseResources();
    // The sea stays attached while it is switched off only in a running
    // scene; an object going away leaves nothing behind in the root.
    for (C3DSound* pSound : {static_cast<C3DSound*>(&sound_sea), static_cast<C3DSound*>(&sound_underworld),
                             static_cast<C3DSound*>(&sound_wind), static_cast<C3DSound*>(&sound_wind_stereo),
                             static_cast<C3DSound*>(&sound_rain)})
        StopAndDetach(*pSound);
}

void CEnvironmentSound::Transfer(EdaxArchive& ar)
{
    RecordField(ar, sound_rolloff, "sound_rolloff");
    RecordField(ar, sea_volume, "sea_volume");
    RecordField(ar, sea_sounds_count, "sea_sounds_count");
    RecordField(ar, sea_sound_radius, "sea_sound_radius");
    RecordField(ar, sea_sounds, "sea_sounds");
    RecordField(ar, static_cast<EdaxStruct&>(sound_sea), "sound_sea");
    RecordField(ar, static_cast<EdaxStruct&>(sound_wind), "sound_wind");
    RecordField(ar, static_cast<EdaxStruct&>(sound_rain), "sound_rain");
    RecordField(ar, sound_wind_height, "sound_wind_height");
    RecordField(ar, static_cast<EdaxStruct&>(sound_wind_stereo), "sound_wind_stereo");
    RecordField(ar, sound_wind_stereo_height, "sound_wind_stereo_height");
    RecordField(ar, static_cast<EdaxStruct&>(sound_underworld), "sound_underworld");
    RecordField(ar, sound_underworld_height, "sound_underworld_height");
    RecordField(ar, static_cast<EdaxStruct&>(sound_onboat), "sound_onboat");
}

// ---- switching --------------------------------------------------------------

void CEnvironmentSound::Init()
{
    // Needed for a repeated Init: the setters return early when their bit already matches, so
    // without this the rolloff and the interval would keep their old values.
    ReleaseResources();
    SetWind(true);
    SetSea(true);
    SetRain(!sound_rain.GetPaths().m_paths.IsEmpty());
}

void CEnvironmentSound::ReleaseResources()
{
    SetWind(false);
    SetSea(false);
    SetRain(false);
}

CAbstract3DObject* CEnvironmentSound::SceneRoot() const
{
    // The environment's own root wins. The frame's root is the fallback, and the result is null
    // when that is missing or is not a CAbstract3DObject.
    if (m_pEnvironment && m_pEnvironment->GetRootObject())
        return m_pEnvironment->GetRootObject();
    return dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
}

void CEnvironmentSound::AttachToRoot(C3DSound& sound) const
{
    // The per-frame update does not retry this, so a root must exist by the time a sound is
    // switched on.
    if (CAbstract3DObject* pRoot = SceneRoot())
        pRoot->AttachChild(&sound);
}

void CEnvironmentSound::StopAndDetach(C3DSound& sound)
{
    sound.Stop(-1.0f);
    sound.DetachFromParent();
}

void CEnvironmentSound::SetSea(bool bOn)
{
    if (bool(m_dwState & SeaOn) == bOn)
        return;
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!bOn) {
        if (pEngine)
            pEngine->SetListenerRolloff(1.0f);
        // Both go: a sea left playing above water would be heard on with the
        // sea switched off.
        StopAndDetach(sound_underworld);
        StopAndDetach(sound_sea);
        m_dwState &= ~SeaOn;
        return;
    }
    // A rolloff of 0 leaves the listener's setting alone; switching the sea off puts it back to 1.
    if (sound_rolloff != 0.0f && pEngine)
        pEngine->SetListenerRolloff(sound_rolloff);
    m_dwState |= SeaOn;
    if (sea_sounds_count >= 0.01f && !sea_sounds.IsEmpty()) {
        double fTotal = 0.0;
        for (uint32_t i = 0; i < sea_sounds.GetSize(); ++i)
            fTotal += pEngine ? pEngine->GetSampleDuration(sea_sounds[i]) : 0.0;
        // The average sample length divided by the count, but no less than kMinOneShotInterval.
        // Lengths 2, 4 and 6 average 4: a count of 0.5 gives 8, while a count of 2 gives 2, which
        // is raised to 3.
        m_fInterval = std::max(float(fTotal / double(sea_sounds.GetSize()) / sea_sounds_count), kMinOneShotInterval);
    } else {
        // Clearing both makes UpdateOneShots return at its first test, which keeps StartOneShot
        // from picking out of an empty list.
        sea_sounds_count = 0.0f;
        sea_sounds.SetSize(0);
    }
    if (!sound_sea.GetParent())
        AttachToRoot(sound_sea);
    // Both sea sounds begin silent and are not played here. FadeIn later starts and raises the one
    // that suits the camera's side of the surface.
    sound_sea.SetVolume(C3DSound::kSilence);
    sound_sea.MarkParametersDirty();
    sound_sea.SetFlags(0x204);
    if (!sound_underworld.GetParent())
        AttachToRoot(sound_underworld);
    sound_underworld.SetFlags(0x20204);
    sound_underworld.SetVolume(C3DSound::kSilence);
    sound_underworld.MarkParametersDirty();
}

void CEnvironmentSound::SetWind(bool bOn)
{
    if (bool(m_dwState & WindOn) == bOn)
        return;
    if (!bOn) {
        StopAndDetach(sound_wind);
        StopAndDetach(sound_wind_stereo);
        m_dwState &= ~WindOn;
        return;
    }
    if (!sound_wind.GetParent())
        AttachToRoot(sound_wind);
    sound_wind.SetFlags(0x2020c);
    // Switching off detaches the layer, so each switch-on into a scene begins silent until
    // UpdateWind sets its level.
    if (!sound_wind_stereo.GetParent()) {
        sound_wind_stereo.SetVolume(C3DSound::kSilence);
        sound_wind_stereo.MarkParametersDirty();
        AttachToRoot(sound_wind_stereo);
    }
    sound_wind_stereo.SetFlags(0x2020c);
    m_dwState |= WindOn;
}

void CEnvironmentSound::SetRain(bool bOn)
{
    if (bool(m_dwState & RainOn) == bOn)
        return;
    if (!bOn) {
        m_dwState &= ~RainOn;
        StopAndDetach(sound_rain);
        return;
    }
    m_dwState |= RainOn;
    AttachToRoot(sound_rain);
    sound_rain.AddFlags(0x5008);
}

void CEnvironmentSound::SetFadeSpeeds(float fSea2Air, float fAir2Sea) noexcept
{
    environmentsound::g_bSpeedsRead = true;
    environmentsound::g_fSea2Air = fSea2Air;
    environmentsound::g_fAir2Sea = fAir2Sea;
}

void CEnvironmentSound::ResetSharedState() noexcept
{
    environmentsound::g_bSpeedsRead = false;
    environmentsound::g_fSea2Air = 0.0f;
    environmentsound::g_fAir2Sea = 0.0f;
    environmentsound::g_fNextCheck = -1.0f;
    environmentsound::g_fLastCounted = -1.0f;
}

// ---- the frame --------------------------------------------------------------

void CEnvironmentSound::FadeOut(C3DSound& sound, float fStep)
{
    // Each call closes a share of the gap to kFadedOut. With fStep * speed at 0.1, -500 goes to
    // -900 and then to -1260. The upper bound passed to Level is the present volume, so a fade out
    // cannot raise it. Once the floor is reached, the next call stops the sound.
    const int32_t lVolume = sound.GetVolume();
    if (lVolume > kFadedOut) {
        // Rounded down, towards the end: cut towards zero, a fade slower
        // than one step a second would stall a level short of it and never
        // stop the sound.
        const float v = float(lVolume) + float(kFadedOut - lVolume) * fStep * environmentsound::g_fAir2Sea;
        sound.SetVolume(environmentsound::Level(std::floor(v), kFadedOut, lVolume));
        sound.MarkParametersDirty();
    } else if (sound.IsPlaying()) {
        sound.Stop(-1.0f);
    }
}

void CEnvironmentSound::FadeIn(C3DSoundEnvironment& sound, float fStep)
{
    const int32_t lVolume = sound.GetVolume();
    const int32_t lTarget = sound.GetConfiguredVolume();
    // A sound already at or above its configured level is not started either, so playback begins
    // only with an actual rise.
    if (lVolume >= lTarget)
        return;
    // With fStep * speed at 0.1 and a target of -500, -4500 rises to -4100. Level's cut towards
    // zero rounds negative levels up, which lets the fade finish: from -501, the value -500.9
    // becomes -500.
    const float v = float(lVolume) + float(lTarget - lVolume) * fStep * environmentsound::g_fSea2Air;
    sound.SetVolume(environmentsound::Level(v, lVolume, lTarget));
    sound.MarkParametersDirty();
    if (!sound.IsPlaying())
        sound.Play(true, 0.0f);
}

void CEnvironmentSound::UpdateSounds(const ICamera& camera)
{
    const FrameValues& frame = CurrentFrame();
    const float3 vcEye = camera.GetEyePosition();
    if (m_dwState & WindOn)
        UpdateWind(vcEye);
    if (m_dwState & SeaOn)
        UpdateSea(camera, frame.fGameTime, frame.fStep);
    if (m_dwState & RainOn)
        UpdateRain(vcEye);
}

void CEnvironmentSound::UpdateWind(const float3& vcEye)
{
    // The offset grows below sound_wind_height and is 0 above it: with a height of 20, an eye at 5
    // gives -15 and an eye at 30 gives 0.
    const float h = std::min(vcEye.y - sound_wind_height, 0.0f);
    sound_wind.SetWorldPosition(float3(0.0f, h, 0.0f));
    if (sound_wind_stereo_height > 0.0f) {
        sound_wind_stereo.SetWorldPosition(float3(0.0f, h, 0.0f));
        // The level falls linearly with height: with sound_wind_stereo_height at 100, an eye at 40
        // gives -1000, and from 100 upwards it stays at -2500. At or below 0 the layer is at full
        // level.
        const float r = std::clamp(vcEye.y / sound_wind_stereo_height, 0.0f, 1.0f);
        sound_wind_stereo.SetVolume(environmentsound::Level(float(kWindStereoLowest) * r, kWindStereoLowest, 0));
        sound_wind_stereo.MarkParametersDirty();
    }
    // The first layer's state decides for both, so the two loops start in the same frame.
    if (!sound_wind.IsPlaying()) {
        sound_wind.Play(true, 0.0f);
        sound_wind_stereo.Play(true, 0.0f);
    }
}

void CEnvironmentSound::UpdateSea(const ICamera& camera, float fTime, float fStep)
{
    // Must precede the fades: the shared speeds start at 0, and a speed of 0 would leave the
    // levels where they are.
    environmentsound::ReadSpeeds();
    if (camera.IsUnderWater()) {
        FadeOut(sound_sea, fStep);
        FadeIn(sound_underworld, fStep);
    } else {
        FadeOut(sound_underworld, fStep);
        FadeIn(sound_sea, fStep);
    }
    const float3 vcEye = camera.GetEyePosition();
    sound_sea.SetWorldPosition(float3(0.0f, vcEye.y, 0.0f));
    sound_underworld.SetWorldPosition(float3(0.0f, vcEye.y - sound_underworld_height, 0.0f));
    UpdateOneShots(vcEye, fTime);
}

void CEnvironmentSound::UpdateOneShots(const float3& vcEye, float fTime)
{
    using namespace environmentsound;
    // The negated comparison also turns away a count that is not a number.
    if (!(sea_sounds_count > 0.0001f))
        return;
    if (g_fNextCheck < 0.0f)
        g_fNextCheck = fTime;
    if (!(fTime > g_fNextCheck))
        return;
    // The check time moves on before the camera is tested, so a failed test also waits a full
    // interval. With an interval of 8 and frames at 0, 0.1 and 8.2, the first only sets the check
    // time, the second starts the counting, and the third has accumulated 8.1 and starts a sound.
    g_fNextCheck = fTime + m_fInterval;
    // The eye must be above the surface and lower than the radius. An infinite radius would pass
    // that comparison but give useless random offsets, hence the finite test.
    const bool bLow = vcEye.y > 0.0f && vcEye.y < sea_sound_radius && std::isfinite(sea_sound_radius);
    if (EnvironmentServices::Get().IsTacticView() || !bLow)
        return;
    if (g_fLastCounted < 0.0f)
        g_fLastCounted = fTime;
    // A check turned away above leaves g_fLastCounted as it was, so the time spent high up or in
    // tactic view is counted here at the next accepted check.
    m_fAccumulated += fTime - g_fLastCounted;
    g_fLastCounted = fTime;
    if (!(m_fAccumulated > m_fInterval))
        return;
    m_fAccumulated = 0.0f;
    StartOneShot(vcEye, fTime);
}

void CEnvironmentSound::StartOneShot(const float3& vcEye, float fTime)
{
    using environmentsound::SignedRandom;
    // All five random draws come before the root is tested, so the shared generator advances
    // equally with or without a root. Pitch lies between 0.8 and 1.2, and the delay is at most
    // half the interval.
    const float fPitch = 1.0f + 0.2f * SignedRandom();
    const float dx = SignedRandom() * sea_sound_radius;
    const float dz = SignedRandom() * sea_sound_radius;
    const float fDelay = std::fabs(SignedRandom() * m_fInterval * 0.5f);
    const uint32_t nCount = sea_sounds.GetSize();
    // The product lies between 0 and nCount, and the cap handles the extreme: with 3 samples, 0.7
    // gives 2.1 and index 2, while exactly 1 gives 3, cut to 2. The list must not be empty, or
    // nCount - 1 would wrap around.
    const uint32_t nIndex = std::min(uint32_t(std::fabs(float(nCount) * SignedRandom())), nCount - 1);
    CAbstract3DObject* pRoot = SceneRoot();
    if (!pRoot)
        return;
    C3DSound* pSound = C3DSound::CreateOneShot(false);
    pSound->SetFlags(0x20b);
    pSound->SetSampleName(sea_sounds[nIndex]);
    float4x3 mLocal = float4x3::Identity();
    mLocal.SetTranslation(float3(vcEye.x + dx, 0.0f, vcEye.z + dz));
    pSound->SetLocalMatrix(mLocal);
    pSound->SetVolume(environmentsound::Level(sea_volume, C3DSound::kSilence, 0));
    // Scaled to the larger offset: dx 10 and dz -20 give a near distance of 14 and a far distance
    // of 234.
    pSound->SetNearDistance(0.7f * std::max(std::fabs(dx), std::fabs(dz)));
    pSound->SetFarDistance(pSound->GetNearDistance() + kOneShotFarExtra);
    pSound->SetPitch(fPitch);
    pRoot->AttachChild(pSound);
    pSound->Play(false, fTime + fDelay);
    pSound->Update(GetWorldMatrixRelative());
}

void CEnvironmentSound::UpdateRain(const float3& vcEye)
{
    // UpdatePause stands first so that it runs on every frame with rain switched on, even while
    // the rain is not heard.
    if (!sound_rain.UpdatePause() || !EnvironmentServices::Get().IsRainHeard())
        return;
    sound_rain.TakeNextPath();
    sound_rain.PlayEffect(vcEye, 0, nullptr, 0);
}
