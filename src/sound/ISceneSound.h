#pragma once
#include "core/StringA.h"
#include "sound/SoundPlayParams.h"

#include <atomic>
#include <cstdint>

// How the sound engine sees a scene sound (the scene-sound library's
// C3DSound implements it). The engine keeps such a sound as a voice's owner
// and in its free-standing list; a sound that is destroyed tells the engine
// first (SoundEngine::ForgetOwner), so no voice reads it afterwards.
class ISceneSound {
public:
    // Flag bits the engine reads.
    static constexpr uint32_t kVoiceCategory = 0x80;
    static constexpr uint32_t kMusicCategory = 0x400;
    static constexpr uint32_t kRealTimeClock = 0x10000;
    static constexpr uint32_t kThirdCategory = 0x20000;

    virtual uint32_t GetSoundFlags() const = 0;
    // Owned by another object: a purge leaves it alone.
    virtual bool IsPersistentSound() const = 0;
    // The per-frame update of a free-standing sound (identity parent);
    // false when the sound is dead.
    virtual bool UpdateFree() = 0;
    virtual void SendParameters() = 0;
    // As Stop with a value below 0: at once.
    virtual void StopNow() = 0;
    // Release: a persistent sound is stopped and detached, another destroyed.
    virtual void ReleaseSound() = 0;
    // Destroys it whatever its holder (the engine's music at shut-down).
    virtual void DestroySound() = 0;
    virtual void MarkParametersDirty() = 0;
    // From now on the sound runs on the time since program start.
    virtual void UseProgramClock() = 0;
    // Whether it keeps the scene's clock (neither real-time clock kind).
    virtual bool RunsOnGameClock() const = 0;

    // What a new listener slot needs to start the same voice.
    virtual const StringA& GetSampleName() const = 0;
    virtual float GetClockNow() const = 0;
    virtual float GetStartTime() const = 0;
    virtual float GetPitch() const = 0;
    virtual float GetPlayLength() const = 0;
    virtual const SoundPlayParams& GetSentParameters() const = 0;
    // Seconds into its voice's sample; -1 without a playing voice.
    virtual double GetPlayPosition() const = 0;

    // Starts of this sound the sound thread has not yet taken or refused, and
    // its voices still playing. A one-shot over on the game clock lives until
    // this is 0, so a start a busy sound thread takes late is still heard,
    // and the sound is never destroyed or reused while the thread reads it.
    int32_t VoicesInFlight() const { return m_nVoicesInFlight.load(std::memory_order_acquire); }

protected:
    ~ISceneSound() = default;

private:
    // Counted by the engine only: up as a start is queued, down (on the sound
    // thread, as its last touch of the sound) as the start is refused or
    // dropped or its voice ends. An atomic: the main thread polls it each
    // frame without a lock.
    friend class SoundEngine;
    std::atomic<int32_t> m_nVoicesInFlight{0};
};

// What the scene-sound library lends to the libraries between it and the
// engine: objects below it hold scene sounds made here, and the engine asks
// it to mark the current scene's sounds as changed. Registered at start-up;
// until then no scene sound can be made and marking does nothing.
class SceneSoundServices {
public:
    virtual ~SceneSoundServices() = default;
    // A new scene sound, not persistent; released through ReleaseSound.
    virtual ISceneSound* CreateSceneSound(bool bGlobalVoice) = 0;
    // Marks the sounds of the current scene root as needing their parameters
    // sent: all of them, or all but the voice-category ones on the game clock.
    virtual void MarkSoundsChanged(bool bAll) = 0;
    // The sound track of a video: a global, head-relative streaming sound
    // under the current scene root, playing looped from now; null when none
    // can be made.
    virtual ISceneSound* CreateVideoSound(const StringA& sName) = 0;
};

void SetSceneSoundServices(SceneSoundServices* pServices);
SceneSoundServices* GetSceneSoundServices();
