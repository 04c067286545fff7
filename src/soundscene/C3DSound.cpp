/*
 * Plays a positioned sample as a scene object whose playing state runs on a clock, apart from any
 * voice in the sound engine. Play and Stop mainly set clock times; the tick then measures motion,
 * ends what is over and applies the fades. SendParameters, reached through ApplyLights, weighs
 * that state against the listener's place and starts, updates or stops the voice, so it depends on
 * the position and velocity the last tick stored. m_nVoice is -1 while there is no voice, and
 * m_sent holds the values last given to one. One-shot sounds can go back to the engine on release
 * for reuse.
 */
#include "soundscene/C3DSound.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "core/ObjectIdCounter.h"
#include "core/SpinLockGuard.h"
#include "sound/SoundEngine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <optional>

const char C3DSound::TYPEID[] = "C3DSound::TYPEID";

namespace {

constexpr uint32_t kSoundVelocitySamples = 10;
constexpr float kSoundTickEpsilon = 0.0001f;
constexpr float kSoundFadeOutSeconds = 2.0f;
constexpr float kSoundVolumeFadeSeconds = 4.0f;

// Where the listener is and whether it hears under water: the current
// camera, or (0, 1, 0) above water without one.
struct SoundCameraView {
    float3 vcEye{0.0f, 1.0f, 0.0f};
    bool bUnderWater = false;
};

SoundCameraView CurrentSoundCamera()
{
    SoundCameraView view;
    if (const ICamera* pCamera = CurrentFrame().pCamera) {
        view.vcEye = pCamera->GetEyePosition();
        view.bUnderWater = pCamera->IsUnderWater();
    }
    return view;
}

// Sounds marked for one medium are heard only there; both marks mean above water.
bool MediumAllowsSound(uint32_t dwFlags, bool bUnderWater)
{
    if (!(dwFlags & (C3DSound::NotUnderWater | C3DSound::NotAboveWater)))
        return true;
    return (dwFlags & C3DSound::NotUnderWater) ? !bUnderWater : bUnderWater;
}

} // namespace

// ---- fade ------------------------------------------------------------------------

C3DSound::FADE_EFFECT::FADE_EFFECT(uint32_t dwFlags, float fStartTime, float fStartValue, float fEndTime,
                                   float fEndValue)
    : m_fStartTime(fStartTime), m_fStartValue(fStartValue), m_fEndTime(fEndTime), m_fEndValue(fEndValue),
      m_dwFlags(dwFlags)
{
}

// Returns true while the effect must stay in the list, which includes the wait before its start
// time. The value runs linearly: a fade from -4000 to 0 over 4 seconds gives f = 0.25 and -3000
// after one second. With equal start and end times the first branch is never taken, so nothing is
// divided by zero.
bool C3DSound::FADE_EFFECT::Apply(C3DSound& sound, float fTime)
{
    if (fTime < m_fStartTime)
        return true;
    bool bContinues = true;
    float value = m_fEndValue;
    if (fTime < m_fEndTime) {
        const float f = (fTime - m_fStartTime) / (m_fEndTime - m_fStartTime);
        value = (1.0f - f) * m_fStartValue + f * m_fEndValue;
    } else {
        bContinues = false;
        if (m_dwFlags & StopAtEnd)
            sound.Stop(-1.0f);
        value = (m_dwFlags & EndOnStartValue) ? m_fStartValue : m_fEndValue;
        // Must follow the Stop above, which can reset the start time and play length set here. A
        // length of 1 begun 1.1 seconds ago counts as over.
        if ((m_dwFlags & FinishAtEnd) && (sound.m_dwFlags & MusicCategory)) {
            // Finished: the next tick reports it dead and its holder releases it.
            sound.m_bPersistent = false;
            sound.m_fPlayLength = 1.0f;
            sound.m_fStartTime = fTime - 1.1f;
            sound.m_dwFlags |= Killed | ReleaseWhenFinished;
        }
    }
    if (m_dwFlags & Volume) {
        // A value that is not finite leaves the volume as it was. The clamp keeps the cast inside
        // the int32_t range, outside of which it would be undefined.
        if (std::isfinite(value))
            sound.m_lVolume = static_cast<int32_t>(std::clamp(value, -1.0e9f, 1.0e9f));
    } else if (m_dwFlags & Pitch) {
        sound.m_fPitch = value;
    }
    // The flag is cleared first so that later ticks do not restart the sound. The volume is
    // already written by now, so a fade-in starts at its quiet end.
    if (m_dwFlags & PlayOnce) {
        m_dwFlags &= ~PlayOnce;
        sound.Play(false, -1.0f);
    }
    if (m_dwFlags & PlayLooped) {
        m_dwFlags &= ~PlayLooped;
        sound.Play(true, -1.0f);
    }
    return bContinues;
}

// ---- construction ------------------------------------------------------------------

C3DSound::C3DSound() : C3DSound(false) {}

C3DSound::C3DSound(bool bGlobalVoice) : m_bGlobalVoice(bGlobalVoice)
{
    m_pTypeId = TYPEID;
    m_velocity.SetSize(kSoundVelocitySamples);
    m_sent.nMask = 63;
    m_sent.lVolume = 0;
    m_sent.fMinDistance = 1.0f;
    m_sent.fMaxDistance = 0.0f;
    m_sent.fPitch = 1.0f;
}

C3DSound::~C3DSound()
{
    SoundEngine* pEngine = SoundEngine::Instance();
    // A free-standing sound may be in the sound thread's walk: wait for it.
    std::optional<SpinLockGuard> freeWalk;
    // The optional leaves the lock out when there is no engine. Once taken, it is held to the end
    // of the destructor body, past ForgetOwner, and let go before the members are destroyed.
    if (pEngine)
        freeWalk.emplace(pEngine->GetFreeSoundLock());
    // Stopped, children released and detached, but never deleted twice.
    m_bPersistent = true;
    C3DSound::Release();
    if (pEngine)
        pEngine->ForgetOwner(this);
}

// Clearing m_bPersistent lets Release pass on to the base class; with it set, Release merely takes
// the sound out of the scene.
C3DSound* C3DSound::CreateSound(bool bGlobalVoice)
{
    auto* pSound = new C3DSound(bGlobalVoice);
    pSound->m_bPersistent = false;
    return pSound;
}

C3DSound* C3DSound::CreateOneShot(bool bGlobalVoice)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (ISceneSound* pSpare = pEngine ? pEngine->TakeSpareOneShot() : nullptr) {
        // The downcast relies on the spares being C3DSound objects, which is what GiveBackToEngine
        // hands in.
        auto* pSound = static_cast<C3DSound*>(pSpare);
        pSound->ResetForReuse(bGlobalVoice);
        return pSound;
    }
    C3DSound* pSound = CreateSound(bGlobalVoice);
    pSound->m_bOneShot = true;
    // A spare takes any sample's path when reused inside a frame: room for a
    // full path now keeps that reuse from allocating.
    // A string keeps its block when given a shorter text.
    static const StringA s_sPathRoom(std::string(260, ' ').c_str());
    pSound->m_sName = s_sPathRoom;
    pSound->m_sName = "";
    pSound->m_sSampleName = s_sPathRoom;
    pSound->m_sSampleName = "";
    return pSound;
}

// Puts a spare back to the state of a new sound, under a new object id. m_bOneShot is left set so
// that the next Release offers the sound to the engine again, and m_fPendingDelay needs no reset
// because Play writes it before setting m_bStartPending. A new member that holds per-use state
// needs a line here, or it leaks into the next use.
void C3DSound::ResetForReuse(bool bGlobalVoice)
{
    m_dwId = ObjectIdCounter::NextObjectId();
    m_sName = "";
    m_mxLocal = float4x3::Identity();
    m_mxWorld = float4x3::Identity();
    m_bbox = AABB::Empty();
    m_sSampleName = "";
    m_lVolume = 0;
    m_fNearDistance = 1.0f;
    m_fFarDistance = 0.0f;
    m_fPitch = 1.0f;
    m_fRolloff = 0.0f;
    m_dwFlags = 0;
    m_vcWorldPosition = float3{};
    m_nStereoType = 0;
    m_nParametersDirty = 0;
    m_bPersistent = false;
    m_fLastTickTime = -1.0f;
    m_dwLastSentFlags = 0;
    m_fStartTime = -1.0f;
    m_fStopTime = -1.0f;
    m_fPlayLength = 0.0f;
    m_fStartOffset = 0.0f;
    m_bGlobalVoice = bGlobalVoice;
    // The struct's defaults equal the constructor's values except for the near distance, which is
    // 10 there and 1 here.
    m_sent = SoundPlayParams{};
    m_sent.fMinDistance = 1.0f;
    m_nVoice = -1;
    m_velocity.SetSize(kSoundVelocitySamples);
    ClearEffects();
    m_nClockMode = 0;
    m_bFinished = false;
    m_bStartPending = false;
}

// On true the object is either a spare or already deleted, so the caller must not touch it again.
// On false nothing has changed and the caller still has to release it.
bool C3DSound::GiveBackToEngine()
{
    SoundEngine* pEngine = SoundEngine::Instance();
    // One the sound thread still reads (a start not yet taken, a voice still
    // playing) is destroyed instead: its start and voice go on disowned, and
    // no next use can be mistaken for it.
    if (!pEngine || VoicesInFlight() > 0)
        return false;
    LeaveScene();
    pEngine->ForgetOwner(this);
    // Holders let go as of a destroyed sound, and none follows it into its next use.
    AnnounceRelease();
    signalRelease.clear();
    notify_callbacks();
    if (!pEngine->KeepSpareOneShot(this))
        delete this;
    return true;
}

void C3DSound::Release()
{
    if (!m_bPersistent) {
        if (!(m_bOneShot && GiveBackToEngine()))
            CAbstract3DObject::Release();
        return;
    }
    LeaveScene();
}

void C3DSound::LeaveScene()
{
    Stop(-1.0f);
    // Takes index 0 each time because a release is expected to remove the child from this list; a
    // child that stayed would keep the loop running forever.
    while (GetChildCount() > 0)
        GetChild(0)->Release();
    DetachFromParent();
    ClearEffects();
}

void C3DSound::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_lVolume, "volume");
    RecordField(ar, m_fNearDistance, "near_distance");
    RecordField(ar, m_fFarDistance, "far_distance");
    RecordField(ar, m_nStereoType, "stereo_type");
    RecordField(ar, m_fPitch, "pitch");
    RecordField(ar, m_fRolloff, "rolloff_mod");
    // Runs after the fields are in, since OnLoaded needs the name just read. The fields listed
    // here are settings, without flags, clock times or voice.
    if (ar.IsData() && ar.Has(EDAX_READ))
        OnLoaded();
}

// m_sSampleName is the path that the preload, the duration and the voice use; m_sName counts
// beyond this just for IsReady and for copies.
void C3DSound::OnLoaded()
{
    if (m_sName.IsEmpty())
        return;
    m_sSampleName = m_sName;
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->Preload(m_sSampleName);
}

int32_t C3DSound::AddToRenderCycle(ICamera&, int32_t, int32_t) { return 0; }

void C3DSound::Render(ICamera&, int32_t, int32_t, bool) {}

void C3DSound::DrawQueuedItem(ICamera&, API3DEffect*, uint32_t, uint32_t) {}

// Lights mean nothing to a sound; the call serves as its turn to bring the voice in line with its
// state.
void C3DSound::ApplyLights(const LightList&) { SendParameters(); }

// ---- clock and state -----------------------------------------------------------------

float C3DSound::GetClock() const
{
    // The flag wins over the clock mode. Start, stop and fade times are all readings of this
    // clock, so switching clocks during play makes the stored times meaningless.
    if (m_dwFlags & RealTimeClock)
        return CurrentFrame().fRealTime;
    if (m_nClockMode == 2 || m_nClockMode == 3)
        return SoundEngine::ProgramSeconds();
    return CurrentFrame().fGameTime;
}

// Must name the same cases as GetClock, negated.
bool C3DSound::RunsOnGameClock() const
{
    return !(m_dwFlags & RealTimeClock) && m_nClockMode != 2 && m_nClockMode != 3;
}

// Zero, negative and NaN pitches all fail the comparison and give 1, which keeps the divisions by
// pitch valid.
float C3DSound::GetPitch() const { return m_fPitch > 0.0f ? m_fPitch : 1.0f; }

bool C3DSound::IsReady() const { return !m_sName.IsEmpty() || !m_sSampleName.IsEmpty(); }

// Playing time on the clock, not sample length: a 3 second sample at pitch 1.5 lasts 2 seconds. It
// is 0 when no sample is set or no engine exists.
float C3DSound::GetDuration() const
{
    if (!IsReady())
        return 0.0f;
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine)
        return 0.0f;
    return static_cast<float>(pEngine->GetSampleDuration(m_sSampleName)) / GetPitch();
}

double C3DSound::GetPlayPosition() const
{
    SoundEngine* pEngine = SoundEngine::Instance();
    return pEngine ? pEngine->GetVoicePosition(m_nVoice, m_bGlobalVoice) : -1.0;
}

float C3DSound::EffectiveFar() const
{
    return m_fFarDistance <= 0.1f ? m_fNearDistance + kDefaultFarExtra : m_fFarDistance;
}

// ---- play and stop -----------------------------------------------------------------

void C3DSound::Play(bool bLooped, float fStart)
{
    if (!IsReady())
        return;
    // Also clears a stop time left from earlier, which could otherwise end the new play at once.
    Stop(-1.0f);
    // The voice table may change here, so this has to come after the Stop, which needs the old
    // m_bGlobalVoice to address the old voice.
    if (m_nStereoType == 1) {
        m_dwFlags |= Flat;
        m_bGlobalVoice = true;
    }
    if (!(m_fPitch > 0.0f))
        m_fPitch = 1.0f;
    const float now = GetClock();
    m_bFinished = false;
    m_bStartPending = false;
    // fStart is a reading of the sound's clock, not an offset: at clock 20, passing 25 starts it 5
    // seconds later, and a negative value means now.
    m_fStartTime = fStart < 0.0f ? now : fStart;
    // Sound arrives late from afar: at a distance of kSpeedOfSound the start moves back by one
    // second. The flag is used up, so the next play has no delay unless it is set again. A
    // head-relative sound keeps the flag and gets no delay.
    if ((m_dwFlags & DistanceDelay) && !(m_dwFlags & HeadRelative)) {
        m_fStartTime += Length(m_vcWorldPosition - CurrentSoundCamera().vcEye) / kSpeedOfSound;
        m_dwFlags &= ~DistanceDelay;
    }
    // A length of 0 marks a loop: Tick never ends it on length, and StartVoice asks for a looped
    // voice.
    m_fPlayLength = bLooped ? 0.0f : GetDuration();
    // Asked for "now" while no clock runs yet (none is bound, its reading is
    // below 0): it starts at the clock's first reading, as far after it as
    // the delay asks, instead of never.
    if (fStart < 0.0f && now < 0.0f) {
        // With the clock at -1 and a delay of 0.5, m_fStartTime is -0.5 and the stored delay 0.5;
        // if the clock then first reads 3, Tick sets the start to 3.5.
        m_fPendingDelay = std::max(m_fStartTime - now, 0.0f);
        m_fStartTime = -1.0f;
        m_bStartPending = true;
        return;
    }
    // This clock reading was already ticked, so the new state is taken in now. Passing true skips
    // the effects, which keeps a Play made by a fade from running the effect list inside itself.
    if (m_fLastTickTime == now)
        Tick(true);
}

// A negative time stops now; zero or more is a clock reading that Tick waits for, and until then
// the sound plays on.
void C3DSound::Stop(float fStop)
{
    m_fStopTime = fStop;
    if (fStop >= 0.0f || !IsPlaying())
        return;
    m_bStartPending = false;
    m_fStartTime = -1.0f;
    m_fPlayLength = 0.0f;
    StopVoice();
}

void C3DSound::StopVoice()
{
    if (m_nVoice == -1)
        return;
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->StopVoice(m_nVoice, m_bGlobalVoice);
    m_nVoice = -1;
}

// ---- the tick ---------------------------------------------------------------------------

bool C3DSound::Update(const float4x3& mParentWorld)
{
    if (!IsReady())
        return true;
    CAbstract3DObject::Update(mParentWorld);
    return Tick(false);
}

// Returns false when the holder should release the sound. A pending start is settled before the
// stop and length checks, and effects come last, so they do not run before the start time or after
// the finish.
bool C3DSound::Tick(bool bStarting)
{
    if (!IsReady())
        return true;
    const float now = GetClock();
    // Skips a repeated tick at the same reading, for example Play's own followed by Update's,
    // which would add a false velocity sample. While the clock stands still the stored position
    // stays as it is too.
    if (std::fabs(now - m_fLastTickTime) >= kSoundTickEpsilon) {
        float3 vcNew = m_vcWorldPosition;
        // A head-relative position is kept as set instead of being taken from the scene, so its
        // velocity samples are zero.
        if (!(m_dwFlags & HeadRelative))
            vcNew = GetPosition();
        float3 vcPrevious = m_vcWorldPosition;
        // A zero position is taken as not yet known; without this the first placement would count
        // as a jump from the origin and give a huge velocity.
        if (vcPrevious == float3{})
            vcPrevious = vcNew;
        // The scale is 1/dt with its sign kept, for a clock that ran backwards: 2 units in 0.5
        // seconds give a scale of 2 and a speed of 4.
        const float dt = now - m_fLastTickTime;
        const float scale = (dt < 0.0f ? -1.0f : 1.0f) / std::max(std::fabs(dt), 1e-20f);
        m_velocity.AddSample((vcNew - vcPrevious) * scale);
        m_vcWorldPosition = vcNew;
        m_fLastTickTime = now;
    }
    if (m_bStartPending && now >= 0.0f) {
        m_bStartPending = false;
        m_fStartTime = now + m_fPendingDelay;
    }
    // Stop(-1.0f) also resets the stop time, so this fires once. The sound stays alive and can be
    // played again.
    if (m_fStopTime >= 0.0f && now >= m_fStopTime) {
        Stop(-1.0f);
        return true;
    }
    if (m_fStartTime >= 0.0f) {
        if (m_fStartTime > now)
            return true;
        // A sound started at 10 with length 2 is over at the first tick past 12. Its voice is let
        // go, not stopped, so that a start taken late can still play to its end.
        if (m_fPlayLength > 0.0f && now - m_fStartTime > m_fPlayLength) {
            m_nVoice = -1;
            m_fStartTime = -1.0f;
            m_bFinished = (m_dwFlags & ReleaseWhenFinished) && !m_bPersistent;
        }
    }
    // Over on its clock, but the sound thread may take its start late (or
    // still play it): it goes once the thread is done with it.
    if (m_bFinished)
        return VoicesInFlight() > 0 && !(m_dwFlags & Killed);
    if (!bStarting)
        ApplyEffects(now);
    return !(m_dwFlags & Killed);
}

void C3DSound::ApplyEffects(float fNow)
{
    uint32_t i = 0;
    while (i < m_effects.GetSize()) {
        EFFECT* pEffect = m_effects[i];
        // The index moves on only when the effect stays, because removal brings the next one into
        // the same slot. The list owns its effects, hence the delete.
        if (pEffect->Apply(*this, fNow)) {
            ++i;
            continue;
        }
        // Applying may have cleared the list (a play or an assignment).
        if (i < m_effects.GetSize() && m_effects[i] == pEffect) {
            m_effects.RemoveAt(i);
            delete pEffect;
        }
    }
}

// ---- parameters ----------------------------------------------------------------------

void C3DSound::SendParameters()
{
    if (!IsReady())
        return;
    const float now = GetClock();
    if (m_bStartPending || now < m_fStartTime) {
        m_dwLastSentFlags = m_dwFlags;
        return;
    }
    // A head-relative sound heard everywhere needs no camera; the sound
    // thread's free-standing sounds are of that kind.
    const bool bNeedsCamera = !(m_dwFlags & HeadRelative) || (m_dwFlags & (NotUnderWater | NotAboveWater));
    const SoundCameraView camera = bNeedsCamera ? CurrentSoundCamera() : SoundCameraView{};
    // A head-relative position is an offset from the listener, so its length is already the
    // distance.
    const float d = (m_dwFlags & HeadRelative) ? Length(m_vcWorldPosition)
                                               : Length(m_vcWorldPosition - camera.vcEye);
    const float far = EffectiveFar();
    const bool bOutOfReach = d > far + kReachMargin;
    // Makes even a loop look like a 1 second sound begun 1.1 seconds ago, so the next tick finds
    // it over; Tick needs ReleaseWhenFinished to report it finished.
    if ((m_dwFlags & FinishOutOfReach) && bOutOfReach) {
        StopVoice();
        m_dwFlags |= ReleaseWhenFinished;
        m_fPlayLength = 1.0f;
        m_fStartTime = now - 1.1f;
        return;
    }
    if (!IsPlaying()) {
        m_dwLastSentFlags = m_dwFlags;
        return;
    }
    const bool bAudible = MediumAllowsSound(m_dwFlags, camera.bUnderWater);
    // A voice starts within far + 1 but is dropped only beyond far + kReachMargin. With a margin
    // above 1, a sound hovering at the edge does not start and stop over and over.
    if (m_nVoice == -1) {
        if (m_lVolume > kSilence && d < far + 1.0f && bAudible)
            StartVoice(now, far);
    } else if (bOutOfReach || m_lVolume <= kSilence || !bAudible) {
        // StopVoice, not Stop: the start time stays, so the sound goes on silently on its clock
        // and can get a new voice later.
        StopVoice();
    } else {
        UpdateSentVoice(far, ((m_dwFlags ^ m_dwLastSentFlags) & HeadRelative) != 0);
    }
    m_dwLastSentFlags = m_dwFlags;
}

void C3DSound::StartVoice(float fNow, float fFar)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine)
        return;
    int32_t mask = 0;
    if (m_dwFlags & Streaming)
        mask |= SoundPlayParams::Streaming;
    if (m_dwFlags & VoiceCategory)
        mask |= SoundPlayParams::VoiceCategory;
    if (m_dwFlags & HeadRelative)
        mask |= SoundPlayParams::HeadRelative;
    if (m_dwFlags & ThirdCategory)
        mask |= SoundPlayParams::ThirdCategory;
    if (m_dwFlags & Flat)
        mask |= SoundPlayParams::Flat;
    // From here on m_sent is the baseline that UpdateSentVoice compares against, so it must match
    // what the voice is started with.
    m_sent.nMask = mask;
    m_sent.lVolume = m_lVolume;
    m_sent.fMinDistance = m_fNearDistance;
    m_sent.fMaxDistance = fFar;
    m_sent.fPitch = GetPitch();
    m_sent.vcPosition = m_vcWorldPosition;
    m_sent.fRolloff = m_fRolloff;
    m_sent.vcVelocity = (m_dwFlags & NoVelocity) ? float3{} : m_velocity.GetAverage();
    float offset = (fNow - m_fStartTime) / GetPitch() + m_fStartOffset;
    // Such sounds are heard from their beginning, so their time is counted from now as well.
    // Played at 10 with length 3 but first in reach at 12, one ends after 15, not after 13.
    if (m_dwFlags & (VoiceCategory | AlwaysFromStart)) {
        offset = 0.0f;
        m_fStartTime = fNow;
    }
    if (!std::isfinite(offset) || offset < 0.0f)
        offset = 0.0f;
    // Passing this as the owner ties the voice to the sound, which is why the destructor and
    // GiveBackToEngine call ForgetOwner.
    m_nVoice = pEngine->StartVoice(m_sSampleName, offset, m_fPlayLength == 0.0f, m_sent, m_bGlobalVoice, this);
}

// Sends just the values that differ from m_sent, marked in the mask, and no message when none do.
void C3DSound::UpdateSentVoice(float fFar, bool bHeadRelativeChanged)
{
    int32_t mask = 0;
    // m_nParametersDirty forces the volume out even when unchanged. One category bit goes with it,
    // the first that matches in the order voice, music, third.
    if (m_lVolume != m_sent.lVolume || m_nParametersDirty) {
        m_nParametersDirty = 0;
        if (m_dwFlags & VoiceCategory)
            mask = SoundPlayParams::VoiceCategory;
        else if (m_dwFlags & MusicCategory)
            mask = SoundPlayParams::MusicCategory;
        else if (m_dwFlags & ThirdCategory)
            mask = SoundPlayParams::ThirdCategory;
        mask |= SoundPlayParams::Volume;
        m_sent.lVolume = m_lVolume;
    }
    if (m_fRolloff != m_sent.fRolloff)
        mask |= SoundPlayParams::Rolloff;
    // HeadRelativeValid marks the setting as present, so that a missing HeadRelative bit reads as
    // off. The position goes along because its meaning changes between offset and world place.
    if (bHeadRelativeChanged) {
        mask |= SoundPlayParams::HeadRelativeValid | SoundPlayParams::Position;
        if (m_dwFlags & HeadRelative)
            mask |= SoundPlayParams::HeadRelative;
    }
    if (m_fNearDistance != m_sent.fMinDistance)
        mask |= SoundPlayParams::MinDistance;
    if (fFar != m_sent.fMaxDistance)
        mask |= SoundPlayParams::MaxDistance;
    if (GetPitch() != m_sent.fPitch)
        mask |= SoundPlayParams::Pitch;
    if (m_vcWorldPosition != m_sent.vcPosition)
        mask |= SoundPlayParams::Position;
    const float3 vcVelocity = m_velocity.GetAverage();
    if (!(m_dwFlags & NoVelocity) && vcVelocity != m_sent.vcVelocity)
        mask |= SoundPlayParams::Velocity;
    m_sent.fRolloff = m_fRolloff;
    m_sent.fMinDistance = m_fNearDistance;
    m_sent.fMaxDistance = fFar;
    m_sent.fPitch = GetPitch();
    m_sent.vcPosition = m_vcWorldPosition;
    if (!(m_dwFlags & NoVelocity))
        m_sent.vcVelocity = vcVelocity;
    if (mask == 0)
        return;
    m_sent.nMask = mask;
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->UpdateVoice(m_nVoice, m_sent, m_bGlobalVoice);
}

// ---- effects and copies ------------------------------------------------------------------

void C3DSound::AddFadeEffect(uint32_t dwFlags, float fStartTime, float fStartValue, float fEndTime, float fEndValue)
{
    // The list takes ownership. Effects apply in the order added, so of two running volume fades
    // the newer one writes last and wins.
    m_effects.Add(new FADE_EFFECT(dwFlags, fStartTime, fStartValue, fEndTime, fEndValue));
}

// FinishAtEnd acts on MusicCategory sounds alone; others just stop. The volume is left at
// kSilence, so it must be set again before a later play can be heard.
void C3DSound::FadeOut()
{
    const float now = GetClock();
    AddFadeEffect(FADE_EFFECT::Volume | FADE_EFFECT::StopAtEnd | FADE_EFFECT::FinishAtEnd, now,
                  static_cast<float>(m_lVolume), now + kSoundFadeOutSeconds, static_cast<float>(kSilence));
}

void C3DSound::FadeIn(float fLength, bool bLooped)
{
    uint32_t flags = FADE_EFFECT::Volume;
    // A sound already playing is ramped from its start time, not from now: one second into play, a
    // 4 second fade begins a quarter of the way up. Otherwise the effect itself calls Play when
    // first applied. The target is the volume held at this call.
    float start = m_fStartTime;
    if (!IsPlaying()) {
        start = GetClock();
        flags |= bLooped ? FADE_EFFECT::PlayLooped : FADE_EFFECT::PlayOnce;
    }
    AddFadeEffect(flags, start, static_cast<float>(kSilence), start + fLength, static_cast<float>(m_lVolume));
}

void C3DSound::SetVolumeFaded(int32_t lVolume)
{
    // Starts from the current volume, so a call in the middle of another fade continues from where
    // that one has got to.
    const float now = GetClock();
    AddFadeEffect(FADE_EFFECT::Volume, now, static_cast<float>(m_lVolume), now + kSoundVolumeFadeSeconds,
                  static_cast<float>(lVolume));
}

void C3DSound::ClearEffects()
{
    for (uint32_t i = 0; i < m_effects.GetSize(); ++i)
        delete m_effects[i];
    m_effects.SetSize(0);
}

// Copies settings, not position, play times or effects. Stop comes first because it needs this
// sound's own m_bGlobalVoice, which is overwritten below.
void C3DSound::Assign(const C3DSound& other)
{
    Stop(-1.0f);
    ClearEffects();
    m_sName = other.m_sName;
    m_sSampleName = other.m_sSampleName;
    m_lVolume = other.m_lVolume;
    m_fNearDistance = other.m_fNearDistance;
    m_fFarDistance = other.m_fFarDistance;
    m_fPitch = other.m_fPitch;
    m_fRolloff = other.m_fRolloff;
    m_dwFlags = other.m_dwFlags;
    m_bGlobalVoice = other.m_bGlobalVoice;
    m_nStereoType = other.m_nStereoType;
    m_nClockMode = other.m_nClockMode;
}

// Uses this sound as a template for a separate one played by the engine; its own clock, voice and
// effects stay untouched. Returns false without an engine.
bool C3DSound::PlayEffect(const float3& vcPoint, uint32_t dwExtraFlags, CAbstract3DObject* pAttach, int nKind)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine)
        return false;
    SoundPlayParams params;
    // Set resets volume and pitch to 0 and 1, so it must come before the lines that fill them in.
    params.Set(vcPoint, m_fNearDistance, m_fFarDistance);
    params.lVolume = m_lVolume;
    params.fPitch = m_fPitch;
    params.fRolloff = m_fRolloff;
    return pEngine->PlayEffectSound(pAttach, params, m_sSampleName, m_dwFlags | dwExtraFlags | 0x1001, nKind);
}
