#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/SCALED_ANI.h"

#include <cstdint>

class CWeaponAmmoClip;
class CWeaponBarrel;
class CWeaponObject;

// One trigger of a weapon: a group of barrels that fire together or one
// after another, fed by the weapon's clips. Fire control writes a request
// into it; its update turns the request into a pulled trigger, barrel shots
// at their own rate, a released trigger and the wait for ammunition.
class CWeaponDevice : public EdaxStruct {
public:
    enum State : uint32_t {
        kIdle = 0,
        kPulling = 1,
        kReleasing = 2,
        kFiring = 3,
        kWaitingForAmmo = 4,
        kOutOfAmmo = 5,
    };
    static constexpr int32_t kContinuous = 1000000;
    static constexpr float kNoEvent = 1000000.0f;

    // One barrel's place in the firing sequence.
    struct BarrelOrder : EdaxStruct {
        float fNextFireTime = 0.0f;
    };

    explicit CWeaponDevice(CWeaponObject* pWeapon);
    ~CWeaponDevice() override;

    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void Transfer(EdaxArchive& ar) override;
    // The description; barrels numbered, one firing order each, state idle.
    void LoadXml(XmlDocument& doc) override;
    // Every barrel binds its clip; the device needs parking when one of them does.
    void Bind();
    // Appends a barrel of the device (its number follows the others).
    void AddBarrel(CWeaponBarrel* pBarrel);
    // A barrel's clip joins the device's list (twice for two barrels).
    void AddClip(CWeaponAmmoClip* pClip) { m_clips.Add(pClip); }

    void StartFire();
    void FireOnce();
    void RequestShots(int32_t n);
    void StopFire();
    bool IsManned() const;
    bool IsReady() const;
    bool HasAmmo() const;
    float3 GetFireDirection() const;
    float GetFireInterval() const;
    float GetMuzzleSpeed() const;
    void DetachBarrelEffects();
    void ReBindBarrels();
    CWeaponBarrel* GetBarrel(uint32_t n) const { return n < m_barrels.GetSize() ? m_barrels[n] : nullptr; }
    uint32_t GetBarrelCount() const noexcept { return m_barrels.GetSize(); }
    void Update(float fNow);

    // The state steps, public for the weapon's own use.
    void PullTrigger(float t);
    void ReleaseTrigger(float t);
    void BeginFiring(float t);
    void FireDueBarrels(float t);
    void OnOutOfAmmo();
    void BeginReloadWait();

    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }
    const ARRAY<CWeaponAmmoClip*>& GetClips() const noexcept { return m_clips; }
    uint32_t GetState() const noexcept { return state; }
    void SetState(uint32_t dwState) noexcept { state = dwState; }
    float GetEventTime() const noexcept { return m_fEventTime; }
    float GetReleaseStart() const noexcept { return m_fReleaseStart; }
    int32_t GetRequest() const noexcept { return m_nRequest; }
    void SetRequest(int32_t n) noexcept { m_nRequest = n; }
    int32_t GetIndex() const noexcept { return m_nIndex; }
    void SetIndex(int32_t n) noexcept { m_nIndex = n; }
    bool NeedsParking() const noexcept { return m_bNeedsParking; }
    float GetNextFireTime(uint32_t n) const;

    StringA name;
    float barrel_sync_delay = 0.0f;
    SCALED_ANI pull_trigger_ani;
    SCALED_ANI rest_trigger_ani;
    uint32_t state = kIdle;
    bool firing = false;

private:
    void ResetBarrels();
    void UpdateBarrels(float t);

    CWeaponObject* m_pWeapon;
    ARRAY<CWeaponBarrel*> m_barrels;
    LIST<BarrelOrder> m_orders;
    ARRAY<CWeaponAmmoClip*> m_clips;
    bool m_bNeedsParking = false;
    float m_fEventTime = 0.0f;
    float m_fReleaseStart = 0.0f;
    int32_t m_nIndex = 0;
    int32_t m_nRequest = 0;
};
