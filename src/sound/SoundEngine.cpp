/*
 * Runs the sound thread: its start and stop, the command queue, the periodic step, the scene purge
 * and the device. Commands come from NewMessage and go in through Post; on the thread, Tick
 * services the playing voices, then DrainQueue applies the waiting commands and returns them to
 * pools kept by kind. A start is counted on its owning sound from Post until the start is dropped
 * or its voice ends. Queue, voices, free sounds and samples have separate recursive locks, and
 * several methods retake one they already hold. The thread does nothing until ResumeThread or
 * StopThread wakes it.
 */
#include "sound/SoundEngine.h"

#include "core/Logger.h"
#include "core/SpinLockGuard.h"
#include "sound/CSoundSource.h"
#include "sound/EAX40_DS3DContext.h"
#include "sound/EAX40_DS3DFactory.h"
#include "sound/EAX40_DS3DSource.h"
#include "sound/EngineFadeEffect.h"
#include "sound/ISceneSound.h"
#include "sound/SilentSoundSource.h"

#include "config/StartParameters.h"
#include "platform/os/ThreadPriority.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr const char* kSoundLogSource = "SoundEngine";
std::atomic<SoundEngine*> g_pSoundEngine{nullptr};
std::atomic<bool> g_bSoundRunning{false};

bool SoundDisabledByStart()
{
    const INITIAL_PARAMS* params = GetLoadedStartParameters();
    return params && params->disable_sound;
}

} // namespace

SoundEngine* SoundEngine::Instance() { return g_pSoundEngine.load(); }

bool SoundEngine::IsRunning() { return g_bSoundRunning.load(); }

SoundEngine::SoundEngine()
{
    // Both vectors get the same room because DrainQueue swaps them. The 64 beyond the cap leave
    // space for stops, which Post accepts even when the queue is full.
    m_queue.reserve(kQueueCap + 64);
    m_draining.reserve(kQueueCap + 64);
    m_idleSources.reserve(kIdleSourceCap);
    PrefillMessages();
    m_spareVoices.reserve(kSpareVoiceCap);
    m_pSilence = std::make_unique<SilentSoundSource>();
    ProgramSeconds();
    g_pSoundEngine.store(this);
    m_thread = std::thread([this] { ThreadMain(); });
    g_bSoundRunning.store(true);
}

SoundEngine::~SoundEngine()
{
    if (m_thread.joinable() || g_pSoundEngine.load() == this)
        StopThread();
}

// --- thread ---------------------------------------------------------------------

void SoundEngine::ResumeThread()
{
    if (!m_bResumed.exchange(true))
        m_resumeEvent.Set();
}

void SoundEngine::ThreadMain()
{
    m_resumeEvent.Wait();
    os::SetCurrentThreadPriority(os::ThreadPriority::AboveNormal);
    if (!m_bStopRequested.load()) {
        CreateDevice();
        // A wait that times out returns false and gives a step, so a step begins 80 ms after the
        // last one ended. Only the stop event ends the loop.
        while (!m_stopEvent.Wait(kStepMilliseconds))
            Tick();
        // One last step applies commands posted since the previous one while the device still
        // exists.
        Tick();
        ReleaseDevice();
    }
    m_doneEvent.Set();
}

void SoundEngine::StopThread()
{
    g_bSoundRunning.store(false);
    // Set before the resume signal below: a thread woken by it must find the flag and skip
    // CreateDevice.
    m_bStopRequested.store(true);
    m_stopEvent.Set();
    // A thread that was never resumed ends without touching the device.
    if (!m_bResumed.exchange(true))
        m_resumeEvent.Set();
    if (m_thread.joinable()) {
        // std::thread::join has no time limit, so the done event bounds the wait to 10 seconds.
        // The join after it lasts only until ThreadMain returns.
        if (m_doneEvent.Wait(kStopWaitMilliseconds)) {
            m_thread.join();
        } else {
            Logger::Instance().Log(Logger::Error, kSoundLogSource, __LINE__,
                                   "Sound thread did not end within %u ms; left behind", kStopWaitMilliseconds);
            m_thread.detach();
        }
    }
    {
        // Left when the thread never ran: released as the thread would.
        SpinLockGuard free(m_freeLock);
        std::vector<ISceneSound*> sounds;
        sounds.swap(m_freeSounds);
        for (ISceneSound* pSound : sounds)
            pSound->ReleaseSound();
    }
    DestroyMusic();
    DestroySpareOneShots();
    SoundEngine* self = this;
    g_pSoundEngine.compare_exchange_strong(self, nullptr);
    {
        SpinLockGuard voices(m_voiceLock);
        SpinLockGuard queue(m_queueLock);
        SpinLockGuard cache(m_cacheLock);
        m_samples.clear();
    }
    m_listeners.clear();
    m_voices.clear();
    m_presets.clear();
    for (MESSAGE* pMessage : m_queue)
        DeleteMessage(pMessage);
    m_queue.clear();
    for (auto& spare : m_spare) {
        // Plain delete is enough: Recycle settled the owner before pooling a command, and
        // prefilled ones were never counted.
        for (MESSAGE* pMessage : spare)
            delete pMessage;
        spare.clear();
    }
    m_freeSounds.clear();
}

// --- queue ------------------------------------------------------------------------

template <class T>
T* SoundEngine::NewMessage(int32_t nKind)
{
    std::vector<MESSAGE*>& spare = m_spare[nKind];
    T* pMessage = nullptr;
    if (!spare.empty()) {
        // Recycle files commands by kind, so this downcast holds only while each kind is made from
        // a single class.
        pMessage = static_cast<T*>(spare.back());
        spare.pop_back();
        MESSAGE_3DSOUND* p3D = nKind <= MESSAGE::UpdateVoice ? static_cast<MESSAGE_3DSOUND*>(static_cast<MESSAGE*>(pMessage)) : nullptr;
        // A recycled command starts as a new one would (its name keeps its room).
        pMessage->listener = pMessage->slot = MESSAGE::kDefaultKey;
        pMessage->owner = nullptr;
        if (p3D) {
            p3D->handle = 0;
            p3D->name.SetLength(0, false);
            p3D->start = 0.0f;
            p3D->looped = false;
            p3D->params = SoundPlayParams();
            p3D->ownerGone = false;
            p3D->ownerFlags = 0;
        }
    } else if constexpr (std::is_same_v<T, MESSAGE_3DSOUND>) {
        pMessage = new MESSAGE_3DSOUND(nKind);
    } else {
        pMessage = new T();
    }
    if constexpr (std::is_same_v<T, MESSAGE_3DSOUND>)
        pMessage->kind = nKind;
    return pMessage;
}

// Takes one start or voice off the owner's count. The pointer is copied and cleared before the
// decrement because the owner may be destroyed as soon as it sees zero; nothing may read it
// afterwards. The release order makes this thread's earlier writes visible to an owner that loads
// the count with acquire. A second call on the same pointer finds null and does nothing.
void SoundEngine::SettleOwner(ISceneSound*& pOwner)
{
    if (!pOwner)
        return;
    ISceneSound* pSettled = pOwner;
    pOwner = nullptr;
    pSettled->m_nVoicesInFlight.fetch_sub(1, std::memory_order_release);
}

void SoundEngine::DeleteMessage(MESSAGE* pMessage)
{
    if (pMessage->kind == MESSAGE::StartVoice)
        SettleOwner(pMessage->owner);
    delete pMessage;
}

// Takes a command out of use: settles a start that still holds its owner, then pools up to 256
// commands per kind and deletes the rest. A start with an owner must have gone through Post, or
// its count would drop without having been raised.
void SoundEngine::Recycle(MESSAGE* pMessage)
{
    // A start that became a voice gave its owner to the voice (ApplyStart).
    if (pMessage->kind == MESSAGE::StartVoice)
        SettleOwner(pMessage->owner);
    SpinLockGuard lock(m_queueLock);
    const int32_t kind = pMessage->kind;
    if (kind < 0 || kind > MESSAGE::Doppler || m_spare[kind].size() >= kSpareMessageCap) {
        delete pMessage;
        return;
    }
    m_spare[kind].push_back(pMessage);
}

// Commands wait up to a step of the thread while frames go on making them:
// the frequent kinds are made in advance, so steady frames allocate none.
void SoundEngine::PrefillMessages()
{
    for (auto& spare : m_spare)
        spare.reserve(kSpareMessageCap);
    for (size_t i = 0; i < kPrefilledMessages; ++i) {
        for (const int32_t kind : {MESSAGE::StopVoice, MESSAGE::StartVoice, MESSAGE::UpdateVoice}) {
            auto* pMessage = new MESSAGE_3DSOUND(kind);
            pMessage->name.SetLength(kPrefilledNameRoom, false);
            pMessage->name.SetLength(0, false);
            m_spare[kind].push_back(pMessage);
        }
        m_spare[MESSAGE::Listener].push_back(new MESSAGE_LISTENER());
    }
}

void SoundEngine::Post(MESSAGE* pMessage)
{
    if (!pMessage)
        return;
    SpinLockGuard lock(m_queueLock);
    // Counted before the cap: a start refused here is settled by Recycle.
    if (pMessage->kind == MESSAGE::StartVoice && pMessage->owner)
        pMessage->owner->m_nVoicesInFlight.fetch_add(1, std::memory_order_relaxed);
    // A full queue takes only stops: a lost stop would leave a voice playing.
    if (m_queue.size() > kQueueCap && pMessage->kind != MESSAGE::StopVoice) {
        // With 1000 commands waiting one more still gets in; from 1001 on, everything but a stop
        // ends here. Recycle takes the queue lock again, which works because the lock is
        // recursive.
        Recycle(pMessage);
        return;
    }
    m_queue.push_back(pMessage);
}

void SoundEngine::VisitQueue(const std::function<void(const MESSAGE&)>& visit)
{
    SpinLockGuard lock(m_queueLock);
    for (const MESSAGE* pMessage : m_queue)
        visit(*pMessage);
}

size_t SoundEngine::QueueSize()
{
    SpinLockGuard lock(m_queueLock);
    return m_queue.size();
}

// Applies what is queued when the call begins. Both locks are held throughout, so a Post from
// another thread waits until the batch is done. The queue lock is taken before the voice lock, as
// in ApplyQueuedStops and ReleaseDevice.
void SoundEngine::DrainQueue()
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    // Without a factory the request flag stays set, so the warming happens at the first drain that
    // has a device.
    if (m_pFactory && m_bWarmRequested.exchange(false))
        WarmIdleSources();
    // Commands posted while these run (listener fan-out) wait for the next step.
    m_draining.swap(m_queue);
    for (MESSAGE* pMessage : m_draining) {
        Apply(pMessage);
        Recycle(pMessage);
    }
    m_draining.clear();
}

void SoundEngine::Apply(MESSAGE* pMessage)
{
    switch (pMessage->kind) {
    case MESSAGE::StopVoice: ApplyStop(*static_cast<MESSAGE_3DSOUND*>(pMessage)); break;
    case MESSAGE::StartVoice: ApplyStart(*static_cast<MESSAGE_3DSOUND*>(pMessage)); break;
    case MESSAGE::UpdateVoice: ApplyUpdate(*static_cast<MESSAGE_3DSOUND*>(pMessage)); break;
    case MESSAGE::Listener: ApplyListenerMessage(*static_cast<MESSAGE_LISTENER*>(pMessage)); break;
    case MESSAGE::Volume:
        if (m_pFactory)
            m_pFactory->SetMasterVolume(static_cast<MESSAGE_VOLUME*>(pMessage)->millibels);
        break;
    case MESSAGE::Doppler:
        if (m_pContext)
            m_pContext->SetDopplerFactor(static_cast<MESSAGE_DOPPLER*>(pMessage)->factor);
        break;
    default: break;
    }
}

// --- the step ---------------------------------------------------------------------

void SoundEngine::Tick()
{
    // Not ready covers both a device that failed to initialize and sound switched off at start.
    // Commands then stay in the queue.
    if (!m_bDeviceReady.load())
        return;
    if (m_nPurgeState.load() == -1 || m_bVoicePurgePending.exchange(false))
        Purge();
    const bool bMayLive = m_bClientAlive.load();
    {
        SpinLockGuard free(m_freeLock);
        if (m_bFreeVolumesChanged.exchange(false)) {
            for (ISceneSound* pSound : m_freeSounds)
                pSound->MarkParametersDirty();
        }
        // The index moves only past a sound that is kept; after an erase the next one slides into
        // the same place. When the client is not alive, UpdateFree is not even asked and the
        // sounds are stopped and released in this one step.
        for (size_t i = 0; i < m_freeSounds.size();) {
            ISceneSound* pSound = m_freeSounds[i];
            if (bMayLive && pSound->UpdateFree()) {
                pSound->SendParameters();
                ++i;
                continue;
            }
            // Out of the list first: its release may come back here.
            m_freeSounds.erase(m_freeSounds.begin() + static_cast<long>(i));
            pSound->StopNow();
            pSound->ReleaseSound();
        }
    }
    {
        SpinLockGuard voices(m_voiceLock);
        for (VOICE& voice : m_retiredVoices)
            DestroyVoice(voice);
        m_retiredVoices.clear();
        for (auto it = m_voices.begin(); it != m_voices.end();)
            it = UpdateVoiceBuffer(it->second) ? std::next(it) : EraseVoice(m_voices, it);
        for (auto& [sceneKey, scene] : m_listeners)
            for (auto& [slotKey, slot] : scene.slots)
                for (auto it = slot.voices.begin(); it != slot.voices.end();)
                    it = UpdateVoiceBuffer(it->second) ? std::next(it) : EraseVoice(slot.voices, it);
    }
    DrainQueue();
}

bool SoundEngine::UpdateVoiceBuffer(VOICE& voice)
{
    if (!voice.pSource->IsPlaying()) {
        DestroyVoice(voice);
        return false;
    }
    if (!(voice.dwFlags & VOICE::Streaming))
        return true;
    uint32_t cursor = 0;
    if (!voice.pSource->GetPlayCursor(cursor))
        return true;
    const bool bFirst = cursor < kChunkBytes;
    if (bFirst == ((voice.dwFlags & VOICE::CursorInFirstHalf) != 0))
        return true;
    // The cursor crossed into the other half: refill the one it left.
    const uint32_t n = voice.dwChunk++;
    // n is the chunk to load now and n - 1 the one that has just begun to play. With 200000 bytes
    // of data, n = 2 gives 131072, so chunk 1 still holds sound; at n = 3 the result is 262144,
    // past the end, and the voice is destroyed.
    const bool bLooped = (voice.dwFlags & VOICE::Looped) != 0;
    // The half now playing begins past the data: everything has been heard.
    if (!bLooped && uint64_t(n - 1) * kChunkBytes >= voice.pSample->GetSize()) {
        DestroyVoice(voice);
        return false;
    }
    if (uint8_t* pHalf = voice.pSource->Lock(bFirst ? kChunkBytes : 0, kChunkBytes)) {
        std::memset(pHalf, 0, kChunkBytes);
        voice.pSample->Read(pHalf, n * kChunkBytes, kChunkBytes, bLooped);
        voice.pSource->Unlock(pHalf, kChunkBytes);
    }
    voice.dwFlags ^= VOICE::CursorInFirstHalf;
    return true;
}

// Gives up the owner and the source but not the table entry, which stays the caller's to erase.
// Clearing both pointers makes a second call harmless. Up to 48 stopped sources are kept for later
// voices; beyond that they are released.
void SoundEngine::DestroyVoice(VOICE& voice)
{
    SettleOwner(voice.pOwner);
    if (!voice.pSource)
        return;
    voice.pSource->Stop();
    if (m_idleSources.size() < kIdleSourceCap)
        m_idleSources.push_back(voice.pSource);
    else
        voice.pSource->Release();
    voice.pSource = nullptr;
}

// --- purge --------------------------------------------------------------------------

void SoundEngine::ReleaseSceneFreeSounds()
{
    SpinLockGuard free(m_freeLock);
    for (size_t i = 0; i < m_freeSounds.size();) {
        ISceneSound* pSound = m_freeSounds[i];
        if (pSound->IsPersistentSound()) {
            ++i;
            continue;
        }
        m_freeSounds.erase(m_freeSounds.begin() + static_cast<long>(i));
        pSound->ReleaseSound();
    }
}

int SoundEngine::ApplyQueuedStops()
{
    SpinLockGuard queue(m_queueLock);
    SpinLockGuard voices(m_voiceLock);
    int applied = 0;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->kind == MESSAGE::StopVoice) {
            ApplyStop(*static_cast<MESSAGE_3DSOUND*>(*it));
            Recycle(*it);
            it = m_queue.erase(it);
            ++applied;
        } else {
            ++it;
        }
    }
    return applied;
}

void SoundEngine::Purge()
{
    ReleaseSceneFreeSounds();
    // Stops waiting in the queue belong to the scene that ends.
    if (m_pFactory)
        ApplyQueuedStops();
    {
        SpinLockGuard voices(m_voiceLock);
        // A voice whose owner is gone plays out; the owner is never read.
        auto purge = [this](VoiceTable& table) {
            for (auto it = table.begin(); it != table.end();) {
                VOICE& voice = it->second;
                // A voice without an owner counts as the scene's and goes. Only a persistent owner
                // or bOwnerGone keeps a voice that has a source.
                const bool drop = !voice.bOwnerGone && (!voice.pOwner || !voice.pOwner->IsPersistentSound());
                if (drop && voice.pSource) {
                    DestroyVoice(voice);
                    it = table.erase(it);
                } else {
                    ++it;
                }
            }
        };
        if (m_pFactory) {
            purge(m_voices);
            for (auto& [sceneKey, scene] : m_listeners)
                for (auto& [slotKey, slot] : scene.slots)
                    purge(slot.voices);
        }
    }
    SpinLockGuard free(m_freeLock);
    // Stored last, as the answer: a count is never negative, so it ends the wait in RequestPurge,
    // which then goes on to drop commands and samples.
    m_nPurgeState.store(static_cast<int>(m_freeSounds.size()));
}

// Sets -1 as the request and polls every 33 ms, for at most 3 seconds, until the thread replaces
// it with a count. Without a ready device Tick returns before looking at the state, so the wait is
// skipped and the fallback runs at once. Queued commands and unused scene samples are dropped here
// in either case. The result is the number of free sounds left.
int SoundEngine::RequestPurge()
{
    m_nPurgeState.store(-1);
    if (m_bDeviceReady.load()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (m_nPurgeState.load() == -1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    if (m_nPurgeState.load() == -1) {
        // The thread did not answer: the free sounds go here; the voices,
        // which only the thread may touch, at its next step.
        m_bVoicePurgePending.store(true);
        SpinLockGuard free(m_freeLock);
        ReleaseSceneFreeSounds();
        m_nPurgeState.store(static_cast<int>(m_freeSounds.size()));
    }
    {
        // Every command but the stops goes; the stops wait for the thread.
        SpinLockGuard queue(m_queueLock);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if ((*it)->kind != MESSAGE::StopVoice) {
                Recycle(*it);
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    {
        // Scene samples go, except those a playing voice still reads.
        SpinLockGuard voices(m_voiceLock);
        SpinLockGuard cache(m_cacheLock);
        // Voices hold plain pointers into the cache, so erasing a sample in use would leave them
        // dangling. Retired voices are not searched because DestroyVoice does not read pSample.
        auto inUse = [this](const CSoundSource* pSample) {
            auto reads = [pSample](const VoiceTable& table) {
                return std::any_of(table.begin(), table.end(), [pSample](const auto& v) { return v.second.pSample == pSample; });
            };
            if (reads(m_voices))
                return true;
            for (const auto& [sceneKey, scene] : m_listeners)
                for (const auto& [slotKey, slot] : scene.slots)
                    if (reads(slot.voices))
                        return true;
            return false;
        };
        for (auto it = m_samples.begin(); it != m_samples.end();)
            it = it->second->IsSceneOnly() && !inUse(it->second.get()) ? m_samples.erase(it) : std::next(it);
    }
    return m_nPurgeState.load();
}

// --- device -------------------------------------------------------------------------

void SoundEngine::CreateDevice()
{
    ResetEffectKinds();
    // Held in a local until Initialize succeeds, so a failed device leaves m_pFactory null, which
    // the other methods test for.
    auto* pFactory = new EAX40_DS3DFactory();
    if (!pFactory->Initialize()) {
        Logger::Instance().Log(Logger::Warning, kSoundLogSource, __LINE__, "No sound device: the game runs silent");
        pFactory->Shutdown();
        pFactory->Release();
        return;
    }
    m_pFactory = pFactory;
    m_applied.nEnvironment = -1;
    m_applied.lRoom = 0;
    m_pEffectSlot = m_pFactory->GetEffectSlot(0);
    if (m_pEffectSlot) {
        m_savedReverb = EAXREVERBPROPERTIES();
        m_pEffectSlot->GetEnvironmentFlag(m_bSavedEnvironmentFlag);
        m_pEffectSlot->GetReverbAll(m_savedReverb);
        m_pEffectSlot->LoadReverb();
        m_pEffectSlot->SetEnvironmentFlag(true);
        using Kind = audio::EffectKind;
        for (Kind kind : {Kind::PitchShifter, Kind::VocalMorpher, Kind::Flanger, Kind::Equalizer, Kind::Echo,
                          Kind::Distortion, Kind::AutoWah, Kind::AgcCompressor, Kind::Reverb, Kind::RingModulator,
                          Kind::Chorus})
            m_pEffectSlot->Defaults(kind);
        m_pEffectSlot->SetVolume(-10000); // no reverb until an environment is chosen
    }
    m_pContext = m_pFactory->GetContext();
    if (m_pContext) {
        m_applied.vcFront = float3{0, 0, 1};
        m_applied.vcUp = float3{0, 1, 0};
        m_pContext->SetDopplerFactor(0.1f);
        m_pContext->SetPosition(m_applied.vcPosition.x, m_applied.vcPosition.y, m_applied.vcPosition.z);
        m_pContext->SetOrientation(0, 0, 1, 0, 1, 0);
    }
    m_bHasDevice.store(m_pEffectSlot != nullptr && m_pContext != nullptr);
    // With sound switched off the device still exists and HasDevice can answer true, but Tick
    // returns early and the master volume is at -100 dB.
    if (SoundDisabledByStart()) {
        m_bDeviceReady.store(false);
        m_pFactory->SetMasterVolume(-10000);
    } else {
        m_bDeviceReady.store(true);
    }
    m_nEmulatedDriver = 0; // the mixer is never an emulation
    Logger::Instance().Log(Logger::Notice, kSoundLogSource, __LINE__, "Sound device created");
}

// Undoes CreateDevice, and also works when no device was made, since the device pointers are
// tested. The voices of the default table, the listener slots and the retired list must be
// destroyed before ReleaseIdleSources, because DestroyVoice moves their sources into the idle
// pool.
void SoundEngine::ReleaseDevice()
{
    {
        SpinLockGuard free(m_freeLock);
        std::vector<ISceneSound*> sounds;
        sounds.swap(m_freeSounds);
        for (ISceneSound* pSound : sounds)
            pSound->ReleaseSound();
    }
    {
        SpinLockGuard queue(m_queueLock);
        SpinLockGuard voices(m_voiceLock);
        for (auto& [handle, voice] : m_voices)
            DestroyVoice(voice);
        m_voices.clear();
        for (auto& [sceneKey, scene] : m_listeners)
            for (auto& [slotKey, slot] : scene.slots)
                for (auto& [handle, voice] : slot.voices)
                    DestroyVoice(voice);
        for (VOICE& voice : m_retiredVoices)
            DestroyVoice(voice);
        m_retiredVoices.clear();
        ReleaseIdleSources(); // they hold buffers of the device that goes
        m_spareVoices.clear();
        // Waiting commands are deleted without being applied. DeleteMessage still settles the
        // starts, so no owner is left counting a voice that will not come.
        for (MESSAGE* pMessage : m_queue)
            DeleteMessage(pMessage);
        m_queue.clear();
        m_pFadeEffect.reset();
        m_listeners.clear();
    }
    m_bDeviceReady.store(false);
    m_bHasDevice.store(false);
    if (m_pEffectSlot) {
        m_pEffectSlot->SetReverbAll(m_savedReverb);
        m_pEffectSlot->SetVolume(-10000);
        m_pEffectSlot->SetEnvironmentFlag(false);
    }
    m_pEffectSlot = nullptr;
    m_pContext = nullptr;
    if (m_pFactory) {
        m_pFactory->Shutdown();
        m_pFactory->Release();
        m_pFactory = nullptr;
    }
}

// Every command class the builders make.
template MESSAGE_3DSOUND* SoundEngine::NewMessage<MESSAGE_3DSOUND>(int32_t);
// The template's body is in this source file, so a command class used from elsewhere needs its own
// instantiation here or the program does not link.
template MESSAGE_LISTENER* SoundEngine::NewMessage<MESSAGE_LISTENER>(int32_t);
template MESSAGE_VOLUME* SoundEngine::NewMessage<MESSAGE_VOLUME>(int32_t);
template MESSAGE_DOPPLER* SoundEngine::NewMessage<MESSAGE_DOPPLER>(int32_t);
