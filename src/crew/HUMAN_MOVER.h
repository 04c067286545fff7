#pragma once
// The placement record every person owns. Controllers and stations never
// write a person's matrices: they give the mover a motion (stand, walk
// straight, walk a curve, fly, turn on the spot, hold a matrix) and once a
// frame the mover advances it and hands out the local and world matrices.
// It also keeps the body upright on a rolling deck, lets the push-aside
// offset between crowding people fade, follows the physics capsule while that
// is free and lifts a floating body to the water line.
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

class CPhysActor;
class IHumanMoverOwner;

struct HUMAN_MOVER {
    enum Mode : int32_t { kStand = 0, kStraight = 1, kCurve = 2, kFlight = 3, kTurn = 4, kFixed = 5 };

    static constexpr float kGravity = -9.8f;
    static constexpr float kDeadGravity = -24.5f;
    // Squared distance under which a straight walk has arrived.
    static constexpr float kArriveDistanceSq = 0.01f;
    static constexpr float kCurveStepsPerMetre = 200.0f;
    // A curve to a point nearer than this is no walk at all.
    static constexpr float kCurveMinDistance = 0.0001f;
    static constexpr float kTurnSnap = 0.01745328f;

    IHumanMoverOwner* m_pHuman = nullptr;
    int32_t m_bFloating = 0;
    int32_t m_nMode = kStand;
    int32_t m_nPrevMode = kStand;
    float3 m_vcPos;
    float3 m_vcFacing{0.0f, 0.0f, 1.0f};
    float4x3 m_mxPlacement = float4x3::Identity();
    float3x3 m_mxSpin = float3x3::Identity();
    float3 m_vcTarget;
    float3 m_vcTargetFacing{0.0f, 0.0f, 1.0f};
    uint8_t m_bHoldOffset = 0;
    float3 m_vcOffset;
    float m_fSpeedScale = 1.0f;
    // Forward differences of the curve over (x, z): first, second, third.
    float2 m_vcCurveStep1;
    float2 m_vcCurveStep2;
    float2 m_vcCurveStep3;
    float2 m_vcCurvePoint;
    float m_fTravelled = 0.0f;
    float m_fToTravel = 0.0f;
    uint32_t m_nSegments = 0;
    uint32_t m_nSegment = 0;
    int32_t m_bUpright = 0;
    int32_t m_bArrived = 0;
    float m_fSpeed = 0.0f;
    float m_fTurnRate = 0.0f;
    float3 m_vcAngularVelocity;
    float3 m_vcVelocity;
    float3 m_vcMassOffset;
    float m_fDrag = 0.0f;
    int32_t m_bFree = 0;

    // The frame's step: advances the motion, then writes the local matrix
    // and the world matrix (local times the parent's world).
    void UpdateMover(const float4x3& mxParentWorld, float4x3& mxLocal, float4x3& mxWorld);

    // ---- motion commands ----
    void Stop();
    void MoveStraight(const float3& vcTarget);
    // A cubic from the position to the target leaving along the start
    // tangent and arriving along the end tangent (both over x, z).
    void MoveCurved(const float3& vcTarget, const float2& vcStartTangent, const float2& vcEndTangent);
    void TurnToDirection(const float3& vcDirection);
    void SwimTo(const float3& vcTarget);
    // Keeps the previous mode: the flight is an interlude.
    void FreeFlight(const float3& vcVelocity);
    void SetFixedMatrix(const float4x3& mx);

    void SetFree(bool bFree) { m_bFree = bFree ? 1 : 0; }
    void SetUpright(bool bUpright) { m_bUpright = bUpright ? 1 : 0; }
    void SetPosition(const float3& vc) { m_vcPos = vc; }
    void SetFacing(const float3& vc) { m_vcFacing = vc; }
    const float3& GetPosition() const { return m_vcPos; }
    const float3& GetFacing() const { return m_vcFacing; }
    const float3& GetOffset() const { return m_vcOffset; }
    float DistanceToTarget() const;
    // The capsule: the first actor of the owner's physics model, or null.
    CPhysActor* GetPhysicsActor() const;

private:
    void StepStraight(float dt);
    void PushCapsule(float dt);
    void StepCurve(float dt);
    void FinishCurve();
    void StepFlight(float dt);
    void StepTurn(float dt);
    void FollowCapsule();
    void Place();
    void FadeOffset(float dt);
    void Float(const float4x3& mxLocal);
    void KeepUpright(float4x3& mxWorld) const;
};
