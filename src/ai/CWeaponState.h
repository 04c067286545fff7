#pragma once
#include "ai/AttackType.h"
#include "core/Saveable.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <vector>

class CAbstractInteractiveObject;
class CWeaponObject;

namespace NAI {

class CWeaponState;

enum FireStatus : int32_t { Ready = 0, Firing = 1, NotReady = 2, Error = 3 };
enum FireError : int32_t { ErrorNone = 0, NoAmmo = 1, NoWeapon = 2, WeaponUnusable = 3 };

// One proposed target of a weapon state: an object with an aim offset in
// its frame, or a world point when the object is null; the best score wins.
struct SFireCandidate {
    CAbstractInteractiveObject* pTarget = nullptr;
    float3 vOffset{0.0f, 0.0f, 0.0f};
    float fScore = 0.0f;
};

// The fire solutions a weapon state asks for: the attack control answers
// them. Without one a state aims at its target's own point, leads a torpedo
// at the target's position and counts a weapon aimed once it is locked.
class IAimSolver {
public:
    virtual void ComputeAimPoint(CWeaponState& state, CAbstractInteractiveObject*& pAimObject, float3& vOffset) = 0;
    virtual float3 ComputeTorpedoLead(CWeaponState& state, CAbstractInteractiveObject* pTarget) = 0;
    virtual bool IsAimed(CWeaponState& state, float fTolerance) = 0;

protected:
    ~IAimSolver() = default;
};

// What the AI wants of one weapon (its target, when to fire and how long)
// turned into calls of the weapon's fire control by a small fire-status
// machine that the attack control steps. The weapon and target are held
// weakly: a released one leaves the state without it. Never touches the
// weapon the player holds.
class CWeaponState : public SaveLoadSystem::Saveable {
public:
    static constexpr float kGunKeepAimedTolerance = 0.2617994f;
    static constexpr float kFlakBurstTime = 1.0f;
    static constexpr float kMaxStartDelay = 2.0f;

    CWeaponState(CWeaponObject* pWeapon, AttackType eType);

    void SetOwner(CAbstractInteractiveObject* pOwner);
    void SetAimSolver(IAimSolver* pSolver) noexcept { m_pAimSolver = pSolver; }
    // Clears the target and the order; with the flag the weapon stops too.
    void Reset(bool bStop);
    void ClearTarget() { Reset(false); }
    void AddCandidate(const SFireCandidate& candidate) { m_dCandidates.push_back(candidate); }
    void TakeBestCandidate();
    // True when a shot or burst was started this step.
    bool Update(float fStep);
    int32_t GetAmmo() const;
    bool IsUsable() const;
    bool IsReadyToFire() const;

    bool TransferState(SaveLoadSystem::State* pState) override;
    void PrepareSave();
    bool ResolveAfterLoad();

    CWeaponObject* GetWeapon() const;
    CAbstractInteractiveObject* GetOwner() const;
    CAbstractInteractiveObject* GetTarget() const;
    CAbstractInteractiveObject* GetSubTarget() const;
    void SetSubTarget(CAbstractInteractiveObject* pObject);
    AttackType GetAttackType() const noexcept { return m_eAttackType; }
    FireStatus GetFireStatus() const noexcept { return m_eFireStatus; }
    FireError GetFireError() const noexcept { return m_eFireError; }
    float GetFireTime() const noexcept { return m_fFireTime; }
    float GetStartDelay() const noexcept { return m_fStartDelay; }
    float GetShotInterval() const noexcept { return m_fShotInterval; }
    float GetFiringDuration() const noexcept { return m_fFiringDuration; }
    bool IsStartFirePending() const noexcept { return m_bStartFire; }
    bool HasTargetChanged() const noexcept { return m_bTargetChanged; }
    const float3& GetTargetPos() const noexcept { return m_vTargetPos; }
    float GetAimSpread() const noexcept { return m_fAimSpread; }
    void SetAimSpread(float f) noexcept { m_fAimSpread = f; }
    float GetTorpedoMiss() const noexcept { return m_fTorpedingAdvanceTargetPosMissDist; }
    void SetTorpedoMiss(float f) noexcept { m_fTorpedingAdvanceTargetPosMissDist = f; }
    int32_t GetMaxAmmoCount() const noexcept { return m_iMaxAmmoCount; }
    void SetMaxAmmoCount(int32_t n) noexcept { m_iMaxAmmoCount = n; }
    // Bursts of light and flak guns: the shots one order asks for.
    int32_t BurstShots() const;

private:
    bool IsPlayersWeapon() const;
    bool IsBurstGun() const { return m_eAttackType == AttackLightGun || m_eAttackType == AttackFlakGun; }
    void StepReady();
    bool StepFiring(float fStep);
    bool StartOrder(float fStep);
    void StepNotReady();
    void StepError();
    bool IsAimed(float fTolerance);

    ObjectPtr m_pOwner;
    AttackType m_eAttackType;
    ObjectPtr m_pTarget;
    // The order named a target object: once it is released the state
    // drops the order.
    bool m_bTargetHeld = false;
    uint32_t m_dwTargetID = 0;
    float3 m_vTargetPos{0.0f, 0.0f, 0.0f};
    ObjectPtr m_pWeapon;
    uint32_t m_dwWeaponID = 0;
    float m_fFireTime = 0.0f;
    FireStatus m_eFireStatus = Ready;
    bool m_bStartFire = false;
    FireError m_eFireError = ErrorNone;
    bool m_bEndFire = false;
    int32_t m_iMaxAmmoCount = 1;
    float m_fWeaponEffectiveDistanceFactor = 1.0f;
    bool m_bAutoAttacking = false;
    float m_fTorpedingAdvanceTargetPosMissDist = 0.0f;
    std::vector<SFireCandidate> m_dCandidates;
    float m_fStartDelay = 0.0f;
    ObjectPtr m_pSubTarget;
    bool m_bTargetChanged = false;
    float m_fAimSpread = 0.25f;
    float m_fShotInterval = 1.0f;
    float m_fFiringDuration = 1.0f;
    IAimSolver* m_pAimSolver = nullptr;
};

} // namespace NAI
