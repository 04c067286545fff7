#pragma once
#include "config/ITriggerTarget.h"
#include "core/Array.h"
#include "core/FrameSignal.h"
#include "core/List.h"
#include "core/RunningAverage.h"
#include "physics/PhysOwner.h"
#include "world/CAbstract3DObject.h"
#include "world/CArmor.h"
#include "world/ObjectPtr.h"
#include "world/WorldObjectRegistry.h"

#include <sigc++/signal.h>

#include <cmath>
#include <memory>

class CPhysModel;
class IBulletHit;
class IExplosionHit;
class IWeaponHit;

// The base of every object that takes part in the fight: hit points with
// damage, repair and death, armour, a physics model, a kind and a side, how
// well each side sees it, focus, a level of detail per camera pass, look
// distances, search-light exposure and torpedo sectors. Every one registers
// in the list of all interactive objects while it exists.
class CAbstractInteractiveObject : public CAbstract3DObject, public ITriggerTarget, public IPhysOwner {
public:
    static constexpr int kSides = 3;

    explicit CAbstractInteractiveObject(int nCollisionGroup = 0);
    ~CAbstractInteractiveObject() override;

    // The focused and sub-focused objects of the player.
    static ObjectPtr& FocusHolder();
    static ObjectPtr& SubFocusHolder();

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    float GetDistanceToCamera(ICamera& camera) override;
    bool IsShown() const override;
    float3 GetPosition() const override { return CAbstract3DObject::GetPosition(); }
    float GetBoundingRadius() const override { return m_fBoundingRadius; }

    virtual void OnVisibilityChanged() {}
    virtual void OnLodChanged(uint32_t dwOld, uint32_t dwNew) { (void)dwOld; (void)dwNew; }
    virtual void UpdateLod(ICamera& camera);
    virtual float3 GetVelocity() const;
    virtual float GetVelocityLength() const { return std::sqrt(LengthSq(GetVelocity())); }
    virtual float3 GetAvgVelocity() const { return m_velocityHistory.GetAverage(); }
    virtual float3 GetDirection() const { return m_direction; }
    // How hard the object turns (vessels; 0 for the rest): particle effects
    // of an owner that turns shorten the particles of one side.
    virtual float GetTurnValue() const { return 0.0f; }
    virtual float3 PrecedPosition(float t) const { return GetPosition() + GetVelocity() * t; }
    virtual AABB GetPhysicsBounds() const { return m_vcPhysBounds; }
    virtual void UpdatePhysicsBounds();
    virtual void SetPosition(const float3& p);
    virtual void SetDirection(const float3& d);
    virtual void TakeDamage(float fAmount, const float3& vcPoint);
    virtual void OnDamageChanged();
    virtual void OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint);
    virtual void OnBulletHit(IBulletHit* pBullet, const float3& vcPoint);
    virtual void OnCollision(IWeaponHit* pOther, const float3& vcPoint);
    virtual void Repair(float fRate);
    // A share of the hit points lost at once (a fire's damage); components
    // override it.
    virtual void TakeDamageFraction(float fFraction) { (void)fFraction; }
    // A fire on the object changed; a vessel's component tells its vessel.
    virtual void MarkFireChanged() {}
    virtual void SetFocus(bool bOn);
    virtual bool CanGrabFocus() const { return true; }
    virtual void SetSubfocusedObject(CAbstractInteractiveObject* pObject);
    virtual float GetCameraTopConstraint() const { return m_cameraTopConstraint; }
    virtual float GetCameraBottomConstraint() const { return m_cameraBottomConstraint; }
    virtual float GetCameraDistance() const { return m_cameraDistance; }
    virtual float GetCameraYawRange() const { return 360.0f; }
    virtual CAbstract3DObject* GetCameraObject() const { return nullptr; }
    virtual StringA GetCameraLocator() const { return StringA(); }
    virtual void SetHighlight(float fValue) { m_fHighlight = fValue; }
    virtual void ResetHighlight() { m_fHighlight = 0.0f; }
    // The remaining share of hit points, 1 when intact (and without any).
    virtual float GetDamage() const;
    virtual float GetInitialHP() const { return m_fInitialHP; }
    virtual float GetHP() const { return m_fHP; }
    virtual void SetRelation(int32_t nRelation);
    virtual void SetLastAttacker(CAbstract3DObject* pObject);
    virtual int32_t GetSideVisibility(int32_t nSide) const;
    virtual void SetShowFlag(bool bShow) { m_bShow = bShow; }
    virtual void SetLookDistance(float fDistance) { m_fLookDistance = fDistance; }
    virtual void SetNightLookDistance(float fDistance, int32_t nIndex) { (void)fDistance; (void)nIndex; }
    virtual float GetLookDistance() const { return m_fLookDistance; }
    virtual bool IsVisibleToMySide(const CAbstractInteractiveObject* pOther) const;
    virtual bool IsObjectVisible(const CAbstractInteractiveObject* pOther) const;
    virtual void SetDead(bool bDead);
    virtual float GetWaterDisplacement() const { return 20.0f; }
    virtual bool IsSearchLighted(float fSeconds) const { return m_fAccumulatedLightingTime > fSeconds; }
    virtual bool IsSearchLighting() const { return m_bSearchLighting; }
    virtual bool IsRadioEnabled() const { return true; }
    virtual bool IsRadarEnabled() const { return true; }
    virtual bool CanCommunicate() const { return true; }
    virtual void WakeAI() {}
    virtual bool HasHostileTarget() const { return false; }
    virtual float GetMaxPhysicalSpeed() const;
    virtual float GetBaseRadius() const { return 0.0f; }
    virtual bool PrepareSave();
    virtual bool ResolveAfterLoad();
    // A vessel counts a hit it caused once in its mission statistics; false
    // for every other object.
    virtual bool CountHitInMissionStats() { return false; }
    // Aircraft leave the search for a visible enemy while their flag is set.
    virtual bool IsExcludedFromEnemySearch() const { return false; }
    // The island base an island belongs to, for the line-of-sight test.
    virtual const CAbstractInteractiveObject* GetIslandBase() const { return nullptr; }

    // Sides, lookers and sight.
    void SetAggressor(CAbstractInteractiveObject* pObject, bool bLooking);
    void RemoveAggressor(CAbstractInteractiveObject* pObject);
    void UpdateRelations();
    uint32_t GetLookerCount() const noexcept { return m_lookers.GetSize(); }
    CAbstractInteractiveObject* GetLooker(uint32_t i) const;
    bool CheckLineOfSight(const CAbstractInteractiveObject* pOther, uint32_t dwMask) const;
    bool CheckObjectVisibility(const CAbstractInteractiveObject* pOther, uint32_t dwMask) const
    {
        return IsObjectVisible(pOther) && CheckLineOfSight(pOther, dwMask);
    }
    bool HasLineOfSight(const float3& vcPoint, uint32_t dwMask) const;
    bool IsInCameraView(float fRadius) const;
    bool IsInTorpedoAngleRange(const float3& vcWorldDirection) const;
    void EnableSubFocusing(bool bEnable) noexcept { m_bSubFocusingEnabled = bEnable; }
    bool IsSubFocusingEnabled() const noexcept { return m_bSubFocusingEnabled; }
    bool IsInFocus() const noexcept { return m_bFocus; }
    CAbstract3DObject* GetSubfocusedObject() const noexcept { return m_pSubfocused.Get(); }

    int32_t GetRelation() const noexcept { return m_relation; }
    int32_t GetObjectType() const noexcept { return m_objectType; }
    void SetObjectType(int32_t nType) noexcept { m_objectType = nType; }
    bool IsDead() const noexcept { return m_bDead; }
    // The last attacker while it is still a living registered object.
    CAbstract3DObject* GetLastAttacker() const;
    void ResetLastAttacker() { m_pLastAttacker.Reset(); }
    void SetDamageLocked(bool bLocked) noexcept { m_bDamageLocked = bLocked; }
    bool IsDamageLocked() const noexcept { return m_bDamageLocked; }
    void SetBoundingRadius(float fRadius) noexcept { m_fBoundingRadius = fRadius; }
    float GetExplosionModifier() const noexcept { return m_fExplosionModifier; }
    CArmor GetArmor() const { return m_armor; }
    CArmor& Armor() noexcept { return m_armor; }
    int32_t GetCollisionGroup() const;
    CPhysModel* GetPhysModel() const noexcept { return m_physModel.get(); }
    bool IsPlayerControllable() const noexcept { return m_bPlayerControllable; }
    void SetPlayerControllable(bool b) noexcept { m_bPlayerControllable = b; }
    bool IsUpdatedThisFrame() const noexcept { return m_bUpdated; }
    void SetSearchLighted() noexcept { m_bLighted = true; }
    void UpdateSearchLight();
    void UpdateMotion();
    void SetInitialHPFraction(float f);
    void DisableCollisionWith(const CAbstractInteractiveObject* pOther) const;
    void ResetVelocityHistory();
    static float GetKineticEnergy(const IWeaponHit* pObject);
    void SetNoMissionStats() noexcept { m_bNoMissionStats = true; }
    bool HasNoMissionStats() const noexcept { return m_bNoMissionStats; }
    bool IsSighted() const noexcept { return m_bSighted; }
    bool IsNearCamera() const noexcept { return m_bNearCamera; }
    uint32_t GetLodLevel() const noexcept { return m_curLodLevel; }
    bool IsInFrustum() const noexcept { return m_bInFrustrum != 0; }
    ARRAY<float>& LodThresholds() noexcept { return m_lodTreshold; }
    LIST<CAngleRange>& TorpedoAngleRanges() noexcept { return m_torpedoAngleRanges; }
    void SetHP(float fHP, float fInitialHP) noexcept { m_fHP = fHP; m_fInitialHP = fInitialHP; }
    float GetRepairStartingTime() const noexcept { return m_fRepairStartingTime; }

    sigc::signal<void()> signalGainFocus;
    sigc::signal<void()> signalLoseFocus;
    // Emitted every repair step.
    FrameSignal<void(int)> signalReceiveDamage;
    FrameSignal<void()> signalUpdate;
    sigc::signal<void()> signalDeath;

protected:
    // A loaded state's hit points and motion are checked: what is no number
    // is refused, logged and made sane.
    void CheckLoadedBaseState();

    struct Looker {
        ObjectPtr pObject;
        bool bLooking = false;
    };
    // The last attacker as an interactive object while it is alive, else null.
    static CAbstractInteractiveObject* AsLivingWorldObject(CAbstract3DObject* pObject);

    int32_t m_eSideVisibility[kSides] = {2, 2, 2};
    bool m_bSighted = false;
    bool m_bNearCamera = false;
    bool m_bLighted = false;
    float m_fAccumulatedLightingTime = 0.0f;
    bool m_bShow = false;
    float3 m_direction{0.0f, 0.0f, 1.0f};
    ARRAY<Looker> m_lookers;
    LIST<CAngleRange> m_torpedoAngleRanges;
    ARRAY<uint32_t> m_lookerIds;
    AABB m_vcPhysBounds;
    bool m_bPhysBoundsFrozen = false;
    float3 m_prevPos;
    float3 m_velocity;
    MovingAverageT<float3> m_velocityHistory;
    int32_t m_bInFrustrum = 1;
    uint32_t m_curLodLevel = 0;
    ARRAY<float> m_lodTreshold;
    float m_fBoundingRadius = 0.0f;
    int32_t m_bOmitAddToRenderCycle = 0;
    float m_fExplosionModifier = 1.0f;
    int32_t m_relation = RELATION_FRIEND;
    int32_t m_objectType = OBJECT_TYPE_NONE;
    float m_cameraBottomConstraint = 0.0f;
    float m_cameraTopConstraint = 0.0f;
    float m_cameraDistance = 0.0f;
    float m_fHP = 0.0f;
    float m_fInitialHP = 0.0f;
    float m_fPhysicalInitialHP = 0.0f;
    CArmor m_armor;
    bool m_bDamageLocked = false;
    bool m_bSearchLighting = false;
    float m_fSearchLightAccumulationTime = 0.0f;
    bool m_bUpdated = false;
    float m_fRepairStartingTime = 0.0f;
    std::unique_ptr<CPhysModel> m_physModel;
    bool m_bFocus = false;
    bool m_bSubFocusingEnabled = false;
    float m_fHighlight = 0.0f;
    ObjectPtr m_pSubfocused;
    ObjectPtr m_pLastAttacker;
    uint32_t m_dwEnemyAttackerID = 0xFFFFFFFFu;
    float m_fLookDistance = 10000.0f;
    bool m_bDead = false;
    bool m_bPlayerControllable = false;
    bool m_bNoMissionStats = false;
};
