// The engine's entry points for samples, volumes and listeners, and its
// level conversions.
#include "sound/SoundEngine.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "core/SpinLockGuard.h"
#include "sound/CSoundSource.h"
#include "sound/EngineFadeEffect.h"
#include "sound/ISceneSound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

namespace {

// Caches samples under a normalised name and turns requests for volume, pitch, listener and fade
// into state and commands for the sound thread. Category volumes are atomics with change flags,
// and UpdateListener consumes the listener flag; pitch, master level and listener changes travel
// as messages in m_queue. Where a method needs both locks it takes the queue lock before the voice
// lock, and nested calls rely on a thread being able to retake a lock it holds. Scene listeners
// own slots, each with its own voice table. Music, the video sound and spare one-shots are kept
// here as plain pointers.
const std::chrono::steady_clock::time_point g_soundProgramStart = std::chrono::steady_clock::now();

// The names that interface sounds and the switches play.
const char* const kCommonSoundNames[] = {
    "Sounds\\Menu\\Button_Click_13.wav", "Sounds\\Menu\\Button_Click_12.wav", "Sounds\\Menu\\Button_Click_11.wav",
    "Sounds\\Menu\\Button_Click_10.wav", "Sounds\\Menu\\Button_Click_09.wav", "Sounds\\Menu\\Button_Click_08.wav",
    "Sounds\\Menu\\Button_Click_07.wav", "Sounds\\Menu\\Button_Click_06.wav", "Sounds\\Menu\\Button_Click_05.wav",
    "Sounds\\Menu\\Button_Click_04.wav", "Sounds\\Menu\\Button_Click_03.wav", "Sounds\\Menu\\Button_Click_02.wav",
    "Sounds\\Menu\\Button_Click_01.wav", "Sounds\\Menu\\Button_Click_08.wav", "SOUNDS\\Elements\\Switch_On.wav",
    "SOUNDS\\Elements\\Switch_Off.wav",
};

// Trimmed of blanks, tabs and line ends, lower-cased: the cache's key. Made
// on the stack for names of ordinary length: a voice's start looks its sample
// up without allocating.
class SampleKey {
public:
    // Writes the normalised name into the key's own buffer and points m_view at it, so sName need
    // not outlive the constructor. Blanks inside the name stay.
    explicit SampleKey(const StringA& sName)
    {
        std::string_view view = sName.View();
        const char* blanks = " \t\r\n";
        const size_t first = view.find_first_not_of(blanks);
        // A name of nothing but blanks keeps the empty view, so all such names share one key.
        if (first == std::string_view::npos)
            return;
        // For two blanks, "ab" and a blank, first is 2 and last is 3, which gives a length of 2.
        view = view.substr(first, view.find_last_not_of(blanks) - first + 1);
        char* pKey = m_aShort;
        // No terminator is written, so 256 characters still fit the array and 257 go to the
        // string; the view carries the length.
        if (view.size() > sizeof m_aShort) {
            m_long.resize(view.size());
            pKey = m_long.data();
        }
        for (size_t i = 0; i < view.size(); ++i) {
            // Only A to Z change; other bytes pass through whatever the locale.
            const char c = view[i];
            pKey[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        m_view = std::string_view(pKey, view.size());
    }
    // A copy's view would still point into the buffer of the key it was copied from.
    SampleKey(const SampleKey&) = delete;
    SampleKey& operator=(const SampleKey&) = delete;

    std::string_view View() const { return m_view; }

private:
    char m_aShort[256];
    std::string m_long;
    std::string_view m_view;
};

} // namespace

// Counts from static initialisation on the steady clock, so a change of the system time does not
// move it.
float SoundEngine::ProgramSeconds()
{
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - g_soundProgramStart).count();
}

// --- conversions ----------------------------------------------------------------------

namespace {
// Maps a level to hundredths of a decibel on a logarithmic curve: 100 gives 0, 50 gives log10(5.5)
// * 5000, rounded to 3702, less 5000, so -1298. It does not limit its argument; LevelToMillibels
// does that first.
int32_t LevelToMillibelsUnchecked(int nLevel)
{
    const double value = std::trunc(std::log10(1.0 + 0.08999999612569809 * nLevel) * 5000.0 + 0.5) - 5000.0;
    // Level 0 works out at -5000 and is dropped to the -10000 floor, while level 1 gives -4813 and
    // stays.
    return value <= -4900.0 ? -10000 : static_cast<int32_t>(value);
}
} // namespace

int32_t SoundEngine::LevelToMillibels(int nLevel)
{
    return LevelToMillibelsUnchecked(std::clamp(nLevel, 0, 100));
}

// Scales a volume by a factor on the level scale, not in millibels: the level is recovered,
// multiplied and converted back. With factor 0.5, 0 becomes level 100, then 50, then -1298; and
// -1298 becomes 50, then 25, then -2441.
int32_t SoundEngine::VolumeToMillibels(int32_t lMillibels, float fFactor)
{
    int level = 0;
    // Anything below -5000 keeps level 0, so the -10000 floor comes out as the floor again when
    // multiplied.
    if (lMillibels >= -5000)
        level = static_cast<int>(std::trunc((std::pow(10.0, 1.0 + lMillibels * 0.00019999999494757503) - 1.0) *
                                            11.111111640930176));
    const int scaled = static_cast<int>(std::trunc(level * double(fFactor) + 0.5));
    return LevelToMillibelsUnchecked(scaled);
}

// --- samples ------------------------------------------------------------------------------

CSoundSource* SoundEngine::GetSample(const StringA& sName)
{
    const SampleKey key(sName);
    {
        // Held across the load as well, so two threads asking for the same new name cannot both
        // create it.
        SpinLockGuard cache(m_cacheLock);
        auto it = m_samples.find(key.View());
        if (it != m_samples.end())
            return it->second.get();
        const std::string sKey(key.View());
        if (CSoundSource* pSource = CreateSoundSource(StringA(sKey.c_str()))) {
            // The cache owns the source; callers get a plain pointer and must not delete it.
            m_samples[sKey].reset(pSource);
            return pSource;
        }
    }
    // Not cached under the failed name: a later request tries the file again.
    if (key.View() != "/default.wav")
        return GetSample("/Default.wav");
    // Reached only when the default sample itself fails. Its key is the lower-cased
    // "/default.wav", and the test above stops the recursion there.
    return m_pSilence.get();
}

void SoundEngine::Preload(const StringA& sName)
{
    if (!sName.IsEmpty())
        GetSample(sName);
}

// The result is used without a test, so m_pSilence has to be set before the first call; a name
// that cannot be loaded gives the duration of its fallback.
double SoundEngine::GetSampleDuration(const StringA& sName) { return GetSample(sName)->GetDuration(); }

void SoundEngine::PreloadCommonSounds()
{
    // One name stands in the table twice; once it is cached, its second turn is a mere lookup.
    for (const char* pszName : kCommonSoundNames)
        Preload(pszName);
}

// --- volumes --------------------------------------------------------------------------------

void SoundEngine::SetCategoryVolume(std::atomic<float>& volume, int nLevel, bool bMaster)
{
    // A level out of range is ignored, not clamped, and the old volume stays in force.
    if (nLevel < 0 || nLevel > 100)
        return;
    // The volume is stored before the flags, so a thread that sees a flag raised also reads the
    // new value.
    volume.store(nLevel * 0.01f);
    m_bListenerVolumesChanged.store(true);
    m_bFreeVolumesChanged.store(true);
    m_bMasterChanged.store(bMaster);
}

void SoundEngine::SetMasterVolume(int nLevel) { SetCategoryVolume(m_fMasterVolume, nLevel, true); }
void SoundEngine::SetMusicVolumeLevel(int nLevel) { SetCategoryVolume(m_fMusicVolume, nLevel, false); }
void SoundEngine::SetVoiceVolume(int nLevel) { SetCategoryVolume(m_fVoiceVolume, nLevel, false); }
void SoundEngine::SetEffectsVolume(int nLevel) { SetCategoryVolume(m_fEffectsVolume, nLevel, false); }

// Takes a factor instead of a level and does not check it; EngineFadeEffect::Apply tests its steps
// before calling.
void SoundEngine::SetEffectsVolumeRaw(float fVolume)
{
    m_fEffectsVolume.store(fVolume);
    m_bListenerVolumesChanged.store(true);
    m_bFreeVolumesChanged.store(true);
}

// Reaches voice and effect sounds only, since VolumeFactor leaves this factor out for music.
void SoundEngine::SetPauseFactor(float fFactor)
{
    m_fPauseFactor.store(fFactor);
    m_bListenerVolumesChanged.store(true);
}

void SoundEngine::Silence()
{
    m_fMasterVolume.store(0.0f);
    m_bListenerVolumesChanged.store(true);
    m_bFreeVolumesChanged.store(true);
    m_bMasterChanged.store(true);
}

// Queues one update for each voice of the default table. UpdateVoice only adds messages, so
// walking m_voices meanwhile is sound.
void SoundEngine::PostToDefaultVoices(const SoundPlayParams& params, bool bCategoryFromOwner)
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    for (const auto& [handle, voice] : m_voices) {
        // A fresh copy for each voice keeps one owner's category bit from carrying over to the
        // next voice.
        SoundPlayParams p = params;
        if (bCategoryFromOwner && voice.pOwner) {
            const uint32_t flags = voice.pOwner->GetSoundFlags();
            if (flags & ISceneSound::kMusicCategory)
                p.nMask |= SoundPlayParams::MusicCategory;
            else if (flags & ISceneSound::kVoiceCategory)
                p.nMask |= SoundPlayParams::VoiceCategory;
            else if (flags & ISceneSound::kThirdCategory)
                p.nMask |= SoundPlayParams::ThirdCategory;
        }
        UpdateVoice(handle, p, true);
    }
}

void SoundEngine::PostToListenerVoices(int64_t sceneKey, const SoundPlayParams& params)
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    // The default key stands for whichever scene is current at the time of the call.
    auto scene = m_listeners.find(sceneKey == MESSAGE::kDefaultKey ? m_currentScene : sceneKey);
    if (scene == m_listeners.end() || !m_bDeviceReady.load())
        return;
    for (const auto& [slotKey, slot] : scene->second.slots) {
        for (const auto& [handle, voice] : slot.voices) {
            auto* pMessage = NewMessage<MESSAGE_3DSOUND>(MESSAGE::UpdateVoice);
            // The real scene key goes into the message, so it still finds its slot if the current
            // scene changes before the thread applies it.
            pMessage->listener = scene->first;
            pMessage->slot = slotKey;
            pMessage->handle = handle;
            pMessage->params = params;
            Post(pMessage);
        }
    }
}

void SoundEngine::Set2DVoicesVolume(int nLevel)
{
    if (nLevel < 0 || nLevel > 100)
        return;
    SoundPlayParams params;
    params.nMask = SoundPlayParams::Volume;
    // This is the volume before categories; ApplyUpdate scales it by the factor of the category
    // bit that PostToDefaultVoices adds.
    params.lVolume = LevelToMillibels(nLevel);
    PostToDefaultVoices(params, true);
    m_l2DVolume = params.lVolume;
}

void SoundEngine::Set2DVoicesPitch(float fPitch)
{
    SoundPlayParams params;
    params.nMask = SoundPlayParams::Pitch;
    params.fPitch = fPitch;
    PostToDefaultVoices(params, false);
    m_f2DPitch = fPitch;
}

void SoundEngine::Set3DVoicesVolume(int nLevel, int64_t sceneKey)
{
    if (nLevel < 0 || nLevel > 100)
        return;
    SoundPlayParams params;
    params.nMask = SoundPlayParams::Volume;
    params.lVolume = LevelToMillibels(nLevel);
    PostToListenerVoices(sceneKey, params);
}

void SoundEngine::Set3DVoicesPitch(float fPitch, int64_t sceneKey)
{
    SoundPlayParams params;
    params.nMask = SoundPlayParams::Pitch;
    params.fPitch = fPitch;
    PostToListenerVoices(sceneKey, params);
}

void SoundEngine::SetSpeechPitch(float fPitch, int64_t sceneKey)
{
    SoundPlayParams params;
    params.nMask = SoundPlayParams::Pitch | SoundPlayParams::VoiceCategory;
    params.fPitch = fPitch;
    PostToListenerVoices(sceneKey, params);
}

void SoundEngine::SetMasterMillibels(int32_t lMillibels)
{
    // Stored even without a ready device, so that EnableSound can send it once sound comes on.
    m_lMasterMillibels.store(lMillibels);
    if (!m_bDeviceReady.load())
        return;
    SpinLockGuard lock(m_queueLock);
    auto* pMessage = NewMessage<MESSAGE_VOLUME>(MESSAGE::Volume);
    pMessage->millibels = lMillibels;
    Post(pMessage);
}

void SoundEngine::SetDopplerFactor(float fFactor)
{
    if (!m_bDeviceReady.load())
        return;
    SpinLockGuard lock(m_queueLock);
    auto* pMessage = NewMessage<MESSAGE_DOPPLER>(MESSAGE::Doppler);
    pMessage->factor = fFactor;
    Post(pMessage);
}

void SoundEngine::EnableSound(bool bOn)
{
    const INITIAL_PARAMS* params = GetLoadedStartParameters();
    // The start parameter wins over the caller: with disable_sound set, a request to turn sound on
    // turns it off.
    if (params && params->disable_sound)
        bOn = false;
    if (m_bDeviceReady.load() != bOn && m_bHasDevice.load()) {
        m_bDeviceReady.store(bOn);
        // Matters when turning on. When turning off, the device already counts as not ready and
        // SetMasterMillibels returns before posting.
        SetMasterMillibels(m_lMasterMillibels.load());
    }
}

// Takes ownership and discards a fade still running. The queue lock keeps the exchange apart from
// the step in UpdateListener.
void SoundEngine::InstallFadeEffect(EngineFadeEffect* pEffect)
{
    SpinLockGuard lock(m_queueLock);
    m_pFadeEffect.reset(pEffect);
}

bool SoundEngine::HasFadeEffect()
{
    SpinLockGuard lock(m_queueLock);
    return m_pFadeEffect != nullptr;
}

// --- listener and environment --------------------------------------------------------------

void SoundEngine::UpdateListener(const LISTENER_PARAMS& params)
{
    {
        // The fade runs on the clock the frame advances, which only the main
        // thread reads.
        SpinLockGuard lock(m_queueLock);
        // A step raises m_bListenerVolumesChanged through SetEffectsVolumeRaw, so the test further
        // down passes it on in this same call. A false return means the fade is finished or inert.
        if (m_pFadeEffect && !m_pFadeEffect->Apply(*this, CurrentFrame().fRealTime))
            m_pFadeEffect.reset();
    }
    if (m_bDeviceReady.load())
        PostListener(params);
    // The flag is cleared before the sounds are marked, so a change arriving meanwhile raises it
    // again for the next call.
    if (m_bListenerVolumesChanged.exchange(false)) {
        MarkSoundsChanged(m_bMasterChanged.load());
        m_bMasterChanged.store(false);
    }
}

void SoundEngine::SetListenerRolloff(float fFactor)
{
    if (!m_bDeviceReady.load())
        return;
    LISTENER_PARAMS params;
    params.nMask = LISTENER_PARAMS::RolloffFactor;
    params.fRolloffFactor = fFactor;
    PostListener(params);
}

namespace {

// The newer fields over the older: what applying both in order leaves.
void MergeListenerFields(LISTENER_PARAMS& older, const LISTENER_PARAMS& newer)
{
    if (newer.nMask & LISTENER_PARAMS::Orientation) {
        older.vcFront = newer.vcFront;
        older.vcUp = newer.vcUp;
    }
    if (newer.nMask & LISTENER_PARAMS::Position)
        older.vcPosition = newer.vcPosition;
    if (newer.nMask & LISTENER_PARAMS::Velocity)
        older.vcVelocity = newer.vcVelocity;
    if (newer.nMask & LISTENER_PARAMS::Environment) {
        older.nEnvironment = newer.nEnvironment;
        older.lRoom = newer.lRoom;
        older.nSpare = newer.nSpare;
    }
    if (newer.nMask & LISTENER_PARAMS::RolloffFactor)
        older.fRolloffFactor = newer.fRolloffFactor;
    // The masks are joined: an older position and a newer orientation leave one command that
    // carries both.
    older.nMask |= newer.nMask;
}

} // namespace

void SoundEngine::PostListener(const LISTENER_PARAMS& params)
{
    SpinLockGuard lock(m_queueLock);
    // Frames come faster than the thread's steps: one waiting command per
    // step carries the listener, instead of one per frame.
    for (MESSAGE* pQueued : m_queue) {
        // Commands addressed to a slot are passed over, because their parameters belong to that
        // slot. The lock is held through the merge, so the thread cannot take the command away
        // halfway.
        if (pQueued->kind == MESSAGE::Listener && pQueued->AddressesDefault()) {
            MergeListenerFields(static_cast<MESSAGE_LISTENER*>(pQueued)->params, params);
            return;
        }
    }
    auto* pMessage = NewMessage<MESSAGE_LISTENER>(MESSAGE::Listener);
    pMessage->params = params;
    Post(pMessage);
}

// Returns the index to use as nEnvironment. Presets are only appended here, so earlier indices
// keep their meaning.
int SoundEngine::AddEnvironmentPreset(const EAXREVERBPROPERTIES& preset)
{
    SpinLockGuard lock(m_queueLock);
    if (m_presets.capacity() == 0)
        m_presets.reserve(4);
    m_presets.push_back(preset);
    return static_cast<int>(m_presets.size() - 1);
}

// Returns the key, or 0 if it is zero, reserved or already in use. The first scene becomes the
// current one.
int64_t SoundEngine::AddSceneListener(int64_t sceneKey)
{
    {
        SpinLockGuard queue(m_queueLock);
        SpinLockGuard voices(m_voiceLock);
        if (sceneKey == 0 || sceneKey == MESSAGE::kDefaultKey || m_listeners.count(sceneKey))
            return 0;
        // The entry must exist before RegisterListenerSlot, which refuses a scene it cannot find.
        m_listeners[sceneKey];
        if (m_listeners.size() == 1)
            m_currentScene = sceneKey;
        const int64_t slotKey = RegisterListenerSlot(sceneKey);
        if (slotKey <= 0) {
            m_listeners.erase(sceneKey);
            return 0;
        }
        // Only the first scene gets its current slot here, and only now, so that
        // RegisterListenerSlot found no current slot to copy voices from.
        if (m_listeners.size() == 1)
            m_listeners[sceneKey].currentSlot = slotKey;
    }
    if (CProfileManager::HasInstance()) {
        if (const RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile()) {
            const CGameOptions& options = pProfile->GetData().userOptions;
            // The options are fractions and the cast drops what is left over: 0.755 becomes level
            // 75.
            SetMasterVolume(static_cast<int>(options.fMasterVolume * 100.0f));
            SetEffectsVolume(static_cast<int>(options.fEffectsVolume * 100.0f));
            SetMusicVolumeLevel(static_cast<int>(options.fMusicVolume * 100.0f));
            SetVoiceVolume(static_cast<int>(options.fVoiceVolume * 100.0f));
        }
    }
    return sceneKey;
}

// Adds a slot and returns its key, or -1 for an unknown scene, or for one that has slots while no
// slot is current.
int64_t SoundEngine::RegisterListenerSlot(int64_t sceneKey)
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    if (sceneKey == MESSAGE::kDefaultKey)
        sceneKey = m_currentScene;
    auto scene = m_listeners.find(sceneKey);
    if (m_listeners.empty() || scene == m_listeners.end())
        return -1;
    LISTENER_SLOT* current = CurrentSlot();
    if (!scene->second.slots.empty() && !current)
        return -1;
    // One past the highest key: slots 1 and 3 give 4. If the highest slot is removed, its key is
    // given out again.
    const int64_t slotKey = scene->second.slots.empty() ? 1 : scene->second.slots.rbegin()->first + 1;
    LISTENER_SLOT& slot = scene->second.slots[slotKey];
    slot.params.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
    slot.params.vcFront = float3{0, 0, 1};
    slot.params.vcUp = float3{0, 1, 0};
    if (!current || !m_bDeviceReady.load())
        return slotKey;
    // The new slot hears what the current one plays, from where it would be by now.
    for (const auto& [handle, voice] : current->voices) {
        ISceneSound* pOwner = voice.pOwner;
        if (!pOwner)
            continue;
        auto* pMessage = NewMessage<MESSAGE_3DSOUND>(MESSAGE::StartVoice);
        pMessage->listener = sceneKey;
        pMessage->slot = slotKey;
        // The same handle as in the current slot, so a later broadcast update or stop reaches this
        // voice too.
        pMessage->handle = handle;
        pMessage->name = pOwner->GetSampleName();
        // A pitch of zero or less counts as 1, which keeps the division below defined.
        const float pitch = pOwner->GetPitch() > 0.0f ? pOwner->GetPitch() : 1.0f;
        pMessage->start = (pOwner->GetClockNow() - pOwner->GetStartTime()) / pitch;
        pMessage->looped = pOwner->GetPlayLength() == 0.0f;
        pMessage->params = pOwner->GetSentParameters();
        pMessage->owner = pOwner;
        Post(pMessage);
    }
    return slotKey;
}

void SoundEngine::RemoveListenerSlot(int64_t sceneKey, int64_t slotKey)
{
    SpinLockGuard voices(m_voiceLock);
    if (sceneKey == MESSAGE::kDefaultKey)
        sceneKey = m_currentScene;
    auto scene = m_listeners.find(sceneKey);
    if (scene == m_listeners.end())
        return;
    auto slot = scene->second.slots.find(slotKey);
    if (slot == scene->second.slots.end())
        return;
    // Its voices end on the sound thread, which alone touches the device.
    for (auto& [handle, voice] : slot->second.voices)
        m_retiredVoices.push_back(voice);
    // Only the table goes; the sources live on through the retired copies. If this was the current
    // slot, CurrentSlot returns null afterwards.
    scene->second.slots.erase(slot);
}

// There is one video sound at a time, so the old one is released first. Without services the
// result is null.
ISceneSound* SoundEngine::PlayVideoSound(const StringA& sName)
{
    ReleaseVideoSound();
    if (SceneSoundServices* pServices = GetSceneSoundServices())
        m_pVideoSound = pServices->CreateVideoSound(sName);
    return m_pVideoSound;
}

void SoundEngine::ReleaseVideoSound()
{
    if (ISceneSound* pSound = m_pVideoSound) {
        // Cleared before the release, so a call that comes back here finds nothing to release
        // twice.
        m_pVideoSound = nullptr;
        pSound->ReleaseSound();
    }
}

// Drops the pointers without destroying the sound.
void SoundEngine::ForgetMusic(const ISceneSound* pSound)
{
    if (m_pMusic == pSound)
        m_pMusic = nullptr;
    if (m_pPreviousMusic == pSound)
        m_pPreviousMusic = nullptr;
    m_ownedMusic.erase(std::remove(m_ownedMusic.begin(), m_ownedMusic.end(), pSound), m_ownedMusic.end());
}

void SoundEngine::DestroyMusic()
{
    m_pMusic = nullptr;
    m_pPreviousMusic = nullptr;
    std::vector<ISceneSound*> music;
    // Emptied first, so a ForgetMusic call during the loop edits the member and not the list being
    // walked.
    music.swap(m_ownedMusic);
    for (ISceneSound* pSound : music)
        pSound->DestroySound();
}

ISceneSound* SoundEngine::TakeSpareOneShot()
{
    std::lock_guard<std::mutex> lock(m_spareOneShotLock);
    if (m_spareOneShots.empty())
        return nullptr;
    ISceneSound* pSound = m_spareOneShots.back();
    m_spareOneShots.pop_back();
    return pSound;
}

// True means the pool has the sound; on false it stays with the caller, as happens for null, a
// full pool or a requested stop.
bool SoundEngine::KeepSpareOneShot(ISceneSound* pSound)
{
    if (!pSound || m_bStopRequested.load())
        return false;
    std::lock_guard<std::mutex> lock(m_spareOneShotLock);
    if (m_spareOneShots.size() >= kSpareOneShotCap)
        return false;
    // The whole room at the first: keeping one never allocates again.
    m_spareOneShots.reserve(kSpareOneShotCap);
    m_spareOneShots.push_back(pSound);
    return true;
}

size_t SoundEngine::SpareOneShotCount()
{
    std::lock_guard<std::mutex> lock(m_spareOneShotLock);
    return m_spareOneShots.size();
}

void SoundEngine::DestroySpareOneShots()
{
    std::vector<ISceneSound*> sounds;
    {
        std::lock_guard<std::mutex> lock(m_spareOneShotLock);
        // The sounds are destroyed outside the mutex, which its holder cannot lock again, so
        // DestroySound may call back into the pool.
        sounds.swap(m_spareOneShots);
    }
    for (ISceneSound* pSound : sounds)
        pSound->DestroySound();
}

void SoundEngine::ResetEffectKinds()
{
    std::lock_guard<std::mutex> lock(m_effectLock);
    for (float& fTime : m_fEffectLastPlay)
        fTime = 0.0f;
}

void SoundEngine::MarkSoundsChanged(bool bAll)
{
    if (SceneSoundServices* pServices = GetSceneSoundServices())
        pServices->MarkSoundsChanged(bAll);
}

// --- the engine fade ---------------------------------------------------------------------

EngineFadeEffect::EngineFadeEffect(const SoundEngine& engine, int nTargetLevel, float fStartTime, float fDuration)
{
    // An inert fade makes Apply return false, and UpdateListener then discards it without a volume
    // change.
    if (nTargetLevel < 0 || nTargetLevel > 100)
        return; // inert
    m_bInert = false;
    m_fStartTime = fStartTime;
    m_fEndTime = fStartTime + fDuration;
    m_fTarget = nTargetLevel * 0.01f;
    // The fade begins at the volume in force when it is built, not when its start time comes.
    m_fStart = engine.GetEffectsVolume();
}

bool EngineFadeEffect::Apply(SoundEngine& engine, float fNow)
{
    if (m_bInert)
        return false;
    // The update that reaches the end leaves the target, however late it comes.
    if (!(m_fEndTime > fNow)) {
        engine.SetEffectsVolumeRaw(m_fTarget);
        return false;
    }
    // Before the start time the fraction is held at 0.
    const float f = std::max(fNow - m_fStartTime, 0.0f) / (m_fEndTime - m_fStartTime);
    // Moves in whole levels, cut downwards. From 1.0 to 0.5 over 4 seconds, one second in gives
    // 0.875, which becomes 0.87.
    const float volume = std::trunc((m_fStart + (m_fTarget - m_fStart) * f) * 100.0f) * 0.01f;
    if (volume >= 0.0f && volume <= 1.0f)
        engine.SetEffectsVolumeRaw(volume);
    return true;
}
