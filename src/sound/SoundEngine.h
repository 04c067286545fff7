#pragma once
#include "core/RecursiveSpinLock.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "sound/EAX40_DS3DEffectSlot.h"
#include "sound/SoundMessages.h"
#include "sound/SoundPlayParams.h"
#include "sound/WAVEFORMATEX.h"

#include "platform/os/AutoResetEvent.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class C3DSound;
class CAbstract3DObject;
class CBgMusic;
class CSoundSource;
class CSpeechSound;
class EAX40_DS3DContext;
class EAX40_DS3DFactory;
class EAX40_DS3DSource;
class EngineFadeEffect;
class ISceneSound;

// One playing buffer.
struct VOICE {
    enum Flags : uint32_t { Looped = 0x1, Streaming = 0x2, CursorInFirstHalf = 0x4 };

    EAX40_DS3DSource* pSource = nullptr; // owned
    int32_t nRate = 0;
    uint32_t dwFlags = 0;
    uint32_t dwChunk = 0;             // next chunk of decoded data to load
    CSoundSource* pSample = nullptr;  // the cache's
    ISceneSound* pOwner = nullptr;
    bool bOwnerGone = false;          // the owner was destroyed while the voice played
};

using VoiceTable = std::map<int32_t, VOICE>;

struct LISTENER_SLOT {
    LISTENER_PARAMS params;
    VoiceTable voices;
};

struct SCENE_LISTENER {
    std::map<int64_t, LISTENER_SLOT> slots;
    int64_t currentSlot = 0;
};

// The one sound object of the process: sample cache, voices, listener,
// volumes and the command queue that its own thread drains every 80 ms.
// Game code runs its entry points on the main thread; only the sound thread
// touches the device.
class SoundEngine {
public:
    static constexpr uint32_t kChunkBytes = 0x20000;
    static constexpr uint32_t kRingBytes = 2 * kChunkBytes;
    static constexpr size_t kQueueCap = 1000;
    static constexpr uint32_t kStepMilliseconds = 80;
    static constexpr uint32_t kStopWaitMilliseconds = 10000;
    static constexpr int32_t kNoMillibels = std::numeric_limits<int32_t>::min();
    // The 2D pitch override while none is set.
    static constexpr float kNoPitch = std::numeric_limits<float>::min();
    // Sources of ended voices and table entries kept for the next voices.
    static constexpr size_t kIdleSourceCap = 48;
    // What a warmed pool holds (see RequestWarmSources): static buffers of
    // kWarmBytes, room for any shipped one-shot, and streaming rings.
    static constexpr uint32_t kWarmBytes = 0x20000;
    static constexpr size_t kWarmStatic3D = 24;
    static constexpr size_t kWarmStaticFlat = 4;
    static constexpr size_t kWarmRing3D = 4;
    static constexpr size_t kWarmRingFlat = 2;
    static constexpr size_t kSpareVoiceCap = 64;
    // Recycled commands kept per kind, and how many of the frequent kinds are
    // made in advance with room for a sample's name.
    static constexpr size_t kSpareMessageCap = 256;
    static constexpr size_t kPrefilledMessages = 64;
    static constexpr uint32_t kPrefilledNameRoom = 96;

    // Publishes the engine and makes its thread, which waits to be resumed.
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Null before construction and after the stop sequence.
    static SoundEngine* Instance();
    // Whether the sound system runs (set after the thread exists, cleared
    // when stopping begins).
    static bool IsRunning();

    // --- thread and queue ---------------------------------------------------
    void ResumeThread();
    // Stops the thread (waiting up to 10 s; one that will not end is logged
    // and left behind) and frees the samples and tables.
    void StopThread();
    // Appends a command; past the cap only stops get in. The queue owns it.
    void Post(MESSAGE* pMessage);
    void Tick();
    void DrainQueue();
    // Asks the sound thread to fill its pool of idle sources before play
    // needs them, so that a new peak of voices in the game takes kept
    // buffers instead of allocating.
    void RequestWarmSources() { m_bWarmRequested.store(true); }
    // Drops the finished scene's voices and sounds (on the thread, or here
    // when it does not answer within 3 s); the free sounds left.
    int RequestPurge();
    // Whether the game client exists and has not begun its destruction:
    // free-standing sounds live only then.
    void SetClientAlive(bool bAlive) { m_bClientAlive.store(bAlive); }

    // --- voices -----------------------------------------------------------------
    int32_t StartVoice(const StringA& sName, float fStart, bool bLooped, const SoundPlayParams& params, bool bPost,
                       ISceneSound* pOwner);
    void UpdateVoice(int32_t nHandle, const SoundPlayParams& params, bool bPost);
    void StopVoice(int32_t& nHandle, bool bPost);
    void DropOwnerCommands(ISceneSound* pOwner);
    // Called by a scene sound that is destroyed: its commands go (as
    // DropOwnerCommands), and no voice or command reads it afterwards.
    void ForgetOwner(ISceneSound* pOwner);
    // Seconds into the voice's sample; -1 when there is no such playing voice.
    double GetVoicePosition(int32_t nHandle, bool bDefaultTable);
    void AddFreeSound(ISceneSound* pSound);

    // Releases the previous video sound and starts the named track as the
    // new one (through the scene-sound library); null when it cannot.
    ISceneSound* PlayVideoSound(const StringA& sName);
    void ReleaseVideoSound();
    ISceneSound* GetVideoSound() const { return m_pVideoSound; }

    // --- one-shot sounds and music ----------------------------------------------------
    // These entry points make scene sounds, so the scene-sound library
    // (soundscene) defines them; only code above it calls them.
    static constexpr int kEffectKinds = 6;
    // A file of the game data played once, flat, on the program's clock.
    void PlaySound2D(const StringA& sName);
    // One of the 13 interface clicks by its number (0 ClickDown .. 12);
    // other numbers play nothing.
    void PlayInterfaceSound(int nSample);
    // A one-shot at the object (or the current scene root) plus the
    // parameters' position, started after the delay; null when the name is
    // empty or the medium or reach test refuses it.
    C3DSound* PlaySound3D(CAbstract3DObject* pObject, const SoundPlayParams& params, const StringA& sName,
                          uint32_t dwFlags, float fDelay);
    // As PlaySound3D, thinned out by the kind's limits; false when the limits
    // or PlaySound3D refused.
    bool PlayEffectSound(CAbstract3DObject* pObject, const SoundPlayParams& params, const StringA& sName,
                         uint32_t dwFlags, int nKind);
    // Why the last PlayEffectSound answered false.
    enum class EffectRefusal { None, Limit, Refused };
    EffectRefusal GetLastEffectRefusal() const { return m_lastEffectRefusal; }
    void PlayMusic(const StringA& sName, bool bLooped, float fStartPosition);
    CBgMusic* CreateMusic(const StringA& sName);
    CSpeechSound* CreateSpeechSound();
    void StopMusic();
    bool IsMusicPlaying(const StringA& sName);
    // Music is audible and, with a name, it is another file (case ignored).
    bool IsOtherMusicPlaying(const StringA& sName);
    void SetMusicVolume(int32_t lMillibels);
    void DuckMusic();
    void SetMusicPitch(float fPitch);
    size_t GetEffectSoundCount(int nKind);
    // Finished one-shots (PlaySound3D's) that the sound thread is done with
    // wait here for the next ones, so that a one-shot in play allocates
    // nothing once enough have finished; the rest are destroyed, and these at
    // shut-down.
    static constexpr size_t kSpareOneShotCap = 32;
    // A kept one-shot, or null.
    ISceneSound* TakeSpareOneShot();
    // False when enough are kept or the engine is stopping: the caller
    // destroys the sound then.
    bool KeepSpareOneShot(ISceneSound* pSound);
    size_t SpareOneShotCount();

    // Held by the sound thread while it ticks the free-standing sounds; the
    // main thread takes it to change one of them (the music).
    RecursiveSpinLock& GetFreeSoundLock() { return m_freeLock; }
    // Defined here: the engine's side of music and effect sounds.
    ISceneSound* GetMusic() const { return m_pMusic; }
    ISceneSound* GetPreviousMusic() const { return m_pPreviousMusic; }
    bool IsMusicDucked() const { return m_bMusicDucked; }
    // A destroyed music lets go of the engine's pointers to it.
    void ForgetMusic(const ISceneSound* pSound);
    // The effect kinds' last-play times back to 0 (device start, mission switch).
    void ResetEffectKinds();

    // --- samples ------------------------------------------------------------------
    // Never null: a name that cannot be loaded gives "/Default.wav" (not
    // cached under that name), and that failing, silence.
    CSoundSource* GetSample(const StringA& sName);
    void Preload(const StringA& sName);
    double GetSampleDuration(const StringA& sName);
    // Ammunition types are loaded by the caller first (they preload theirs).
    void PreloadCommonSounds();

    // --- volumes --------------------------------------------------------------------
    void SetMasterVolume(int nLevel);
    void SetMusicVolumeLevel(int nLevel);
    void SetVoiceVolume(int nLevel);
    void SetEffectsVolume(int nLevel);
    void SetPauseFactor(float fFactor);
    void Set2DVoicesVolume(int nLevel);
    void Set2DVoicesPitch(float fPitch);
    void Set3DVoicesVolume(int nLevel, int64_t sceneKey = MESSAGE::kDefaultKey);
    void Set3DVoicesPitch(float fPitch, int64_t sceneKey = MESSAGE::kDefaultKey);
    void SetSpeechPitch(float fPitch, int64_t sceneKey = MESSAGE::kDefaultKey);
    void SetMasterMillibels(int32_t lMillibels);
    void SetDopplerFactor(float fFactor);
    void EnableSound(bool bOn);
    // Output silent until SetMasterVolume: the master level 0, volumes changed.
    void Silence();
    // Takes the effect, deleting the one installed before; the main thread
    // applies it at each listener update, on the frame's real-time clock.
    void InstallFadeEffect(EngineFadeEffect* pEffect);
    bool HasFadeEffect();
    // The overrides that Set2DVoicesVolume and Set2DVoicesPitch leave for
    // new 2D sounds: kNoMillibels and kNoPitch until they are set.
    int32_t Get2DVolumeOverride() const noexcept { return m_l2DVolume; }
    float Get2DPitchOverride() const noexcept { return m_f2DPitch; }

    float GetMasterVolume() const { return m_fMasterVolume.load(); }
    float GetMusicVolume() const { return m_fMusicVolume.load(); }
    float GetVoiceVolume() const { return m_fVoiceVolume.load(); }
    float GetEffectsVolume() const { return m_fEffectsVolume.load(); }
    float GetPauseFactor() const { return m_fPauseFactor.load(); }
    // The effects volume as a fade leaves it (0..1).
    void SetEffectsVolumeRaw(float fVolume);
    bool IsDeviceReady() const { return m_bDeviceReady.load(); }
    // A device with its listener and effect slot exists.
    bool HasDevice() const { return m_bHasDevice.load(); }

    // --- listener and environment -------------------------------------------------
    void UpdateListener(const LISTENER_PARAMS& params);
    void SetListenerRolloff(float fFactor);
    int AddEnvironmentPreset(const EAXREVERBPROPERTIES& preset);
    int64_t AddSceneListener(int64_t sceneKey);
    // kDefaultKey as the scene names the current one.
    int64_t RegisterListenerSlot(int64_t sceneKey);
    void RemoveListenerSlot(int64_t sceneKey, int64_t slotKey);
    // Asks the scene-sound library to mark the current scene's sounds.
    void MarkSoundsChanged(bool bAll);

    // --- conversions -------------------------------------------------------------
    static int32_t LevelToMillibels(int nLevel);
    static int32_t VolumeToMillibels(int32_t lMillibels, float fFactor);
    // Seconds since the program started (the clock of interface sounds and fades).
    static float ProgramSeconds();
    // A point of the current slot seen from another slot.
    float3 ReExpress(int64_t sceneKey, int64_t slotKey, const float3& vcPoint) const;

    // --- for tests ---------------------------------------------------------------
    // Marks the device ready without one (the queue can then be filled).
    void SetDeviceReadyForTest(bool bReady) { m_bDeviceReady.store(bReady); }
    // Makes and releases the device on the calling thread, for a thread that
    // was never resumed (tests and benchmarks step it themselves).
    void CreateDeviceForTest() { CreateDevice(); }
    void ReleaseDeviceForTest() { ReleaseDevice(); }
    size_t QueueSize();
    // Each queued command in order, under the queue lock.
    void VisitQueue(const std::function<void(const MESSAGE&)>& visit);
    size_t VoiceCount();
    // Stopped sources of ended voices waiting for a voice of their size and kind.
    size_t IdleSourceCount();
    size_t FreeSoundCount();
    // A copy of the free-standing list, in order.
    std::vector<ISceneSound*> GetFreeSounds();
    int GetPurgeState() const { return m_nPurgeState.load(); }
    const LISTENER_PARAMS& GetAppliedListener() const { return m_applied; }

private:
    template <class T>
    T* NewMessage(int32_t nKind);
    // A start still owned here was refused or dropped: its owner hears of it.
    void Recycle(MESSAGE* pMessage);
    // As Recycle, for a command that is destroyed (the engine stops).
    static void DeleteMessage(MESSAGE* pMessage);
    // One start or voice of the owner fewer in flight; the pointer is cleared
    // (the owner may go the moment it sees none left).
    static void SettleOwner(ISceneSound*& pOwner);
    void PrefillMessages();
    // Posts the listener's fields, merged into a listener command still
    // waiting in the queue when there is one.
    void PostListener(const LISTENER_PARAMS& params);
    void Broadcast(MESSAGE_3DSOUND* pMessage);
    void PostToListenerVoices(int64_t sceneKey, const SoundPlayParams& params);
    void PostToDefaultVoices(const SoundPlayParams& params, bool bCategoryFromOwner);

    void ThreadMain();
    void CreateDevice();
    void ReleaseDevice();
    void Purge();
    // Releases the free-standing sounds that are not persistent.
    void ReleaseSceneFreeSounds();
    int ApplyQueuedStops();
    void Apply(MESSAGE* pMessage);
    void ApplyStart(MESSAGE_3DSOUND& message);
    void ApplyUpdate(MESSAGE_3DSOUND& message);
    void ApplyStop(MESSAGE_3DSOUND& message);
    void ApplyListenerMessage(MESSAGE_LISTENER& message);
    void ApplyListener(const LISTENER_PARAMS& params);
    VoiceTable* AddressedTable(const MESSAGE& message);
    // False when the voice has ended and was removed.
    bool UpdateVoiceBuffer(VOICE& voice);
    // Keeps the voice's source for a later voice (or releases it when enough are kept).
    void DestroyVoice(VOICE& voice);
    // An idle source of the format, size and kind, else a new one (null when the device refuses).
    EAX40_DS3DSource* TakeSource(const WAVEFORMATEX& format, uint32_t dwBytes, bool b3D);
    void ReleaseIdleSources();
    // Fills the idle pool to its warm sizes once a device is there.
    void WarmIdleSources();
    void WarmIdleSourcesOf(uint32_t dwBytes, bool b3D, size_t nWanted);
    // Table entries go to and come from the spare nodes: a voice's start and end allocate nothing.
    void AddVoice(VoiceTable& table, int32_t handle, const VOICE& voice);
    VoiceTable::iterator EraseVoice(VoiceTable& table, VoiceTable::iterator it);
    float VolumeFactor(uint32_t dwOwnerFlags) const;
    float VolumeFactorOfMask(int32_t nMask) const;
    LISTENER_SLOT* FindSlot(int64_t sceneKey, int64_t slotKey);
    const LISTENER_SLOT* FindSlot(int64_t sceneKey, int64_t slotKey) const;
    LISTENER_SLOT* CurrentSlot();
    void SetCategoryVolume(std::atomic<float>& volume, int nLevel, bool bMaster);

    // Volumes.
    std::atomic<float> m_fMasterVolume{1.0f}, m_fMusicVolume{1.0f}, m_fVoiceVolume{1.0f}, m_fEffectsVolume{1.0f};
    std::atomic<float> m_fPauseFactor{1.0f};
    std::atomic<bool> m_bListenerVolumesChanged{false}, m_bFreeVolumesChanged{false}, m_bMasterChanged{false};
    std::atomic<int32_t> m_lMasterMillibels{0};
    std::atomic<bool> m_bDeviceReady{false};
    std::atomic<bool> m_bHasDevice{false};
    std::atomic<bool> m_bWarmRequested{false};
    int32_t m_nEmulatedDriver = 0;
    int32_t m_l2DVolume = kNoMillibels;
    float m_f2DPitch = kNoPitch;
    std::unique_ptr<EngineFadeEffect> m_pFadeEffect;

    // Thread and queue.
    RecursiveSpinLock m_queueLock;
    RecursiveSpinLock m_voiceLock;
    RecursiveSpinLock m_cacheLock;
    RecursiveSpinLock m_freeLock;
    std::vector<MESSAGE*> m_queue;
    std::vector<MESSAGE*> m_draining;
    std::vector<MESSAGE*> m_spare[6];
    std::thread m_thread;
    os::AutoResetEvent m_stopEvent;
    os::AutoResetEvent m_resumeEvent;
    std::atomic<bool> m_bResumed{false};
    std::atomic<bool> m_bStopRequested{false};
    os::AutoResetEvent m_doneEvent;
    std::atomic<int> m_nPurgeState{0};
    std::atomic<bool> m_bVoicePurgePending{false};
    std::atomic<bool> m_bClientAlive{false};
    std::vector<ISceneSound*> m_freeSounds;
    std::vector<VOICE> m_retiredVoices; // of removed listener slots, destroyed by the thread
    std::vector<EAX40_DS3DSource*> m_idleSources; // owned, stopped
    std::vector<VoiceTable::node_type> m_spareVoices;

    // Device.
    EAX40_DS3DFactory* m_pFactory = nullptr;
    EAX40_DS3DContext* m_pContext = nullptr;
    EAX40_DS3DEffectSlot* m_pEffectSlot = nullptr;
    EAXREVERBPROPERTIES m_savedReverb;
    bool m_bSavedEnvironmentFlag = false;
    LISTENER_PARAMS m_applied;
    std::vector<EAXREVERBPROPERTIES> m_presets;

    // Samples and voices.
    std::map<std::string, std::unique_ptr<CSoundSource>, std::less<>> m_samples;
    std::unique_ptr<CSoundSource> m_pSilence;
    VoiceTable m_voices;
    std::map<int64_t, SCENE_LISTENER> m_listeners;
    int64_t m_currentScene = 0;
    std::atomic<int32_t> m_nHandleCounter{0};
    SoundPlayParams m_defaultParams;
    ISceneSound* m_pVideoSound = nullptr;

    // Music and effect sounds (the entry points above).
    ISceneSound* m_pMusic = nullptr;
    ISceneSound* m_pPreviousMusic = nullptr;
    std::vector<ISceneSound*> m_ownedMusic; // made by PlayMusic, destroyed at the latest at shut-down
    bool m_bMusicDucked = false;
    int32_t m_lMusicVolume = kNoMillibels;
    float m_fMusicPitch = std::numeric_limits<float>::min();
    std::mutex m_effectLock;
    std::vector<C3DSound*> m_effectSounds[kEffectKinds]; // newest first
    float m_fEffectLastPlay[kEffectKinds] = {};
    EffectRefusal m_lastEffectRefusal = EffectRefusal::None;
    std::mutex m_spareOneShotLock;
    std::vector<ISceneSound*> m_spareOneShots; // owned, finished
    void DestroyMusic();
    void DestroySpareOneShots();
};
