#pragma once
#include "core/Array.h"
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "sound/ISceneSound.h"
#include "sound/SoundPlayParams.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

// A sound placed in the scene. It keeps its own time: when it started, how
// long it plays and when it stops; from that it decides each frame whether
// a voice should exist for it. A voice exists only while the listener is in
// reach; coming back into reach starts a new voice where the sound would be
// by now. Attached sounds tick and send on the main thread, free-standing
// ones (SoundEngine::AddFreeSound) on the sound thread.
class C3DSound : public CAbstract3DObject, public ISceneSound {
public:
    static const char TYPEID[];

    enum Flags : uint32_t {
        ReleaseWhenFinished = 0x1,
        FinishOutOfReach = 0x2,
        HeadRelative = 0x4,
        NotUnderWater = 0x8,
        NotAboveWater = 0x10,
        Streaming = 0x40,
        VoiceCategory = 0x80,
        Flat = 0x100,
        NoVelocity = 0x200,
        MusicCategory = 0x400,
        Killed = 0x800,
        TestMediumAndReach = 0x1000,
        DistanceDelay = 0x4000,
        RandomPitch = 0x8000,
        RealTimeClock = 0x10000,
        ThirdCategory = 0x20000,
        AlwaysFromStart = 0x40000,
    };

    static constexpr float kSpeedOfSound = 340.0f;
    static constexpr float kDefaultFarExtra = 1500.0f;
    static constexpr float kReachMargin = 10.0f;
    static constexpr int32_t kSilence = -10000;

    // A running change of the volume or the pitch; owned by its sound.
    class EFFECT {
    public:
        virtual ~EFFECT() = default;
        // False once the effect has ended.
        virtual bool Apply(C3DSound& sound, float fTime) = 0;
    };

    class FADE_EFFECT final : public EFFECT {
    public:
        enum Flags : uint32_t {
            Volume = 0x1,
            Pitch = 0x2,
            PlayOnce = 0x4,
            PlayLooped = 0x8,
            StopAtEnd = 0x10,
            EndOnStartValue = 0x20,
            FinishAtEnd = 0x40,
        };
        FADE_EFFECT(uint32_t dwFlags, float fStartTime, float fStartValue, float fEndTime, float fEndValue);
        bool Apply(C3DSound& sound, float fTime) override;

        float m_fStartTime, m_fStartValue, m_fEndTime, m_fEndValue;
        uint32_t m_dwFlags;
    };

    // Persistent, with a voice per listener slot.
    C3DSound();
    // With the choice of the default voice table.
    explicit C3DSound(bool bGlobalVoice);
    ~C3DSound() override;

    // A new heap sound that its holder releases (not persistent).
    static C3DSound* CreateSound(bool bGlobalVoice);
    // As CreateSound, for the engine's one-shots: a finished one the engine
    // kept, as a new one would be, when there is one. Its release gives it
    // back to the engine instead of destroying it.
    static C3DSound* CreateOneShot(bool bGlobalVoice);

    // ---- the object ----
    // Persistent: stopped, children released, detached, effects cleared.
    // Otherwise destroyed.
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // The tick; false when the sound is dead. Not ready counts as alive.
    bool Update(const float4x3& mParentWorld) override;
    // The scene's per-frame pass: the voice parameters are sent here.
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    // ---- playing ----
    // A start below 0 means now; before the clock runs, its first reading.
    virtual void Play(bool bLooped, float fStart = -1.0f);
    virtual bool IsReady() const;
    // A stop below 0 means at once.
    void Stop(float fStop = -1.0f);
    // Started, or waiting for the clock to run to start.
    bool IsPlaying() const noexcept { return m_fStartTime >= 0.0f || m_bStartPending; }
    // The sample's length divided by the pitch; 0 when not ready.
    float GetDuration() const;
    void SendParameters() override;
    float GetClock() const;
    // Plays this sound's sample as an effect sound of a kind at a point.
    bool PlayEffect(const float3& vcPoint, uint32_t dwExtraFlags, CAbstract3DObject* pAttach, int nKind);
    void Assign(const C3DSound& other);

    // ---- effects ----
    void AddFadeEffect(uint32_t dwFlags, float fStartTime, float fStartValue, float fEndTime, float fEndValue);
    // To silence over 2 s, then stopped and finished.
    void FadeOut();
    // From silence to the current volume over the length.
    void FadeIn(float fLength, bool bLooped);
    // To the volume over 4 s.
    void SetVolumeFaded(int32_t lVolume);
    void ClearEffects();
    uint32_t GetEffectCount() const noexcept { return m_effects.GetSize(); }
    const EFFECT* GetEffect(uint32_t dwIndex) const noexcept
    {
        return dwIndex < m_effects.GetSize() ? m_effects[dwIndex] : nullptr;
    }

    // ---- fields ----
    void SetSampleName(const StringA& sName) { m_sSampleName = sName; }
    int32_t GetVolume() const noexcept { return m_lVolume; }
    void SetVolume(int32_t lVolume) noexcept { m_lVolume = lVolume; }
    float GetNearDistance() const noexcept { return m_fNearDistance; }
    void SetNearDistance(float f) noexcept { m_fNearDistance = f; }
    float GetFarDistance() const noexcept { return m_fFarDistance; }
    void SetFarDistance(float f) noexcept { m_fFarDistance = f; }
    void SetPitch(float f) noexcept { m_fPitch = f; }
    float GetRolloff() const noexcept { return m_fRolloff; }
    void SetRolloff(float f) noexcept { m_fRolloff = f; }
    uint32_t GetFlags() const noexcept { return m_dwFlags; }
    void SetFlags(uint32_t dwFlags) noexcept { m_dwFlags = dwFlags; }
    void AddFlags(uint32_t dwFlags) noexcept { m_dwFlags |= dwFlags; }
    void ClearFlags(uint32_t dwFlags) noexcept { m_dwFlags &= ~dwFlags; }
    const float3& GetWorldPosition() const noexcept { return m_vcWorldPosition; }
    void SetWorldPosition(const float3& v) noexcept { m_vcWorldPosition = v; }
    int32_t GetStereoType() const noexcept { return m_nStereoType; }
    void SetStereoType(int32_t n) noexcept { m_nStereoType = n; }
    bool IsPersistent() const noexcept { return m_bPersistent; }
    void SetPersistent(bool b) noexcept { m_bPersistent = b; }
    float GetStopTime() const noexcept { return m_fStopTime; }
    void SetStartTime(float f) noexcept { m_fStartTime = f; }
    void SetPlayLength(float f) noexcept { m_fPlayLength = f; }
    float GetStartOffset() const noexcept { return m_fStartOffset; }
    void SetStartOffset(float f) noexcept { m_fStartOffset = f; }
    bool IsGlobalVoice() const noexcept { return m_bGlobalVoice; }
    int32_t GetVoiceHandle() const noexcept { return m_nVoice; }
    int32_t GetClockMode() const noexcept { return m_nClockMode; }
    void SetClockMode(int32_t n) noexcept { m_nClockMode = n; }
    float GetLastTickTime() const noexcept { return m_fLastTickTime; }
    float3 GetAverageVelocity() const { return m_velocity.GetAverage(); }

    // ---- the engine's view ----
    uint32_t GetSoundFlags() const override { return m_dwFlags; }
    bool IsPersistentSound() const override { return m_bPersistent; }
    bool UpdateFree() override { return Update(float4x3::Identity()); }
    void StopNow() override { Stop(-1.0f); }
    void ReleaseSound() override { Release(); }
    void DestroySound() override { delete this; }
    void MarkParametersDirty() override { m_nParametersDirty = 1; }
    void UseProgramClock() override { m_nClockMode = 2; }
    bool RunsOnGameClock() const override;
    const StringA& GetSampleName() const override { return m_sSampleName; }
    float GetClockNow() const override { return GetClock(); }
    float GetStartTime() const override { return m_fStartTime; }
    // 0 or less (or not a number) counts as 1.0 everywhere.
    float GetPitch() const override;
    float GetPlayLength() const override { return m_fPlayLength; }
    const SoundPlayParams& GetSentParameters() const override { return m_sent; }
    double GetPlayPosition() const override;

protected:
    // The tick after the object part's update; bStarting skips the effects.
    bool Tick(bool bStarting);
    // Copies the object name into the sample name and loads the sample.
    void OnLoaded();

    StringA m_sSampleName;
    int32_t m_lVolume = 0;
    float m_fNearDistance = 1.0f;
    float m_fFarDistance = 0.0f;
    float m_fPitch = 1.0f;
    float m_fRolloff = 0.0f;
    uint32_t m_dwFlags = 0;
    float3 m_vcWorldPosition{};
    int32_t m_nStereoType = 0;
    int32_t m_nParametersDirty = 0;
    bool m_bPersistent = true;
    float m_fLastTickTime = -1.0f;
    uint32_t m_dwLastSentFlags = 0;
    float m_fStartTime = -1.0f;
    float m_fStopTime = -1.0f;
    float m_fPlayLength = 0.0f;
    float m_fStartOffset = 0.0f;
    bool m_bGlobalVoice = false;
    SoundPlayParams m_sent;
    int32_t m_nVoice = -1;
    MovingAverage3 m_velocity;
    ARRAY<EFFECT*> m_effects;
    int32_t m_nClockMode = 0;
    // Played out on its clock and released once the sound thread is done with it.
    bool m_bFinished = false;
    // Asked to play before its clock ran: it starts m_fPendingDelay after the first reading.
    bool m_bStartPending = false;
    float m_fPendingDelay = 0.0f;

private:
    float EffectiveFar() const;
    void StartVoice(float fNow, float fFar);
    void UpdateSentVoice(float fNow, bool bHeadRelativeChanged);
    void StopVoice();
    void ApplyEffects(float fNow);
    // Stopped, children released, detached, effects cleared.
    void LeaveScene();
    // Every field back to a new non-persistent sound's; the buffers stay.
    // A new field gets its reset here too.
    void ResetForReuse(bool bGlobalVoice);
    // Leaves the scene and its holders as a destroyed sound would, then
    // waits with the engine for the next one-shot; false without an engine
    // or while the sound thread still reads it.
    bool GiveBackToEngine();

    bool m_bOneShot = false;
};
