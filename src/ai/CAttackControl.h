#pragma once
#include "ai/CWeaponState.h"
#include "core/Saveable.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CAbstractInteractiveObject;
class CWeaponObject;

namespace NAI {

class CFilter;

// One ranked target of an engagement.
struct STargetInfo {
    ObjectPtr pTarget;
    uint32_t m_dwAttackTargetID = 0;
    AttackType m_eAttackType = AttackNone;
    // 0 and 1 ordinary, 2 ordered, 3 ordered with its attack type only.
    int32_t m_eAttackPriority = 1;
    float fScore = 0.0f;
    bool bVisible = true;

    CAbstractInteractiveObject* Get() const { return static_cast<CAbstractInteractiveObject*>(pTarget.Get()); }
};

// The battle order an owner's AI gives its attack control.
struct SBattleBehaviorParams {
    AttackType m_eAttackType = AttackNone;
    std::vector<STargetInfo> targets;
    float m_fAttackDistance = 50000.0f;
    float3 m_vAttackPosition{0.0f, 0.0f, 0.0f};
};

// The gunnery officer of a computer-controlled vessel or shore base: every
// weapon of its owner in seven rows by attack type, each driven by a weapon
// state; when its owner's AI gives a battle order it ranks the enemies the
// owner's filter reports and decides which weapon fires at which target.
// Split by concern: this file pair holds the table, the per-frame step, the
// alarm and the settings; CAttackControlEngage.cpp the engagement and the
// weapon assignment; CAttackControlAim.cpp the fire solutions (the aim point
// with its hit-or-miss scatter, the torpedo lead point, the aiming tests);
// CAttackControlSave.cpp the saved state.
class CAttackControl : public SaveLoadSystem::Saveable, public IAimSolver {
public:
    static constexpr int32_t kRows = 7;
    static constexpr int32_t kNoShotLimit = 1000000000;
    static constexpr uint32_t kMaxVessels = 40;
    static constexpr uint32_t kMaxAirPlanes = 20;
    static constexpr uint32_t kMaxBases = 20;
    static constexpr uint32_t kLineOfFireVessels = 10;
    static constexpr int32_t kKindCruiserLine = 1;
    static constexpr int32_t kKindTrawler = 8;
    static constexpr int32_t kKindSkerrow = 10;
    enum Behavior : int32_t { BehaviorNone = 0, BehaviorAttack = 1 };
    // Object kinds the fire solutions tell apart.
    static constexpr int32_t kKindTorpedoBoat = 9;
    static constexpr int32_t kKindSubmarine = 14;
    // Beyond these shares of the distance a target's radius counts as large or wide.
    static constexpr float kLargeShare = 0.08f;
    static constexpr float kWideShare = 0.03f;
    // A projectile slower than this is taken at the fallback speed.
    static constexpr float kMinProjectileSpeed = 0.1f;
    static constexpr float kFallbackProjectileSpeed = 29.0f;
    static constexpr float kDefaultYawTolerance = 0.3490659f;

    explicit CAttackControl(CAbstractInteractiveObject* pOwner);
    ~CAttackControl() override;
    CAttackControl(const CAttackControl&) = delete;
    CAttackControl& operator=(const CAttackControl&) = delete;

    CAbstractInteractiveObject* GetOwner() const noexcept { return m_pOwner; }

    // ---- the table, the step and the settings ----
    void BuildWeaponTable();
    // Adds a weapon to a row as the table does (for owners whose weapons
    // hang elsewhere).
    CWeaponState* AddWeapon(CWeaponObject* pWeapon, AttackType eType);
    virtual void Update(float fStep);
    void SetBattleBehavior(int32_t eBehavior, const SBattleBehaviorParams* pParams);
    void ResetWeaponStates(int32_t eType, bool bStop);
    void SetRowEnabled(int32_t eType, bool bEnabled);
    // False while the row holds its fire; row 0 is cleared only when every
    // row holds.
    bool IsRowEnabled(int32_t eType) const { return eType >= 0 && eType < kRows && m_bRowEnabled[size_t(eType)]; }
    void Alarm();
    void Peace();
    bool IsAlarmed() const noexcept { return m_bAlarmed; }
    int32_t GetAmmoCount(int32_t eType) const;
    int32_t GetAmmoPercent(int32_t eType, uint32_t dwIndex) const;
    uint32_t GetWeaponCount(int32_t eType) const;
    CWeaponState* GetWeaponState(int32_t eType, uint32_t dwIndex) const;
    float GetAttackDistance(int32_t eType) const;
    float GetEffectiveDistance(const CWeaponState& state) const;
    float GetWeaponDistance(int32_t eType, bool bLargest) const;
    void SetWeaponEffectiveDistanceFactor(int32_t eType, float fFactor);
    void SetWeaponAccuracyFactor(int32_t eType, int32_t nObjectType, float fFactor);
    void ForceTorpedoLaunch();
    void AddExcludedTarget(CAbstractInteractiveObject* pObject);
    bool IsExcludedTarget(const CAbstractInteractiveObject* pObject) const;
    void ClearExcludedTargets() { m_dExcludedTargets.clear(); }
    bool IsFiringActive(int32_t eType) const;
    void RequestDepthCharge() { m_iNeedShotsCount[AttackBomb] = 1; }
    // The attack types an order named (7: all of them).
    void SetOrderedType(int32_t eType)
    {
        if (eType >= AttackNone && eType <= AttackAll)
            m_bOrderedType[eType] = true;
    }
    bool IsOrderedType(int32_t eType) const
    {
        return eType >= AttackNone && eType <= AttackAll && (m_bOrderedType[eType] || m_bOrderedType[AttackAll]);
    }
    // While above 0 the weapons lay their aim and the ship holds its course.
    void SetAimingDelay(float f) { m_fAimingDelay = f; }
    float GetAimingDelay() const { return m_fAimingDelay; }
    void SetTorpedoShots(int32_t n) { m_iNeedShotsCount[AttackTorpedo] = n; }
    int32_t GetTorpedoShots() const { return m_iNeedShotsCount[AttackTorpedo]; }
    int32_t GetNeedShots(int32_t eType) const;
    void SetAggressionLevel(int32_t n) { m_eAIAttackAgressionLevel = n; }
    void SetFilter(CFilter* pFilter) noexcept { m_pFilter = pFilter; }
    int32_t GetBattleBehavior() const noexcept { return m_eCurrBattleBehavior; }
    // The weapons were gathered into the table.
    bool IsWeaponTableBuilt() const noexcept { return m_bWeaponTableUpdated; }
    // False when one of the first friendly or neutral ships the filter lists
    // lies across the segment (its box grown by the vertical margin).
    bool IsLineOfFireClear(const float3& vFrom, const float3& vTo, float fMargin);
    const SBattleBehaviorParams& GetBattleParams() const noexcept { return m_tBattleBehaviorParams; }
    const std::vector<STargetInfo>& GetTargets() const noexcept { return m_dTargets; }

    // ---- the engagement (CAttackControlEngage.cpp) ----
    static int32_t GetAttackTypeSuitability(const CAbstractInteractiveObject* pObject, int32_t eType);
    static AttackType GetBestAttackType(const CAbstractInteractiveObject* pObject);
    static bool CanAttackObjectType(const CAbstractInteractiveObject* pObject, int32_t eType);
    // The kinds' part of that rule (a submerged target aside).
    static bool CanAttackKind(int32_t nKind, int32_t eType);
    // The table holds a weapon that may fire at aircraft.
    bool AllowsAirTargets() const;
    // The engage test: a weapon of the table that may fire at the target
    // reaches it from the position.
    bool CanEngage(const CAbstractInteractiveObject& target, const float3& vFrom) const;
    bool CanHit(const CWeaponState& state, const CAbstractInteractiveObject* pObject, bool bVisible) const;
    // Ranks the enemies the filter reports and assigns the weapons.
    void Engage();
    void AttackTargets(std::vector<STargetInfo>& targets);
    void CollectUsableWeapons(const STargetInfo& target, std::vector<CWeaponState*>& out) const;
    int32_t ChooseTarget(int32_t eRow, const CWeaponState& state, const std::vector<STargetInfo>& targets) const;
    // The share limit of the i-th of n ordered targets.
    static float ShareLimit(uint32_t i, uint32_t n);

    // ---- saved state (CAttackControlSave.cpp) ----
    bool TransferState(SaveLoadSystem::State* pState) override;
    bool PrepareSave();
    bool ResolveAfterLoad();

    // ---- fire solutions (CAttackControlAim.cpp) ----
    void ComputeAimPoint(CWeaponState& state, CAbstractInteractiveObject*& pAimObject, float3& vOffset) override;
    float3 ComputeTorpedoLead(CWeaponState& state, CAbstractInteractiveObject* pTarget) override;
    bool IsAimed(CWeaponState& state, float fTolerance) override;
    // The lead point of the table's first torpedo state; the origin without one.
    float3 GetTorpedoLeadPoint(CAbstractInteractiveObject* pTarget);
    // Whether a target of this radius at this distance counts as large or wide.
    static bool IsLargeTarget(float fRadius, float fDistance, int32_t nKind);
    static bool IsWideTarget(float fRadius, float fDistance);

private:
    void OnShot(int32_t eType);
    void DepthChargeStep();
    void GatherLineOfFireVessels();
    bool IsLineOfFireBlocked(const CAbstractInteractiveObject& target) const;
    uint32_t FiringAt(int32_t eType, const CAbstractInteractiveObject* pTarget) const;
    bool IsOwnerSubmerged() const;
    CAbstractInteractiveObject* NearestBaseWeapon(const CWeaponState& state, CAbstractInteractiveObject& base) const;
    // A visible member of the target vessel's crew drawn at random; null
    // when it shows none (or the draw gives none).
    CAbstractInteractiveObject* DrawCrewMember(const CAbstractInteractiveObject& target);
    bool IsTorpedoAimed(CWeaponState& state, CAbstractInteractiveObject& target);
    bool IsGunAimed(const CWeaponState& state, const CAbstractInteractiveObject& target, float fTolerance) const;
    float3 Scatter(CWeaponState& state, const CAbstractInteractiveObject& target, const CAbstractInteractiveObject& aim,
                   bool bHit, bool bLarge, bool bWide, float fDistance) const;

    CAbstractInteractiveObject* m_pOwner;
    CFilter* m_pFilter = nullptr;
    std::array<int32_t, kRows> m_iNeedShotsCount{kNoShotLimit, kNoShotLimit, kNoShotLimit, kNoShotLimit,
                                                 kNoShotLimit, 0,            0};
    int32_t m_eAIAttackAgressionLevel = 1;
    std::array<std::vector<std::unique_ptr<CWeaponState>>, kRows> m_dWeaponList;
    bool m_bWeaponTableUpdated = false;
    // An unarmed owner looks for weapons on every update: the list it
    // gathers them in keeps its room.
    std::vector<CWeaponObject*> m_gatheredWeapons;
    // The target crew's visible members, listed again for every aim.
    std::vector<CAbstractInteractiveObject*> m_crewMembers;
    int32_t m_eCurrBattleBehavior = BehaviorNone;
    SBattleBehaviorParams m_tBattleBehaviorParams;
    float m_fCriticalAmmoProc = 15.0f;
    std::vector<ObjectPtr> m_dExcludedTargets;
    std::vector<uint32_t> m_dwExcludedTargetsID;
    bool m_bAlarmed = false;
    std::array<float, kRows> m_fFiringActivityValue{};
    std::array<bool, kRows> m_bRowEnabled{true, true, true, true, true, true, true};
    std::array<bool, kRows> m_bRowUsed{};
    std::array<bool, kRows + 1> m_bOrderedType{};
    float m_fAimingDelay = 0.0f;
    // The ranked targets of the current engagement.
    std::vector<STargetInfo> m_dTargets;
    std::vector<sigc::connection> m_rangingConnections;
    // The vessels of this step's line-of-fire tests (valid within a step).
    std::array<const CAbstractInteractiveObject*, kLineOfFireVessels> m_lineOfFire{};
    uint32_t m_dwLineOfFireCount = 0;
};

} // namespace NAI
