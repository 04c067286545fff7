#pragma once
#include "ai/AttackType.h"
#include "ai/CAttackControl.h"
#include "core/List.h"
#include "core/Vector.h"
#include "world/CArmedInteractiveObject.h"
#include "world/ObjectPtr.h"
#include "world/WorldObjectRegistry.h"

#include <sigc++/connection.h>

#include <array>
#include <memory>
#include <vector>

class CGameObject;
class CInteractiveObjectComponent;
struct ProjectileHitReport;

namespace NAI {
class CFilter;
} // namespace NAI

// A fortified shore position: meshes, buildings, flags and guns read from
// its description, and a target filter with an attack control that choose
// among the nearby ships and aircraft every few seconds and fire its guns.
// Split by concern: this file pair holds the record, loading, centre and
// bounds; CBaseTargeting.cpp the choice of targets and the orders;
// CBaseHits.cpp the routing of hits to the parts.
class CBase : public CArmedInteractiveObject {
public:
    static constexpr const char* kClassName = "island_base";
    static constexpr const char* kLogSource = "AMBIENT/Base";
    static constexpr int32_t kCollisionGroup = 25;
    static constexpr int32_t kObjectTypeIslandBase = 25;
    static constexpr float kRetargetSeconds = 3.0f;
    static constexpr float kSearchMargin = 5000.0f;
    static constexpr float kFixedSearchMargin = 20000.0f;
    static constexpr uint32_t kMaxCandidates = 50;
    static constexpr float kOrderDistance = 50000.0f;
    static constexpr float kMinHitReach = 200.0f;
    // Hit kinds of the body's physics actor.
    static constexpr uint32_t kBulletHitKind = 1;
    static constexpr uint32_t kContactHitKind = 8;

    enum Behavior : int32_t {
        BehaviorNone = 0,
        BehaviorSleep = 1,
        BehaviorAttackEnemy = 2,
        BehaviorAttackTarget = 3,
        BehaviorDefendNaval = 4,
        BehaviorReturnAttack = 5,
    };

    // One decor particle effect on the decor mesh.
    struct ParticleEffect : EdaxStruct {
        StringA emitter;
        StringA locator;
        void Transfer(EdaxArchive& ar) override;
    };

    // A chosen target: its priority and the attack type to use on it.
    struct Candidate {
        CAbstractInteractiveObject* pTarget = nullptr;
        sigc::connection released;
        float fPriority = 0.0f;
        NAI::AttackType eAttackType = NAI::AttackNone;
        bool bEnabled = true;
    };

    // Attack type by naval kind, near and far.
    struct AttackTypeTable {
        std::array<NAI::AttackType, 8> near{NAI::AttackLightGun, NAI::AttackTorpedo,  NAI::AttackHeavyGun,
                                            NAI::AttackHeavyGun, NAI::AttackLightGun, NAI::AttackTorpedo,
                                            NAI::AttackTorpedo,  NAI::AttackFlakGun};
        std::array<NAI::AttackType, 8> far{NAI::AttackHeavyGun, NAI::AttackTorpedo,  NAI::AttackHeavyGun,
                                           NAI::AttackHeavyGun, NAI::AttackLightGun, NAI::AttackHeavyGun,
                                           NAI::AttackTorpedo,  NAI::AttackFlakGun};
    };

    // The islands' "island_base".
    static void RegisterKind();

    CBase();
    ~CBase() override;
    CBase(const CBase&) = delete;
    CBase& operator=(const CBase&) = delete;

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    float3 GetPosition() const override;
    AABB GetPhysicsBounds() const override;
    float GetBoundingRadius() const override;
    float GetBaseRadius() const override;
    float GetMaxPhysicalSpeed() const override { return 0.0f; }
    CAbstract3DObject* GetComponentHost(int32_t nHostIndex) override;
    float GetDamageProc() const override;
    void SetLookDistance(float fDistance) override;
    void SetNightLookDistance(float fDistance, int32_t nIndex) override;
    void OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint, const float3& vcDirection,
                            float fValue) override;
    void OnComponentEvent(CAbstractInteractiveObject* pOther, const float3& vcPoint, const float3& vcDirection,
                          const float3& vcNormal) override;
    using CArmedInteractiveObject::OnComponentEvent;
    // Standing on an island, the base's centre is fixed at once.
    void OnAttached(CAbstract3DObject* pParent) override;
    // Fixes the centre in game space: the parts' locators, later the weapons.
    void FixCentreFromLocators();

    // Detection distances for one object type.
    void SetLookDistanceFor(float fDistance, int32_t nObjectType);
    void OnWeaponEvent(const std::array<float, 8>& params, int32_t nObjectType);
    void SetAIWeaponAccuracyFactor(int32_t eAttackType, float fFactor, int32_t nObjectType);
    void SetBattleBehavior(int32_t eBehavior) noexcept { m_eBehavior = eBehavior; }
    int32_t GetBattleBehavior() const noexcept { return m_eBehavior; }
    // Stops every weapon of every row.
    void StopAttack();
    // The ship the scripts ordered the base to attack, and the vessel it defends.
    void SetScriptTarget(CAbstractInteractiveObject* pTarget) { m_scriptTarget.Reset(pTarget); }
    void SetDefendedNaval(CAbstractInteractiveObject* pNaval) { m_defendedNaval.Reset(pNaval); }

    // The live part whose locator box a hit segment enters nearest the hit
    // point (a coin may pick a later one); null when none.
    CInteractiveObjectComponent* FindHitComponent(const float3& vcPoint, const float3& vcDirection, float fSize,
                                                  float3& vcEntry);
    // Chooses targets now and hands the orders to the attack control.
    void ChooseTargets();
    // The orders of the last choice: target, attack type, mode.
    struct Order {
        CAbstractInteractiveObject* pTarget;
        NAI::AttackType eAttackType;
        int32_t nMode;
    };
    const std::vector<Order>& GetOrders() const noexcept { return m_orders; }
    const std::vector<Candidate>& GetCandidates() const noexcept { return m_candidates; }
    float GetRetargetTimer() const noexcept { return m_fRetargetTimer; }
    const float3& GetCentre() const noexcept { return m_vcCentre; }
    bool IsCentreFixed() const noexcept { return m_bCentreFixed; }
    bool AreWeaponsSettled() const noexcept { return m_bWeaponsSettled; }
    CGameObject* GetMainMesh() const noexcept { return m_pMainMesh; }
    CGameObject* GetDecorMesh() const noexcept { return m_pDecorMesh; }
    CGameObject* GetLocationsMesh() const noexcept { return m_pLocationsMesh; }
    NAI::CAttackControl* GetAttackControl() const noexcept { return m_pAttackControl.get(); }
    NAI::CFilter* GetFilter() const noexcept { return m_pFilter.get(); }
    AttackTypeTable& AttackTypes() noexcept { return m_attackTypes; }
    // The attack type against a target at a distance.
    NAI::AttackType AttackTypeFor(const CAbstractInteractiveObject& target, float fDistance) const;

private:
    CGameObject* MakeMesh(const StringA& sFile);
    void StartDecorParticles();
    void OnPhysicsHit(const ProjectileHitReport& report);
    float3 CentreFromLocators(bool bWorld);
    void SettleWeapons();
    // The base's frame in game space, which the fixed centre is measured in.
    float4x3 GameSpaceFrame() const;
    // Carries a fixed centre along when the island under the base moves.
    void FollowFrame();
    void ClearCandidates();
    void GatherCandidates();
    void GatherShips(const float3& vcMin, const float3& vcMax, int32_t nSide);
    void GatherAircraft(const float3& vcMin, const float3& vcMax, int32_t nSide);
    void ApplyCandidates();
    void OnCandidateReleased();
    bool AllowsAirTargets() const;
    // The node of a part's locator on its host mesh, when it is an "ln_" node.
    bool FindLocatorNode(const CInteractiveObjectComponent& component, CGameObject*& pHost, int& nNode);

    std::unique_ptr<NAI::CFilter> m_pFilter;
    std::unique_ptr<NAI::CAttackControl> m_pAttackControl;
    AttackTypeTable m_attackTypes;
    int32_t m_eBehavior = BehaviorAttackEnemy;
    std::vector<Candidate> m_candidates;
    std::vector<Order> m_orders;
    NAI::SBattleBehaviorParams m_orderParams;
    WorldObjectRegistry::ObjectArray m_found;
    float m_fRetargetTimer = 0.0f;
    float3 m_vcCentre{};
    float4x3 m_mxCentreFrame = float4x3::Identity();
    float3 m_vcPrevWeaponCentre{};
    float m_fBaseRadius = 0.0f;
    bool m_bCentreFixed = false;
    bool m_bWeaponsSettled = false;
    mutable int32_t m_nActiveComponents = -1;
    CGameObject* m_pMainMesh = nullptr;
    CGameObject* m_pDecorMesh = nullptr;
    CGameObject* m_pLocationsMesh = nullptr;
    StringA m_sMainMesh;
    StringA m_sDecorMesh;
    StringA m_sLocationsMesh;
    LIST<ParticleEffect> m_decorParticles;
    ObjectPtr m_scriptTarget;
    ObjectPtr m_defendedNaval;
    sigc::connection m_hitConnection;
};
