#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

class CAirPlane;

// The paths the controller flies when free flight is off.
enum FLIGHT_MODE : int32_t {
    FM_STRAIGHT = 0,
    FM_STRAIGHT_DAMPED = 1,
    FM_TURN_TO = 2,
    FM_LEVEL_TURN_TO = 3,
    FM_LOOP = 4,
    FM_GLIDE = 5,
    FM_TOUCHDOWN = 6,
    FM_FLOAT = 7,
    FM_TRANSFER = 8,
    FM_TAXI = 9,
    FM_TAXI_TURN = 10,
    FM_TAKEOFF_RUN = 11,
    FM_PURSUE = 12,
};

enum FLIGHT_CURVE : int32_t {
    // Descends early and flattens out.
    FC_LANDING = 0,
    // Stays low and climbs late.
    FC_TAKEOFF = 1,
    // Two halves meeting at the midpoint, each leaving its start level.
    FC_S_CURVE = 2,
};

// A quadratic path from one point to another.
struct SFlightCurve {
    FLIGHT_CURVE m_eKind = FC_LANDING;
    float m_fElapsed = 0.0f;
    // Horizontal distance over the speed given.
    float m_fDuration = 0.0f;
    float3 m_vcFrom;
    float3 m_vcTo;
};

// Where the controller finds the water under a point: the current water
// object unless a source is given.
class IFlightWaterHeight {
public:
    virtual float GetWaterHeight(float x, float z) const = 0;

protected:
    ~IFlightWaterHeight() = default;
};

// The autopilot of one computer-flown aircraft. In free flight it
// integrates thrust, lift, drag, gravity and the control accelerations
// into a pose; in path flight a mode moves the aircraft along its path.
// Each physics step of the main part applies it: the pose goes to the part
// tree, or, in physical flight, drag and push go to the main part's body.
// Angles in radians; the pose follows MatrixFromAngles (a positive pitch
// lowers the nose, yaw runs from +z toward +x, a positive roll raises the
// right wing). Runs inside the physics step: no locks, no allocation.
struct SFlightController {
    static constexpr float kGravity = 9.81f;

    explicit SFlightController(CAirPlane* pAirPlane = nullptr) noexcept;

    // ---- reading the aircraft ----
    // Before a controlled step: mass and inertia of the tree, the local
    // velocity, and the random wobble of this step.
    void Sense(float fStep);
    // Pose and velocities back from the main part's body.
    void SyncWithActor();
    // The nose axis, altitude, forward speed and local velocity from the
    // velocity and the pose.
    void ReadLocalMotion();
    // A new pose: the tree is placed there and the angles read from it.
    void SetTransform(const float4x3& mx);
    // Along the nose at v, with the thrust that holds that speed.
    void SetSpeed(float fSpeed);

    // ---- flying ----
    // Free flight integrates; path flight steps its mode.
    void Step(float fStep);
    // The controller's share of the main part's physics step. True when the
    // main part is no longer kinematic under the controller: the aircraft
    // must fall.
    bool Apply(float fStep);

    // One step of the path mode; the pose keeps its last value for angles
    // that are no longer numbers.
    void StepPath(float fStep);

    // ---- entering a mode ----
    void StartFreeFlight() noexcept { m_bFreeFlight = 1; }
    void SetPushForce(const float3& vcForce, const float3& vcPoint) noexcept
    {
        m_vcPushForce = vcForce;
        m_vcPushPoint = vcPoint;
    }
    void FlyStraight();
    void FlyStraightDamped();
    void TurnTo(const float3& vcPoint);
    void LevelTurnTo(const float3& vcPoint, float fBankLimit);
    void Loop(const float3& vcPoint);
    void Glide(const float3& vcFrom, const float3& vcTo, float fSpeed);
    void Touchdown(const float3& vcFrom, const float3& vcTo, float fSpeed);
    void Float();
    void Transfer(const float3& vcFrom, const float3& vcTo, float fSpeed);
    void TaxiTo(const float2& vcXZ);
    void TaxiTurnTo(const float2& vcXZ);
    void TakeOffRun(const float3& vcFrom, const float3& vcTo, float fSpeed);
    void Pursue(const float3& vcPoint);

    // The curve's point at its progress; a curve without duration is at
    // its end.
    static float3 EvaluateCurve(const SFlightCurve& curve);
    // Lays the aircraft on the water at its pose: pitch, yaw and roll into
    // the angles (x, y, z); returns the height for the origin.
    float AlignToWater(float3& vcAngles);
    // Height of the aircraft's origin over the water when it floats.
    float GetAircraftWaterHeight() const;
    // An angle into [-pi, pi].
    static float WrapAngle(float fAngle) noexcept;
    // From `from` toward `to` by k of the short way round.
    static float LerpAngle(float fTo, float fFrom, float k) noexcept { return fFrom + WrapAngle(fTo - fFrom) * k; }
    // The control deflection for an attitude angle.
    static float ControlFromAngle(float fAngle) noexcept;

    CAirPlane* m_pAirPlane = nullptr;
    float m_fStep = 0.0f;
    float m_fMass = 0.0f;
    float m_fAltitude = 0.0f;
    float m_fForwardSpeed = 0.0f;
    float m_fThrust = 0.0f;
    float m_fWobbleTimer = 0.0f;
    float m_fWobblePeriod = 0.0f;
    float3 m_vcControl;
    float3 m_vcControlAccel;
    float3 m_vcInertia;
    float3 m_vcForward;
    float3 m_vcLocalVelocity;
    float3 m_vcLocalAccel;
    float3 m_vcExtraAngularAccel;
    float3 m_vcLinearDragAccel;
    float3 m_vcAngularDragAccel;
    float3 m_vcPosition;
    float3 m_vcVelocity;
    float3 m_vcAccel;
    float3 m_vcLoopRef;
    uint8_t m_bInverted = 0;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fRoll = 0.0f;
    float3 m_vcAngularVelocity;
    float3 m_vcAngularAccel;
    float3 m_vcWobble;
    float3 m_vcPushForce;
    float3 m_vcPushPoint;
    float4x3 m_mxTransform = float4x3::Identity();
    FLIGHT_MODE m_eMode = FM_STRAIGHT;
    int32_t m_bFreeFlight = 1;
    float3 m_vcHeading;
    float3 m_vcTarget;
    float3 m_vcPathDir;
    float3 m_vcPrevPos;
    float m_fSpeed = 0.0f;
    float m_fTurnRadius = 0.0f;
    float m_fTargetHeight = 0.0f;
    float m_fClimbRate = 0.0f;
    float m_fClimbAccel = 0.0f;
    float m_fMaxClimbRate = 0.0f;
    float m_fMaxRoll = 1.0f;
    float2 m_vcTaxiTarget{0.0f, 0.0f};
    float2 m_vcTaxiTurnTarget{0.0f, 0.0f};
    float3 m_vcWaterSamples[3];
    float m_fTaxiFactor = 0.0f;
    float m_fTaxiFactorRate = 0.0f;
    float3 m_vcPursuePoint;
    float m_fBankLimit = 0.0f;
    SFlightCurve m_Curve;
    // Null: the current water object.
    const IFlightWaterHeight* m_pWaterHeight = nullptr;

private:
    // A mode setter leaves free flight first.
    void EnterMode(FLIGHT_MODE eMode) noexcept;
    void EnterCurve(FLIGHT_MODE eMode, FLIGHT_CURVE eKind, const float3& vcFrom, const float3& vcTo, float fSpeed);
    void FreeFlightStep(float fStep);
    // Path flight (SFlightControllerPath.cpp).
    float RollRate() const;
    float TurnSide() const;
    void HoldHeight(float dt);
    void TurnMotion(const float3& vcPoint, float fRadius, float dt);
    void LevelRoll(float r, float dt);
    // Height, pitch and roll eased toward the water by the weight.
    void SettleOnWater(float fWeight, float dt);
    void EndStep();
    void StepStraight(float r, float dt);
    void StepTurn(float r, float dt);
    void StepLevelTurn(float r, float dt);
    void StepLoop(float dt);
    void StepCurve(float r, float dt);
    void StepTaxi(float dt);
    void StepPursue(float r, float dt);
    void ApplyPhysical();
    // The aircraft's flight constants; defaults without an aircraft.
    const struct SPlanePhysParams& PlaneParams() const;
};
