#pragma once
#include "weapons/NetShotRecord.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/SCALED_ANI.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <memory>

class C3DSound;
class C3DSoundFire;
class C3DSoundFireLooped;
class CAbstractInteractiveObject;
class CParticleEmitter;
class CPointLight;
struct ParticleDesc;
class CWeaponAmmoClip;
class CWeaponDevice;
class CWeaponObject;

// One muzzle of a weapon device: a gun barrel, a torpedo tube, a rocket
// rail, a thrower or a bomb rack. It is fed by one clip of the weapon and
// carries a shot through its states (shot animation, shell acceleration,
// fired, jammed, unjamming) at its own rate of fire.
class CWeaponBarrel : public EdaxStruct {
public:
    static constexpr float kTorpedoLaunchSpeed = 60.0f;
    static constexpr float kEndlessRun = 1000000.0f;
    static constexpr float kRocketStep = 34.0f;
    static constexpr uint32_t kLastClass = 5;
    static constexpr float kMinFiringRate = 0.1f;
    static constexpr float kFallbackInterval = 0.1f;
    static constexpr uint32_t kShellSamples = 6;

    enum State : uint32_t { kIdle = 0, kShotAnimation = 1, kAccelerating = 2, kFired = 3, kJammed = 4, kUnjamming = 5 };

    explicit CWeaponBarrel(CWeaponDevice* pDevice);
    ~CWeaponBarrel() override;

    void Transfer(EdaxArchive& ar) override;
    // The description; the state always starts idle.
    void LoadXml(XmlDocument& doc) override;
    // Finds its clip among the weapon's (name without case, the earliest),
    // enters it in the device's list and copies its ammunition's figures.
    virtual void BindClip();
    // The per-frame step at the time given.
    virtual void Update(float fNow);
    // The device's shot at a time: a refused shot leaves the barrel idle.
    virtual void TryFire(float fTime);
    // The server granted a client's launcher shot: it starts now.
    void FireGranted(float fTime);
    // A gun's shot fired on another peer: the round, the effects and the
    // shell at the position and velocity it left with there.
    void FireRemote(float fTime, const float3& vcPosition, const float3& vcVelocity, bool bRemote,
                    float fSpeedFactor);
    // A jammed barrel plays its recovery and is idle after it.
    virtual void StartRecovery(float fTime);
    // The muzzle effects leave the mesh (before it changes or goes).
    virtual void DetachEffects();
    // Effects at their locators on the current mesh, the locators' nodes found.
    virtual void ResolveLocators();
    // The forward axis of the muzzle frame in world space.
    virtual float3 GetMuzzleForward() const;

    // ---- the shot ----
    // The owner object that carries the weapon; null when a link is missing.
    CAbstractInteractiveObject* GetShooter() const;
    bool HasAmmo() const;
    bool IsReady() const;
    // The n-th shot animation of a clip's n-th shot (the last one after).
    int32_t GetShotAnimIndex(int32_t n) const;
    void StartShot(float fTime);
    // The shell starts to accelerate: state 2 until the shell leaves.
    void ComputeRecoilAngles(float fTime);
    // The shell leaves: one round, the recoil, and the projectile of its class.
    void Fire(float fTime);
    // The muzzle in game coordinates: the tip locator on the current mesh, or the mesh.
    float4x3 GetMuzzleMatrix() const;
    float3 GetAimDirection() const;
    float3 GetShotDirection() const;
    float3 GetLaunchVelocity() const;
    float3 GetRecoilOffset() const;
    // The muzzle effects of a shot (a time below 0 is now): the fire sound
    // (a torpedo's plays as it starts to slide), fire, smoke and flash light.
    void StartFireEffects(float fTime);
    // The flash effect's one spawn at its own place.
    void EmitFlash(float fTime);
    void PlayIssuedFireAnimation(float fTime);
    // What the shot sounds like: the underwater sound, the normal sample, or
    // for the player the first-person sample, loop and shell cases.
    void PlayFireSound();
    // The horizontal velocity of a bomb released at a point to fall on the target.
    float3 ComputeBombVelocity(const CAbstractInteractiveObject& target, const float3& vcRelease) const;
    // How far a rocket fired now flies; 0 for any other weapon.
    float GetRocketRange() const;
    bool HasShellCurve() const;

    CWeaponDevice* GetDevice() const noexcept { return m_pDevice; }
    CWeaponObject* GetWeapon() const;
    CWeaponAmmoClip* GetClip() const noexcept { return m_pClip; }
    void SetClip(CWeaponAmmoClip* pClip) noexcept { m_pClip = pClip; }
    uint32_t GetState() const noexcept { return state; }
    bool IsNetGranted() const noexcept { return m_bNetGranted; }
    uint16_t GetShotCounter() const noexcept { return m_wShotCounter; }
    // The key of the shot under way: the device, the barrel and the bits of
    // the shot's start time, which the server's announcement carries, so
    // that the server's projectile and a client's copy of it match.
    const NetShotRecord& GetShotKey() const noexcept { return m_shotKey; }
    void SetState(uint32_t dwState) noexcept { state = dwState; }
    bool IsIdle() const noexcept { return state == kIdle; }
    bool IsJammed() const noexcept { return state == kJammed; }
    float GetFiringRate() const noexcept { return firing_rate; }
    // Seconds between shots; the fallback interval below the least rate.
    float GetShotInterval() const;
    float GetMuzzleSpeed() const noexcept { return ammo_speed; }
    float GetMissfire() const noexcept { return missfire; }
    void SetMissfire(float f) noexcept { missfire = f; }
    int32_t GetIndex() const noexcept { return m_nIndex; }
    void SetIndex(int32_t n) noexcept { m_nIndex = n; }
    const StringA& GetClipName() const noexcept { return ammo_clip; }
    const StringA& GetTipLocator() const noexcept { return tip_locator; }
    float GetNextShotTime() const noexcept { return m_fNextShotTime; }
    float GetAmmoMass() const noexcept { return m_fMass; }
    float GetAmmoExplosion() const noexcept { return m_fExplosion; }
    uint32_t GetAmmoClass() const noexcept { return m_dwClass; }
    float GetTravelLength() const noexcept { return m_fTravelLength; }
    C3DSoundFire* GetFireSound() const noexcept { return m_pFireSound.get(); }
    C3DSoundFireLooped* GetLoopedFireSound() const noexcept { return m_pLoopedSound.get(); }
    C3DSound* GetUnderwaterSound() const noexcept { return m_pUnderwaterSound.get(); }
    CParticleEmitter* GetFireEmitter() const;
    CParticleEmitter* GetSmokeEmitter() const;
    CParticleEmitter* GetFlashEmitter() const;
    CPointLight* GetFlashLight() const;
    const float3& GetShellDirection() const noexcept { return m_vcStoredShotDirection; }
    uint32_t GetVelocitySampleCount() const noexcept { return m_velocitySamples.GetSize(); }
    // The muzzle angles of a tip frame: (pitch side, 0, roll side).
    static float3 MuzzleAngles(const float4x3& m);

    StringA name;
    StringA fire_emitter;
    StringA fire_locator;
    StringA smoke_emitter;
    StringA smoke_locator;
    StringA tip_locator;
    ARRAY<StringA> shell_acceleration_ani;
    float shell_acceleration_time = 0.0f;
    ARRAY<SCALED_ANI> prefire_ani;
    SCALED_ANI issued_fire_ani;
    SCALED_ANI unjam_ani;
    float firing_rate = 0.0f;
    StringA ammo_clip;
    float ammo_speed = 0.0f;
    float missfire = 0.0f;
    float temp_missfire_deviation = 0.0f;
    float flash_duration = 0.0f;
    float4 flash_color{1.0f, 0.863f, 0.392f, 3.0f};
    StringA flash_emitter;
    float flash_range_near = 0.0f;
    float flash_range_far = 0.0f;
    uint32_t state = kIdle;
    float torpedo_engine_delay = 0.0f;

protected:
    // The projectile of the ammunition's class, the recoil and the signals.
    void Launch(float fTime, const float4x3& mMuzzle, CAbstractInteractiveObject& shooter);
    void FillTorpedoCourse(struct ProjectileLaunch& launch, CAbstractInteractiveObject& shooter) const;
    void ApplyRecoil(CAbstractInteractiveObject& shooter, const float3& vcAt, const float3& v, float fMass) const;
    // The emitters and the flash light of the description, and their end.
    void CreateEffects();
    void ReleaseEffects();
    void ShapeFlash(ParticleDesc& layer) const;
    // The light of the last shot fades to dark over the flash's duration.
    void UpdateFlash(float fNow);
    // The shell-acceleration animations: indices on the first mesh, the
    // travel of the tip along the first one, and the shell's direction.
    void BindShellAnimations();
    // One step of the accelerating shell; true once it is at its end.
    bool StepShell(float fNow);
    // The tip locator on the current mesh at a pose of a shell animation.
    float4x3 GetTipAtPose(int32_t nAnimation, float fPosition) const;
    void RecordMuzzle(const float4x3& mTip);

    CWeaponDevice* m_pDevice;
    CWeaponAmmoClip* m_pClip = nullptr;
    std::unique_ptr<C3DSoundFire> m_pFireSound;
    std::unique_ptr<C3DSound> m_pUnderwaterSound;
    std::unique_ptr<C3DSoundFireLooped> m_pLoopedSound;
    ObjectPtr m_pFireEmitter;
    ObjectPtr m_pSmokeEmitter;
    ObjectPtr m_pFlashEmitter;
    ObjectPtr m_pFlashLight;
    float m_fFlashEnd = -1.0f;
    int32_t m_nSmokeNode = -1;
    int32_t m_nFireNode = -1;
    float m_fMass = 0.0f;
    float m_fExplosion = 0.0f;
    uint32_t m_dwClass = 0;
    float m_fLastUpdateTime = -1.0f;
    ARRAY<float3> m_velocitySamples;
    ARRAY<float3> m_angleSamples;
    float3 m_vcStoredShotDirection{0.0f, 0.0f, 1.0f};
    ARRAY<int32_t> m_shellAnims;
    float m_fTravelLength = 0.0f;
    float3 m_vcRecordedPosition{};
    float3 m_vcRecordedAngles{};
    uint16_t m_wShotCounter = 0;
    bool m_bNetGranted = false;
    NetShotRecord m_shotKey;
    bool m_bStandInSaid = false;
    float m_fLastShotTime = 0.0f;
    float m_fNextShotTime = 0.0f;
    int32_t m_nTipNode = -1;
    int32_t m_nIndex = 0;
};
