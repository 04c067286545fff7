#pragma once
#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/SFlightController.h"
#include "aircraft/SPlaneCharacteristics.h"
#include "aircraft/SPlaneControls.h"
#include "aircraft/SPlaneManual.h"
#include "aircraft/SPlanePhysParams.h"
#include "core/Array.h"
#include "edax/EdaxStruct.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <memory>

class CAirPlane;
class CAbstractInteractiveObject;
namespace AirplaneAI {
struct SGoToWater;
}

// The pilot of one computer-flown aircraft: its flight controller, a pool
// with one maneuver of each kind and a stack of active maneuvers. Each
// physics step of the main part steps the top maneuver; orders from scripts
// and other maneuvers replace the stack or push onto it. Steps run on the
// physics worker, orders on the main thread after the physics task is
// joined, so the two never overlap and no lock is taken. Completion
// signals raised in a step wait here until the aircraft emits them on the
// main thread. Not saved: a loaded game builds the AI with its aircraft.
// Split by concern: the stack and the orders here, the steering holds in
// CAirplaneAISteering.cpp.
class CAirplaneAI : public EdaxStruct {
public:
    // The completion signals a step may raise.
    enum PENDING_SIGNAL : uint32_t {
        SIGNAL_FORWARD = 1u << 0,
        SIGNAL_TURN_TO = 1u << 1,
        SIGNAL_LIFT = 1u << 2,
        SIGNAL_GO_TO = 1u << 3,
        SIGNAL_TORPEDO = 1u << 4,
        SIGNAL_BOMBING = 1u << 5,
        SIGNAL_GUNNING = 1u << 6,
        SIGNAL_BARREL = 1u << 7,
        // Not a signal: the main part's dive siren is to start.
        START_DIVE_SIREN = 1u << 8,
        SIGNAL_WATER_LANDING = 1u << 9,
        SIGNAL_DIRECT_LANDING = 1u << 10,
        SIGNAL_WATER_TAKE_OFF = 1u << 11,
        // Not a signal: the engines start for the take-off run.
        START_ENGINES = 1u << 12,
    };

    // Flies the aircraft by its current manual; without an aircraft it flies
    // by a record of its own (Manual() and the others may be changed then).
    explicit CAirplaneAI(CAirPlane* pAirPlane);
    ~CAirplaneAI() override;
    CAirplaneAI(const CAirplaneAI&) = delete;
    CAirplaneAI& operator=(const CAirplaneAI&) = delete;

    // ---- the pool and the stack ----
    // The basic maneuvers in id order; the idle one is pushed and started.
    void CreateManeuvers();
    // A maneuver kind joins the pool (the later kinds); its id is its own.
    void AddManeuver(std::unique_ptr<AirplaneAI::SManeuver> pManeuver);
    // The pool's last maneuver of that id; the pool's first for an id that
    // none has.
    AirplaneAI::SManeuver* GetManeuver(int32_t nId) const;
    // The same, or none for an id not in the pool.
    AirplaneAI::SManeuver* FindManeuver(int32_t nId) const;
    AirplaneAI::SManeuver* GetCurrentManeuver() const;
    uint32_t GetStackSize() const noexcept { return m_vecStack.GetSize(); }
    AirplaneAI::SManeuver* GetStacked(uint32_t nIndex) const { return m_vecStack[nIndex]; }
    void PushManeuver(AirplaneAI::SManeuver* pManeuver);
    // Finish, then off the stack; the stack must not be empty.
    void PopManeuver();
    // Every active maneuver finished from the top down.
    void ClearManeuvers();
    // The aircraft calls it once after creating the AI.
    virtual void PrepareTurnTable();

    // One frame. True when the aircraft fell below its critical height and
    // must fall: the caller starts the fall on the main thread.
    bool Step(float fStep);
    bool CheckSafety();

    // ---- orders (main thread) ----
    void OrderAwaiting();
    void OrderAwaitingOnWater();
    // Taxis to a point on the water (x, z); with the flag it slows to stop
    // there.
    void GoToWater(const float2& vcPoint, bool bStopAtPoint);
    // The prepared landing at a point along a direction; clears the stack.
    void WaterLanding(const float3& vcPoint, const float3& vcDirection);
    void Lift(float fHeight, float fPrecision, float fTime, bool bClear);
    void Forward(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision,
                 bool bClear);
    void TurnTo(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision,
                bool bClear);
    void SetCourse(bool bClear, const float3& vcDirection, const float3& vcPoint);
    // To a destination, arriving along the direction's x and z.
    void GoTo(bool bClear, const float3& vcDestination, const float3& vcArrival);
    // To a point on the sea within a radius (the route's values, defaults
    // for those not above 0).
    void GoToPoint(const float2& vcPoint, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
                   float fStraightDistance, float fAzimuthPrecision, bool bClear);
    // Pushed: after a target until within the distance.
    void GoToTarget(CAbstractInteractiveObject* pTarget, float fArrivalDistance);
    void Patrol(const float3& vcCentre);
    // A dive bomber dives instead.
    void BombingTarget(CAbstractInteractiveObject* pTarget, bool bClear);
    // Never redirected to a dive; each clears the stack.
    void SharpBombingTarget(CAbstractInteractiveObject* pTarget);
    void BombingPoint(const float3& vcPoint);
    void SharpBombingPoint(const float3& vcPoint);
    void JunkersBombing(CAbstractInteractiveObject* pTarget, bool bClear);
    // Values not above 0 take the aircraft's tuning; the target form clears.
    void TopMastBombingTarget(CAbstractInteractiveObject* pTarget, int32_t bSharp, uint8_t bFlag,
                              float fFirstRadius, float fSecondRadius, float fInitHeight, float fFinalMin,
                              float fFinalMax, float fForestalling, float fAzimuthPrecision,
                              float fElevationPrecision, float fOptional);
    void TopMastBombingPoint(const float3& vcPoint, int32_t bSharp, uint8_t bFlag, float fFirstRadius,
                             float fSecondRadius, float fInitHeight, float fFinalMin, float fFinalMax,
                             float fAzimuthPrecision, float fElevationPrecision, float fOptional, bool bClear);
    // Bomb, then strafe; clears the stack.
    void Attack(CAbstractInteractiveObject* pTarget);
    // Strafing runs at a point; clears the stack.
    void GroundFiringPoint(const float3& vcPoint);
    // Strafing runs at a target; clears the stack.
    void GroundFiringTarget(CAbstractInteractiveObject* pTarget);
    // Signed rotations; a time not above 0 is kept long.
    void Barrel(float fRotations, float fTime, bool bClear);
    // The torpedo attacks (AirplaneAITorpedo.cpp); each clears the stack.
    void TorpedoAttack(CAbstractInteractiveObject* pTarget);
    void TorpedoAttackAt(const float3& vcPoint);
    // Radii and precision not above 0 take the aircraft's tuning.
    void FastTorpedoAttack(CAbstractInteractiveObject* pTarget, uint8_t bModeFlag, float fFirstRadius,
                           float fFireRadius, float fSecondRadius, float fAzimuthPrecision);
    void FastTorpedoAttackAt(const float3& vcPoint, float fFirstRadius, float fFireRadius, float fSecondRadius,
                             float fAzimuthPrecision);

    // ---- the torpedo sockets ----
    // Asks every torpedo socket's bay to open, or to close.
    void SetTorpedoBays(bool bOpen);
    // One socket with a torpedo ready launches.
    void RequestTorpedoLaunch();
    // The main part's own counts; 0 without an aircraft or a main part.
    int32_t TorpedoesReady() const;
    int32_t TorpedoBaysOpen() const;

    // ---- the bomb racks (AirplaneAIBombing.cpp) ----
    // Whether any part of the aircraft reports a bomb ready.
    bool BombsReady() const;
    // The control record asks that many racks (of that weapon; empty: any)
    // to release, when some part has a bomb ready.
    void RequestBombs(uint32_t nCount, const StringA& sWeapon);
    // Every ready rack of the first ready rack's weapon releases: in pairs
    // 0.3 s apart, or all at once.
    void DropBombsStaggered() { ReleaseBombs(true); }
    void DropBombs() { ReleaseBombs(false); }
    void OpenBombBays();

    // ---- steering holds (CAirplaneAISteering.cpp) ----
    void IncreasePitch() { StepChannel(0, 1.0f); }
    void DecreasePitch() { StepChannel(0, -1.0f); }
    void IncreaseRoll() { StepChannel(2, 1.0f); }
    void DecreaseRoll() { StepChannel(2, -1.0f); }
    void CentrePitch() { CentreChannel(0); }
    void CentreYaw() { CentreChannel(1); }
    void CentreRoll() { CentreChannel(2); }
    void ThrottleUp();
    bool PitchTo(float fPitch, float fTolerance);
    bool RollTo(float fRoll, float fTolerance);
    bool HoldSpeed(float fSpeed, float fTolerance);
    bool HoldLevel(float fTolerance);
    bool TurnTowards(const float3& vcPoint, float fPrecision);
    bool FlyLevelAt(float fHeading, float fHeight);
    // Straight on, level, wings level, at the manual's speed within the tolerance.
    void FlyStraightOn(float fSpeedTolerance);
    // Pushes the climb to a height at the manual's precision.
    void PushLift(float fHeight);

    // ---- what the maneuvers read ----
    SFlightController& Flight() noexcept { return m_Flight; }
    const SFlightController& Flight() const noexcept { return m_Flight; }
    CAirPlane* GetAirPlane() const noexcept { return m_pAirPlane; }
    SPlaneManual& Manual() const noexcept { return *m_pManual; }
    const SPlanePhysParams& PhysParams() const noexcept { return *m_pPhys; }
    const SPlaneCharacteristics& Characteristics() const noexcept { return *m_pCharacteristics; }
    SPlaneControls* Controls() const noexcept { return m_pControls; }
    FLIGHT_STATE GetFlightState() const noexcept;
    bool IsDiveBomber() const noexcept;
    // Own records without an aircraft, for tools and tests.
    SPlanePhysParams& OwnPhysParams() noexcept { return m_Own->phys; }
    SPlaneCharacteristics& OwnCharacteristics() noexcept { return m_Own->characteristics; }
    SPlaneControls& OwnControls() noexcept { return m_Own->controls; }
    void SetOwnDiveBomber(bool bOn) noexcept { m_Own->bDiveBomber = bOn; }

    int32_t m_bAltitudeGuard = 0;

    // Kept across orders; the taxiing aircraft's guns engage it.
    void SetAttackTarget(CAbstractInteractiveObject* pTarget);
    CAbstractInteractiveObject* GetAttackTarget() const;
    // Course fire: while the control record's course-fire distance is set,
    // the guns fire bursts at the attack target when it lies ahead within
    // that distance and they hold it.
    void FireOnCourse();
    // The taxiing aircraft's guns: a new attack target is handed to every
    // gun once; a gun holding the lock fires a burst.
    void FireAtAttackTarget(AirplaneAI::SGoToWater& taxi);

    // ---- completion signals ----
    void RaiseSignal(PENDING_SIGNAL eSignal) noexcept { m_nPendingSignals |= eSignal; }
    // The signals raised since the last call; the caller emits them.
    uint32_t TakeSignals() noexcept
    {
        const uint32_t n = m_nPendingSignals;
        m_nPendingSignals = 0;
        return n;
    }

private:
    struct SOwnRecords {
        SPlaneManual manual;
        SPlanePhysParams phys;
        SPlaneCharacteristics characteristics;
        SPlaneControls controls;
        bool bDiveBomber = false;
    };

    void StepChannel(int nChannel, float fSign);
    void CentreChannel(int nChannel);
    void SetControl(int nChannel, float fValue);
    bool SteerTo(int nChannel, float fTarget, float fCurrent, float fTolerance);
    void CopyThrust();
    void ReleaseBombs(bool bStaggered);
    // Clears when asked, then the maneuver of the id if the pool has it.
    AirplaneAI::SManeuver* Prepare(int32_t nId, bool bClear);

    CAirPlane* m_pAirPlane = nullptr;
    SFlightController m_Flight;
    std::unique_ptr<SOwnRecords> m_Own;
    SPlaneManual* m_pManual = nullptr;
    const SPlanePhysParams* m_pPhys = nullptr;
    const SPlaneCharacteristics* m_pCharacteristics = nullptr;
    SPlaneControls* m_pControls = nullptr;
    ARRAY<AirplaneAI::SManeuver*> m_vecPool;
    ARRAY<AirplaneAI::SManeuver*> m_vecStack;
    uint32_t m_nPendingSignals = 0;
    ObjectPtr m_pAttackTarget;
    // The target the guns were last given for course fire.
    ObjectPtr m_pCourseTarget;
};
