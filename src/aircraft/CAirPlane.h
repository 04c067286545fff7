#pragma once
#include "aircraft/SAirNetSync.h"
#include "aircraft/SPlaneCharacteristics.h"
#include "aircraft/SPlaneControls.h"
#include "aircraft/SPlaneManual.h"
#include "aircraft/SPlanePhysParams.h"
#include "ai/IFilterNotices.h"
#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "naval/INavalCatapultPlane.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>

class CAirPlaneComponent;
class CAirplaneAI;
class CWeaponObject;
struct SFlightController;

namespace NAI {
class CFilter;
}
namespace AirplaneAI {
struct SManeuver;
}

// One aircraft in the world: a seaplane, fighter, bomber or torpedo bomber.
// It reads its type's description (def.xml in a folder of its own under
// AIRPLANES), holds its tree of parts under the main part, its flight
// manuals and attack values, the control record it shares with its parts,
// and its target filter; it may ride a vessel's catapult. Split by concern:
// this file pair holds construction, loading, release and the flight
// states; CAirPlaneUpdate.cpp the frame; CAirPlaneWeapons.cpp the bomb
// sockets. Main thread only.
class CAirPlane : public CAbstractInteractiveObject, public INavalCatapultPlane, public NAI::IFilterNotices {
public:
    static const char* const TYPEID;
    // The part tree (the main part is its root); declared with the parts.
    class CPart;
    using SPlanePhysParams = ::SPlanePhysParams;
    using SPlaneManual = ::SPlaneManual;
    using SPlaneCharacteristics = ::SPlaneCharacteristics;

    // Below this the aircraft has left the sea floor and is removed.
    static constexpr float kFloorClearance = 15.0f;
    // Without radar nothing farther is seen.
    static constexpr float kRadarlessLookDistance = 1200.0f;

    CAirPlane();
    ~CAirPlane() override;

    // Tells its holders, then lets go of everything it owns.
    void Release() override;
    // The same without telling (the mission's quiet removal).
    void CalmDestroy();
    void Transfer(EdaxArchive& ar) override;
    // "CPart" and "SPlaneManual", names exact; nothing else.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    // False removes the aircraft: below the sea floor, its carrier gone,
    // without a main part or without a flight manual.
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void OnAttached(CAbstract3DObject* pParent) override;
    void OnDetached(CAbstract3DObject* pParent) override;
    float3 GetVelocity() const override;
    void SetPosition(const float3& p) override;
    void SetDirection(const float3& d) override;
    // The main part's share of hit points left; 0 without one.
    float GetDamage() const override;
    void SetRelation(int32_t nRelation) override;
    // For every kind but the torpedo.
    void SetLookDistance(float fDistance) override { SetLookDistance(fDistance, 0); }
    void SetLookDistance(float fDistance, int32_t nObjectKind);
    float GetMaxPhysicalSpeed() const override;
    // The filter's farthest look, cut without radar; 0 without a filter.
    virtual float GetMaxLookDistance() const;

    // ---- flight states ----
    void SetFlightStateControlled() { EnterFlightState(FS_CONTROLLED); }
    void SetFlightStatePhysical() { EnterFlightState(FS_PHYSICAL); }
    void SetFlightStateFalling() { EnterFlightState(FS_FALLING); }
    FLIGHT_STATE GetFlightState() const noexcept { return m_eFlightState; }
    // The autopilot that flies the aircraft, held by its AI; none until an
    // AI takes the aircraft, and nothing flies it then.
    void SetFlightController(SFlightController* pFlight) noexcept { m_pFlight = pFlight; }
    SFlightController* GetFlightController() const noexcept { return m_pFlight; }
    // Its pilot, made with the cruise manual when it loads; none without one.
    CAirplaneAI* GetAI() const noexcept { return m_pAI.get(); }
    // The control record takes the thrust of the pilot's flight controller;
    // nothing without a pilot or a record.
    void SyncControlFromAI();
    // The completion signals the AI raised in its physics steps.
    void EmitAISignals();
    // The start sample of the engines, once for each child of the main part.
    void StartEngines();
    // The controller's share of the main part's physics step; true when the
    // aircraft must fall.
    bool ApplyFlight(float fStep);

    // ---- placing and carrying ----
    // A new world pose (game coordinates) for the part tree.
    void SetFlightTransform(const float4x3& mx) override;
    // Rides on (or leaves) a vessel: while on, it updates when the carrier
    // has updated, and goes when the carrier goes.
    void SetCarrier(CAbstractInteractiveObject* pCarrier, bool bOn);
    // The real update of a carried aircraft, under the stored parent matrix.
    void UpdateFromCarrier();
    // Put back on the water by the catapult: stopped, flight state 0.
    void StopOnWater();

    // ---- the vessel's catapult ----
    void ResetForCatapult() override;
    void BindToCarrier(CNavalObject* pCarrier, bool bBound) override;
    float GetManualSpeed() const override;
    void SetFullPropulsion() override;
    void SetSpeed(float fSpeed) override;
    void ClearFlightState() override { SetFlightStateControlled(); }
    void Patrol(const float3& vcAround) override;

    // ---- the target filter's notices ----
    void OnEnemyAlarm(CAbstractInteractiveObject& object) override;
    void OnTorpedoSighted(CAbstractInteractiveObject& object) override;
    void EmitEnemyDetect() { signalEnemyDetect.emit(); }

    // ---- bombs (CAirPlaneWeapons.cpp) ----
    // Scales the bomb sockets' accuracy by the type's factor: index 0 the
    // whole weapon, another index that entry only. True when a bomb socket
    // with a weapon was found.
    bool ApplyAccuracyFactor(float fFactor, int32_t nIndex);
    void CountBombs();
    void SetBombingTarget(CAbstractInteractiveObject* pTarget);
    void ClearBombingTarget();
    CAbstractInteractiveObject* GetBombingTarget() const;
    // Every component of every part, gathered on first request.
    const ARRAY<CAirPlaneComponent*>& GetComponents();

    // ---- the network copy (CAirPlaneNetCopy.cpp) ----
    // A received snapshot; one that is not all numbers is dropped (false).
    bool StoreSnapshot(const SAirSnapshot& snapshot);
    // Follows the stored snapshot: the first one is jumped to.
    void ApplySnapshot();
    // The sender's state since its last send, averaged over the time since
    // its recent sends; the accumulators start again.
    SAirSnapshot CollectSendState();
    // This machine sends the aircraft's state.
    void SetNetServer(bool bServer) noexcept { m_NetSync.m_bServer = bServer; }
    const SAirNetSync& GetNetSync() const noexcept { return m_NetSync; }

    // ---- what scripts order (CAirPlaneOrders.cpp) ----
    // Orders naming a ship do nothing for any other target; orders whose
    // maneuver this aircraft's pilot cannot fly do nothing; points and
    // directions that are not numbers are refused with a logged error.
    // Only with guns loaded; a distance not above 0 fires up to 100000.
    void StartCourseFire(float fDistance);
    void StopCourseFire();
    // A ship is attacked; any target is remembered until it goes.
    void BombAttack(CAbstractInteractiveObject* pTarget);
    void BombAttackAt(const float3& vcPoint);
    bool IsBombingTarget(const CAbstract3DObject* pObject) const;
    void SharpBombing(CAbstractInteractiveObject* pTarget);
    void SharpBombingAt(const float3& vcPoint);
    void GunAttack(CAbstractInteractiveObject* pTarget);
    void GunAttackAt(const float3& vcPoint);
    void TorpedoAttack(CAbstractInteractiveObject* pTarget);
    void TorpedoAttackAt(const float3& vcPoint);
    void FastTorpedoAttack(CAbstractInteractiveObject* pTarget);
    void FastTorpedoAttackAt(const float3& vcPoint);
    void TopMastBombing(CAbstractInteractiveObject* pTarget);
    void TopMastBombingAt(const float3& vcPoint);
    void JunkersBombing(CAbstractInteractiveObject* pTarget);
    void Attack(CAbstractInteractiveObject* pTarget);
    void SetTargetForAttack(CAbstractInteractiveObject* pTarget);
    // 0 normal, 1 god, 2 player.
    void SetHitMode(int32_t nMode);
    // A direction that is zero or not a number lands along the heading.
    void WaterLanding(const float3& vcPoint, const float3& vcDirection);
    void DirectWaterLanding();
    void WaterTakeOff();
    void GoToWater(const float2& vcPoint, bool bStopAtPoint);
    void PatrolPoints(bool bLoop);
    // Only while the waypoint patrol is flying.
    void AddWaypoint(const float3& vcPoint);
    void Lift(float fHeight, float fPrecision, float fTime);
    void Barrel(float fRotations, float fTime);
    void Forward(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision);
    void TurnTo(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision);
    // To a destination, arriving along the direction.
    void GoTo(const float3& vcDestination, const float3& vcDirection);
    // To a point on the sea within a radius.
    void GoToPoint(const float2& vcPoint, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
                   float fStraightDistance, float fAzimuthPrecision);
    void SetCourse(const float3& vcDirection, const float3& vcPoint);
    void OrderAwaiting();
    void OrderAwaitingOnWater();
    // Stopped, waiting, the airframe left to the water.
    void SitOnWater();
    // Every part under the main part of that name breaks off.
    void DetachPart(const StringA& sName);
    // Every part under the main part is destroyed; the main part is spared.
    void Suicide();
    // Parked: the part tree rests; off, it wakes.
    void SetAirPortLandingMode(bool bOn);
    // Textures from a folder beside the description; only the first call.
    void SetSkin(const StringA& sFolder);
    // The landing direction a script gave, made a unit vector; the heading
    // flattened for one that is zero or not a number.
    static float3 WaterLandingDirection(const float3& vcDirection, const float3& vcHeading);

    // ---- what the parts, the AI and the screens read ----
    bool IsDiveBomber() const noexcept { return m_bDiveBomber; }
    bool IsCurrentManeuverDiving() const;
    bool IsCarried() const noexcept { return m_bCarried; }
    // Held on a catapult it is no enemy to look for yet, nor one a flak
    // shell's fuse arms on.
    bool IsExcludedFromEnemySearch() const override { return m_bCarried; }
    CAbstractInteractiveObject* GetCarrier() const;
    bool IsAirPortLandingMode() const noexcept { return m_bAirPortLandingMode; }
    const StringA& GetFolder() const noexcept { return m_sFolder; }
    uint32_t GetSubclass() const noexcept { return subclass; }
    int32_t GetBombCount() const noexcept { return m_nBombCount; }
    float GetAccuracyFactor() const noexcept { return m_fAccuracyFactor; }
    void SetAccuracyFactor(float fFactor) noexcept
    {
        m_fAccuracyFactor = fFactor;
        m_bAccuracyApplied = false;
    }
    CPart* GetMainPart() const noexcept { return m_pPartMain; }
    SPlaneControls* GetControls() const noexcept { return m_pControls.get(); }
    SPlaneManual* GetManual() const noexcept { return m_pManual; }
    SPlaneManual* GetLandingManual() const noexcept { return m_pLandingManual; }
    SPlaneManual* GetCruiseManual() const noexcept { return m_pCruiseManual; }
    SPlaneManual* GetAttackManual() const noexcept { return m_pAttackManual; }
    SPlaneManual* GetRetreatManual() const noexcept { return m_pRetreatManual; }
    const SPlanePhysParams& GetPhysParams() const noexcept { return m_PlanePhysParams; }
    const SPlaneCharacteristics& GetCharacteristics() const noexcept { return m_PlaneCharacteristics; }
    NAI::CFilter* GetFilter() const noexcept { return m_pFilter.get(); }
    const AABB& GetPlaneBounds() const noexcept { return m_Bounds; }
    const ARRAY<StringA>& GetExplosionSounds() const noexcept { return m_vecExplosionSound; }
    float GetSoundNearDistance() const noexcept { return m_fSoundNearDistance; }

    // Whether a description folder (ending in a separator) is the dive
    // bomber's: its last seven characters "ju-87d\" in any letter case,
    // with either separator.
    static bool IsDiveBomberFolder(const StringA& sFolder);
    // The folder of a resolved description path, up to and with its last
    // separator; empty without one.
    static StringA FolderOf(const StringA& sPath);

    sigc::signal<void()> signalForwardCompleted;
    sigc::signal<void()> signalLiftCompleted;
    sigc::signal<void()> signalBarrelCompleted;
    sigc::signal<void()> signalTurnToCompleted;
    sigc::signal<void()> signalBombingCompleted;
    sigc::signal<void()> signalGunningCompleted;
    sigc::signal<void()> m_signalTorpedoCompleted;
    sigc::signal<void()> signalGoToCompleted;
    sigc::signal<void()> signalWaterLandingCompleted;
    sigc::signal<void()> signalDirectLandingCompleted;
    sigc::signal<void()> signalWaterTakeOffCompleted;
    sigc::signal<void()> signalReleaseAir;
    sigc::signal<void()> signalEnemyDetect;

private:
    void EnterFlightState(FLIGHT_STATE eState);
    bool IsUsableVector(const float3& v, const char* pszOrder) const;
    // Clears and starts the pilot's maneuver of the id; none without it.
    AirplaneAI::SManeuver* StartKind(int32_t nId);
    // Release without the base's deletion: what Release and CalmDestroy share.
    void ReleaseOwned();
    void DestroyManuals();
    // The frame's steps (CAirPlaneUpdate.cpp).
    bool IsBelowSeaFloor() const;
    void UpdateChildObjects();
    void UpdateOwnFlight(const float4x3& mParentWorld);
    void UpdateHP();
    void UpdateTreeActivation(const CAbstract3DObject* pParent);
    void FollowMainPart(const float4x3& mParentWorld);
    // A copy's frame: blend or extrapolate, then take the pose.
    void StepNetCopy(float fStep);
    void AccumulateSendMotion(float fStep);
    void TakeNetPose(const float3& vcPosition, const float3& vcAngles);

    FLIGHT_STATE m_eFlightState = FS_CONTROLLED;
    SFlightController* m_pFlight = nullptr;
    std::unique_ptr<CAirplaneAI> m_pAI;
    float m_fLastHP = 0.0f;
    bool m_bCarried = false;
    ObjectPtr m_pCarrier;
    SAirNetSync m_NetSync;
    sigc::connection m_carrierUpdateConnection;
    sigc::connection m_carrierSecondConnection;
    float4x3 m_mxCarrierParent = float4x3::Identity();
    bool m_bCarrierUpdate = false;
    ARRAY<CAirPlaneComponent*> m_vecComponents;
    CPart* m_pPartMain = nullptr;
    // Reads null once the main part is gone: a part that sank or fell far
    // below the sea is released by the children's update.
    ObjectPtr m_mainPartKept;
    std::unique_ptr<SPlaneControls> m_pControls;
    SPlanePhysParams m_PlanePhysParams;
    SPlaneManual* m_pLandingManual = nullptr;
    SPlaneManual* m_pCruiseManual = nullptr;
    SPlaneManual* m_pAttackManual = nullptr;
    SPlaneManual* m_pRetreatManual = nullptr;
    // The manual flown: the cruise manual, for good.
    SPlaneManual* m_pManual = nullptr;
    SPlaneCharacteristics m_PlaneCharacteristics;
    ObjectPtr m_pBombingTarget;
    float m_fBombCountTimer = 1.0f;
    int32_t m_nBombCount = 0;
    bool m_bAirPortLandingMode = false;
    bool m_bSkinApplied = false;
    bool m_bDiveBomber = false;
    StringA m_sFolder;
    float m_fAccuracyFactor = 1.0f;
    bool m_bAccuracyApplied = false;
    AABB m_Bounds = AABB::Empty();
    std::unique_ptr<NAI::CFilter> m_pFilter;
    ARRAY<StringA> m_vecWaterBoomSound;
    float m_fSoundNearDistance = 0.0f;
    float2 m_vcWaterBoomScale{0.0f, 0.0f};
    // 0 none, 1 "Bomber", 2 "HydroPlane".
    uint32_t subclass = 0;
    ARRAY<StringA> m_vecExplosionSound;
};
