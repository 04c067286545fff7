#pragma once
#include "ambient/CPatrolSwarm.h"
#include "ambient/CBodySwarmUnit.h"
#include "core/Vector.h"


// A dolphin of a school: a dynamic sphere held up by buoyancy, slowed by
// quadratic drag and driven by thrust at its nose. It swims toward its patrol
// target, glides at random and leaps out of the water when its jump timer
// runs out. Nothing harms it.
class CDolphinUnit : public CBodySwarmUnit, public IPatrolUnit {
public:
    struct SPhysParams : EdaxStruct {
        float m_fHitPoints = 0.0f;
        float m_fAnnihilateHitPoints = 0.0f;
        float m_fAfterLifeTime = 0.0f;
        float m_fPhysRad = 0.0f;
        float m_fMass = 0.0f;
        float m_fLever = 0.0f;
        float m_fBuoyancyLever = 0.0f;
        float m_fMaxLinearAcceleration = 0.0f;
        float m_fMinLinearAcceleration = 0.0f;
        float m_fLinearDamping = 0.0f;
        float m_fAngularDamping = 0.0f;
        float m_fMaxLinearSpeed = 0.0f;
        float m_fMinLinearSpeed = 0.0f;
        float m_fMaxAngularSpeed = 0.0f;
        float m_fMaxLeverYaw = 0.0f;
        float m_fMaxLeverPitch = 0.0f;
        float m_fClimbPitch = 0.0f;
        float m_fLandPitch = 0.0f;
        float m_fAniDelay = 0.0f;
        float m_fHoverInterval = 0.0f;
        float m_fJumpInterval = 0.0f;
        float m_fSplashVelThreshold = 0.0f;

        void Transfer(EdaxArchive& ar) override;
    };

    enum State { Swimming = 0, TakingOff = 1, Airborne = 2, Reentering = 3 };

    static constexpr int kCollisionGroup = 14;

    CDolphinUnit();

    // The upward force on a sphere of radius R whose centre is fDepth below
    // the surface (negative above it).
    static float BuoyancyForce(float fDepth, float fRad);

    void CopyKindFrom(const CSwarmUnit& other) override;
    void SetEnabled(bool bEnabled) override;
    void SetLocalMatrix(const float4x3& m) override;
    // At most one change of state per update.
    bool Update(const float4x3& mParentWorld) override;
    void Transfer(EdaxArchive& ar) override;
    // The record, then its physics, suspended.
    void LoadXml(XmlDocument& doc) override;
    void SetTarget(const float3& vcTarget) override { m_vcTarget = vcTarget; }

    // The physics-step handler: drag, buoyancy and thrust on the body.
    void Swim();

    int GetState() const noexcept { return m_nState; }
    bool IsGliding() const noexcept { return m_bGliding; }
    float GetJumpTimer() const noexcept { return m_fJumpTimer; }
    const float3& GetThrust() const noexcept { return m_vcThrust; }
    const float3& GetTarget() const noexcept { return m_vcTarget; }

    SPhysParams m_PhysParams;
    StringA m_sClashEffect;
    StringA m_sSplashEffect;

protected:
    CSwarmUnit* CreateEmpty() const override { return new CDolphinUnit; }

private:
    void CreatePhysics();
    void SwimTowards(const float3& vcForward, const float3& vcHeading, const float3& vcDir, float dt);
    void FollowFlightPath(const float3& vcHeading, float dt);
    void Animate(int nAnimation, float dt);

    int m_nState = Swimming;
    bool m_bDead = false;
    bool m_bGliding = false;
    float3 m_vcThrust;
    float3 m_vcThrustLever;
    float3 m_vcBuoyancyLever;
    float m_fAniTime = 0.0f;
    float m_fGlideTimer = 0.0f;
    float m_fJumpTimer = 0.0f;
    float m_fSplashSpeedSq = 0.0f;
    float m_fPrevDepth = 0.0f;
    float3 m_vcTarget;
};
