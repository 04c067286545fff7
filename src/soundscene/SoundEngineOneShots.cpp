// The sound engine's entry points that make scene sounds: interface clicks,
// one-shots in the world, effect sounds thinned out by kind, speech and
// music. They live with the scene sounds they create.
#include "sound/SoundEngine.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/SpinLockGuard.h"
#include "soundscene/C3DSound.h"
#include "soundscene/CBgMusic.h"
#include "soundscene/CSpeechSound.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// What a full kind does: None keeps no list, Oldest stops the sound at the end of the list,
// Nearest stops a surplus sound of the same name that is not clearly closer than the new one, and
// TrackOnly lists sounds without stopping any.
enum class EffectLimitMode { None, Oldest, Nearest, TrackOnly };

struct EffectKindRow {
    EffectLimitMode mode;
    // Read by Oldest and Nearest only.
    size_t nLimit;
    // Game time that must pass between two starts of the kind; 0 means no wait.
    float fMinInterval;
    // Upper bound of a random start delay in game time, which spreads sounds triggered in the same
    // frame.
    float fRandomDelay;
};

// Weapon fire, hits, a spare kind, projectiles and explosions, shell sounds.
constexpr EffectKindRow kEffectKindRows[SoundEngine::kEffectKinds] = {
    {EffectLimitMode::None, 0, 0.0f, 0.0f},       {EffectLimitMode::Nearest, 9, 0.0f, 0.0f},
    {EffectLimitMode::Oldest, 5, 0.0f, 0.1f},     {EffectLimitMode::Oldest, 5, 0.0f, 0.1f},
    {EffectLimitMode::Nearest, 5, 0.05f, 0.1f},   {EffectLimitMode::TrackOnly, 5, 0.4f, 0.1f},
};
// Holds for each tracked kind's list. The test asks for more than this, so a list of 101 refuses
// new sounds until some are released.
constexpr size_t kOneShotEffectListCap = 100;

constexpr const char* kInterfaceSoundFiles[] = {
    "Sounds\\Menu\\Button_Click_13.wav", "Sounds\\Menu\\Button_Click_12.wav", "Sounds\\Menu\\Button_Click_11.wav",
    "Sounds\\Menu\\Button_Click_10.wav", "Sounds\\Menu\\Button_Click_09.wav", "Sounds\\Menu\\Button_Click_08.wav",
    "Sounds\\Menu\\Button_Click_07.wav", "Sounds\\Menu\\Button_Click_06.wav", "Sounds\\Menu\\Button_Click_05.wav",
    "Sounds\\Menu\\Button_Click_04.wav", "Sounds\\Menu\\Button_Click_03.wav", "Sounds\\Menu\\Button_Click_02.wav",
    "Sounds\\Menu\\Button_Click_01.wav",
};

constexpr uint32_t kTwoDFlags = C3DSound::ReleaseWhenFinished | C3DSound::HeadRelative | C3DSound::Flat |
                                C3DSound::MusicCategory | C3DSound::AlwaysFromStart;
constexpr uint32_t kMusicFlags = C3DSound::ReleaseWhenFinished | C3DSound::HeadRelative | C3DSound::Streaming |
                                 C3DSound::Flat | C3DSound::NoVelocity | C3DSound::MusicCategory;
constexpr uint32_t kSpeechFlags =
    C3DSound::HeadRelative | C3DSound::VoiceCategory | C3DSound::Flat | C3DSound::RealTimeClock;
constexpr float kMusicNearDistance = 100000.0f;
constexpr float kOneShotReachExtra = 220.0f;

float OneShotUnitRandom() { return static_cast<float>(os::Random::Next()) / static_cast<float>(os::Random::kMax); }

// Without a camera a fixed point stands in, so the distance tests still have something to measure
// from.
float3 OneShotCameraEye()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    return pCamera ? pCamera->GetEyePosition() : float3{0.0f, 1.0f, 0.0f};
}

bool SameSoundNameNoCase(const StringA& a, const StringA& b) { return a.CompareNoCase(b.c_str()) == 0; }

// The cast is unchecked: m_pMusic must point to a C3DSound, as the CBgMusic stored by PlayMusic
// does.
C3DSound* AsMusicSound(ISceneSound* pSound) { return static_cast<C3DSound*>(pSound); }

} // namespace

// Plays a sample once, outside the scene tree. The caller gets no pointer, so the
// ReleaseWhenFinished flag has to end the sound's life.
void SoundEngine::PlaySound2D(const StringA& sName)
{
    C3DSound* pSound = C3DSound::CreateSound(true);
    pSound->SetName(sName);
    pSound->SetSampleName(sName);
    pSound->SetLocalMatrix(float4x3::Identity());
    pSound->SetVolume(0);
    pSound->SetPitch(1.0f);
    pSound->SetNearDistance(1.0f);
    pSound->SetFlags(kTwoDFlags);
    // Started before the sound thread can see it.
    pSound->UseProgramClock();
    pSound->Play(false, -1.0f);
    AddFreeSound(pSound);
}

void SoundEngine::PlayInterfaceSound(int nSample)
{
    // Numbers outside the table are ignored. The files stand in falling order: 0 plays
    // Button_Click_13 and 12 plays Button_Click_01.
    if (nSample < 0 || nSample >= static_cast<int>(std::size(kInterfaceSoundFiles)))
        return;
    PlaySound2D(kInterfaceSoundFiles[nSample]);
}

// Answers null when nothing is played: an empty name, the wrong medium, a point out of reach or no
// scene. These tests come before the creation, so a refused sound leaves nothing to clean up.
C3DSound* SoundEngine::PlaySound3D(CAbstract3DObject* pObject, const SoundPlayParams& params, const StringA& sName,
                                   uint32_t dwFlags, float fDelay)
{
    if (sName.IsEmpty())
        return nullptr;
    float fMax = params.fMaxDistance;
    float3 vcPoint = params.vcPosition;
    if (pObject)
        vcPoint = vcPoint + pObject->GetPosition();
    if ((dwFlags & C3DSound::TestMediumAndReach) && !(dwFlags & C3DSound::HeadRelative)) {
        const ICamera* pCamera = CurrentFrame().pCamera;
        const bool bUnderWater = pCamera && pCamera->IsUnderWater();
        // NotUnderWater refuses while the camera is under water, NotAboveWater while it is not; a
        // missing camera counts as above water.
        if (bUnderWater ? (dwFlags & C3DSound::NotUnderWater) : (dwFlags & C3DSound::NotAboveWater))
            return nullptr;
        // A near distance beyond the far one pushes the far one out: 300 against 100 gives 520,
        // and the test below then lets sounds through up to 572.
        if (params.fMinDistance > fMax)
            fMax = params.fMinDistance + kOneShotReachExtra;
        const float reach = fMax * 1.1f;
        if (LengthSq(vcPoint - OneShotCameraEye()) > reach * reach)
            return nullptr;
    }
    CAbstract3DObject* pParent = pObject ? pObject : CRootObject::Current();
    if (!pParent)
        return nullptr; // no scene to play in
    // The start is an absolute game time: at 50 with a delay of 0.05 it is 50.05.
    const float fStart = CurrentFrame().fGameTime + fDelay;
    C3DSound* pSound = C3DSound::CreateOneShot((dwFlags & C3DSound::Flat) != 0);
    pParent->AttachChild(pSound);
    pSound->SetWorldPosition(vcPoint);
    // The local matrix takes the offset from the parent, while vcPoint is the place in the world
    // with the object's position added.
    float4x3 local = float4x3::Identity();
    local.SetTranslation(params.vcPosition);
    pSound->SetLocalMatrix(local);
    pSound->SetFlags(dwFlags);
    pSound->SetName(sName);
    pSound->SetSampleName(sName);
    pSound->SetVolume(params.lVolume);
    pSound->SetNearDistance(params.fMinDistance);
    pSound->SetFarDistance(fMax);
    float fPitch = params.fPitch;
    if (dwFlags & C3DSound::RandomPitch) {
        // The negated test also catches NaN, which would pass a plain comparison with zero.
        if (!(fPitch > 0.0f))
            fPitch = 1.0f;
        // Shifts the pitch by at most 0.05 either way and caps it at 1: from 1.0, a draw of 0.2
        // gives 0.97, while a draw of 0.8 gives 1.03 and is cut to 1.0.
        fPitch = std::clamp(fPitch + OneShotUnitRandom() * 0.1f - 0.05f, 0.0f, 1.0f);
    }
    pSound->SetPitch(fPitch);
    pSound->Play(false, fStart);
    return pSound;
}

// Works in three steps: it tests the cap and the interval under the lock, creates the sound
// without the lock, then locks again to note the start, stop a surplus sound and list the new one.
// Kinds outside 1 to kEffectKinds - 1 play with neither limit nor tracking.
bool SoundEngine::PlayEffectSound(CAbstract3DObject* pObject, const SoundPlayParams& params, const StringA& sName,
                                  uint32_t dwFlags, int nKind)
{
    const bool bTracked = nKind > 0 && nKind < kEffectKinds;
    const EffectKindRow& row = kEffectKindRows[bTracked ? nKind : 0];
    const float now = CurrentFrame().fGameTime;
    {
        std::lock_guard<std::mutex> lock(m_effectLock);
        if (bTracked && m_effectSounds[nKind].size() > kOneShotEffectListCap) {
            m_lastEffectRefusal = EffectRefusal::Limit;
            return false;
        }
        // For the row with 0.05, a start at 10.00 refuses others of its kind until the game time
        // reaches 10.05.
        if (bTracked && row.fMinInterval > 0.001f && m_fEffectLastPlay[nKind] + row.fMinInterval > now) {
            m_lastEffectRefusal = EffectRefusal::Limit;
            return false;
        }
    }
    const float fDelay = row.fRandomDelay != 0.0f ? OneShotUnitRandom() * row.fRandomDelay : 0.0f;
    C3DSound* pSound = PlaySound3D(pObject, params, sName, dwFlags, fDelay);
    if (!pSound) {
        m_lastEffectRefusal = EffectRefusal::Refused;
        return false;
    }
    m_lastEffectRefusal = EffectRefusal::None;
    if (!bTracked)
        return true;
    std::lock_guard<std::mutex> lock(m_effectLock);
    // Noted only once a sound exists, so a refused attempt does not hold back the next one.
    if (row.fMinInterval > 0.0f)
        m_fEffectLastPlay[nKind] = now;
    // These sounds stay off the list: they neither count towards the limit nor get stopped by it.
    // The interval noted above still applies to them.
    if ((dwFlags & C3DSound::NotAboveWater) || row.mode == EffectLimitMode::None)
        return true;
    std::vector<C3DSound*>& list = m_effectSounds[nKind];
    C3DSound* pVictim = nullptr;
    // New sounds enter at the front, so the back is the oldest. With a limit of 5 and five listed,
    // the fifth goes and the insertion below brings the list back to five.
    if (row.mode == EffectLimitMode::Oldest && list.size() >= row.nLimit && !list.empty()) {
        pVictim = list.back();
    } else if (row.mode == EffectLimitMode::Nearest) {
        const float3 vcEye = OneShotCameraEye();
        const float newDistance = LengthSq(pSound->GetWorldPosition() - vcEye);
        // Counts sounds of the same name from newest to oldest. With a limit of 9, nine that are
        // not clearly closer than the new one may stay and the tenth becomes the victim.
        size_t count = 0;
        for (C3DSound* pOther : list) {
            if (!(pOther->GetSampleName() == sName))
                continue;
            // The factor acts on squared distances, about half a percent in length. Against a new
            // sound at 100 squared, another at 99 gives 99.99 and is skipped as closer; one at 100
            // gives 101 and counts.
            if (LengthSq(pOther->GetWorldPosition() - vcEye) * 1.01f < newDistance)
                continue;
            if (count >= row.nLimit) {
                pVictim = pOther;
                break;
            }
            ++count;
        }
    }
    if (pVictim) {
        // Taken off the list at once, so that the next call cannot pick the same sound again.
        list.erase(std::find(list.begin(), list.end(), pVictim));
        pVictim->Stop(-1.0f);
        // Dead at its next tick, so its holder releases it.
        pVictim->AddFlags(C3DSound::Killed | C3DSound::ReleaseWhenFinished);
    }
    list.insert(list.begin(), pSound);
    // Keeps the list free of released sounds, which the walk above would otherwise dereference.
    // The handler takes m_effectLock itself, so the signal must not fire on a thread that already
    // holds it. The engine is looked up anew because it may be gone by then.
    pSound->signalRelease.connect([pSound, nKind] {
        if (SoundEngine* pEngine = SoundEngine::Instance()) {
            std::lock_guard<std::mutex> guard(pEngine->m_effectLock);
            std::vector<C3DSound*>& sounds = pEngine->m_effectSounds[nKind];
            sounds.erase(std::remove(sounds.begin(), sounds.end(), pSound), sounds.end());
        }
    });
    return true;
}

size_t SoundEngine::GetEffectSoundCount(int nKind)
{
    if (nKind < 0 || nKind >= kEffectKinds)
        return 0;
    std::lock_guard<std::mutex> lock(m_effectLock);
    return m_effectSounds[nKind].size();
}

// ---- music and speech ------------------------------------------------------------------

CBgMusic* SoundEngine::CreateMusic(const StringA& sName)
{
    auto* pMusic = new CBgMusic(false);
    pMusic->SetName(sName);
    pMusic->SetSampleName(sName);
    // kNoMillibels, and the smallest positive float for the pitch, mark values that were not set;
    // 0 millibels and a pitch of 1 replace them.
    pMusic->SetVolume(m_lMusicVolume == kNoMillibels ? 0 : m_lMusicVolume);
    pMusic->SetPitch(m_fMusicPitch == std::numeric_limits<float>::min() ? 1.0f : m_fMusicPitch);
    pMusic->SetFlags(kMusicFlags);
    pMusic->SetLocalMatrix(float4x3::Identity());
    pMusic->SetNearDistance(kMusicNearDistance);
    // PlayMusic keeps the pointer in m_ownedMusic, so the music is made persistent, unlike speech.
    pMusic->SetPersistent(true);
    return pMusic;
}

CSpeechSound* SoundEngine::CreateSpeechSound()
{
    auto* pSpeech = new CSpeechSound(false);
    // The cap at 0 means a positive setting does not raise speech above its sample's own level.
    pSpeech->SetVolume(m_l2DVolume == kNoMillibels ? 0 : std::min(m_l2DVolume, 0));
    pSpeech->SetPitch(m_f2DPitch == std::numeric_limits<float>::min() ? 1.0f : m_f2DPitch);
    pSpeech->SetFlags(kSpeechFlags);
    pSpeech->SetPersistent(false);
    return pSpeech;
}

bool SoundEngine::IsMusicPlaying(const StringA& sName)
{
    SpinLockGuard free(m_freeLock);
    const C3DSound* pMusic = AsMusicSound(m_pMusic);
    // An empty name asks for any music at all.
    return pMusic && pMusic->IsPlaying() && (sName.IsEmpty() || SameSoundNameNoCase(pMusic->GetSampleName(), sName));
}

bool SoundEngine::IsOtherMusicPlaying(const StringA& sName)
{
    SpinLockGuard free(m_freeLock);
    const C3DSound* pMusic = AsMusicSound(m_pMusic);
    // Music at silence does not count here, whereas IsMusicPlaying does count it.
    if (!pMusic || !pMusic->IsPlaying() || pMusic->GetVolume() <= C3DSound::kSilence)
        return false;
    return sName.IsEmpty() || !SameSoundNameNoCase(pMusic->GetSampleName(), sName);
}

void SoundEngine::StopMusic()
{
    SpinLockGuard free(m_freeLock);
    if (C3DSound* pMusic = AsMusicSound(m_pMusic)) {
        // The old piece fades instead of being cut. Moving it to m_pPreviousMusic frees m_pMusic
        // for the next piece while the fade runs.
        pMusic->FadeOut();
        m_pPreviousMusic = m_pMusic;
        m_pMusic = nullptr;
    }
}

// Replaces the current music with the named piece. An empty name, or a device that is not ready,
// only fades out what was playing.
void SoundEngine::PlayMusic(const StringA& sName, bool bLooped, float fStartPosition)
{
    SpinLockGuard free(m_freeLock);
    // The same piece is left as it is, so a new loop setting or start position has no effect on
    // it.
    if (m_pMusic && SameSoundNameNoCase(AsMusicSound(m_pMusic)->GetSampleName(), sName))
        return;
    // Must be read before StopMusic, which clears m_pMusic.
    const bool bOtherWasPlaying = m_pMusic && AsMusicSound(m_pMusic)->IsPlaying();
    StopMusic();
    if (!IsDeviceReady() || sName.IsEmpty())
        return;
    CBgMusic* pMusic = CreateMusic(sName);
    m_pMusic = pMusic;
    m_ownedMusic.push_back(pMusic);
    pMusic->SetStartOffset(fStartPosition);
    // The fade is longer when another piece gives way or the start lies inside the piece; a fresh
    // start gets the short one.
    const float fFadeIn = (bOtherWasPlaying || fStartPosition > 0.0f) ? 1.0f : 0.2f;
    pMusic->SetVolume(0);
    const float music = GetMusicVolume(), voice = GetVoiceVolume();
    // Starts the piece at the ducked level if speech exists or ducking is on, provided both
    // volumes exceed 0.2 and lie within 0.3 of each other. Music at 0.8 and voice at 0.6 give the
    // level for 0.42.
    if ((CSpeechSound::LiveCount() > 0 || m_bMusicDucked) && std::fabs(music - voice) < 0.3f && music > 0.2f &&
        voice > 0.2f)
        pMusic->SetVolume(VolumeToMillibels(0, voice * 0.7f));
    pMusic->UseProgramClock();
    pMusic->FadeIn(fFadeIn, bLooped);
    AddFreeSound(pMusic);
}

void SoundEngine::SetMusicVolume(int32_t lMillibels)
{
    SpinLockGuard free(m_freeLock);
    if (C3DSound* pMusic = AsMusicSound(m_pMusic))
        pMusic->SetVolumeFaded(lMillibels);
    // Any level but 0 counts as ducked, and PlayMusic applies that to the next piece.
    m_bMusicDucked = lMillibels != 0;
}

void SoundEngine::DuckMusic()
{
    const float music = GetMusicVolume(), voice = GetVoiceVolume();
    // Here the music keeps its level and the ducked mark stays as it was.
    if (std::fabs(music - voice) > 0.3f || music < 0.2f || voice < 0.2f)
        return;
    const int32_t lDucked = VolumeToMillibels(0, voice * 0.7f);
    SpinLockGuard free(m_freeLock);
    if (C3DSound* pMusic = AsMusicSound(m_pMusic))
        pMusic->SetVolumeFaded(lDucked);
    m_bMusicDucked = lDucked != 0;
}

void SoundEngine::SetMusicPitch(float fPitch)
{
    SpinLockGuard free(m_freeLock);
    if (C3DSound* pMusic = AsMusicSound(m_pMusic))
        pMusic->SetPitch(fPitch);
    // Kept even when no music exists, so that CreateMusic gives it to the next piece.
    m_fMusicPitch = fPitch;
}
