#pragma once
#include "ambient/CPatrolSwarm.h"
#include "ambient/CBodySwarmUnit.h"
#include "core/Matrix.h"
#include "core/Vector.h"

struct PhysContactInfo;
struct ProjectileHitReport;

// A bird of a flock: a kinematic sphere moved by its own flight model
// (thrust, quadratic drag, speed limits, bank), flapping toward its patrol
// target and gliding at random. A struck bird makes its flock migrate; one
// that runs out of hit points falls, splashes once and is removed.
class CBirdUnit : public CBodySwarmUnit, public IPatrolUnit {
public:
    struct SPhysParams : EdaxStruct {
        float m_fHitPoints = 0.0f;
        float m_fAnnihilateHitPoints = 0.0f;
        float m_fAfterLifeTime = 0.0f;
        float m_fPhysRad = 0.0f;
        float m_fMass = 0.0f;
        float m_fLever = 0.0f;
        float m_fMaxLinearAcceleration = 0.0f;
        float m_fMinLinearAcceleration = 0.0f;
        float m_fMaxAngularAcceleration = 0.0f;
        float m_fDeltaAcceleration = 0.0f;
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

        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr int kCollisionGroup = 4;
    // The height of the sea in the flock's frame: a dead bird splashes
    // through it, a live one never goes below it.
    static constexpr float kSeaLevel = 0.0f;

    CBirdUnit();

    void CopyKindFrom(const CSwarmUnit& other) override;
    // Creates the physics on the first enabling, then suspends or resumes it.
    void SetEnabled(bool bEnabled) override;
    // Takes position, heading and pitch from the matrix (level wings).
    void SetLocalMatrix(const float4x3& m) override;
    bool Update(const float4x3& mParentWorld) override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    void SetTarget(const float3& vcTarget) override { m_vcTarget = vcTarget; }

    // The physics-step handlers: the flight model over dt, a contact and a hit.
    void Fly(float dt);
    void OnContact(const PhysContactInfo& info);
    void OnHit(const ProjectileHitReport& report);

    bool IsDead() const noexcept { return m_bDead; }
    bool IsGliding() const noexcept { return m_bGliding; }
    const float3& GetVelocity() const noexcept { return m_vcLinearVelocity; }
    void SetVelocity(const float3& v) noexcept { m_vcLinearVelocity = v; }
    const float3& GetForce() const noexcept { return m_vcForce; }
    const float3& GetPosition() const noexcept { return m_vcPosition; }
    const float3& GetTarget() const noexcept { return m_vcTarget; }
    float GetBank() const noexcept { return m_fBank; }

    SPhysParams m_PhysParams;
    StringA m_sClashEffect;
    StringA m_sSplashEffect;

protected:
    CSwarmUnit* CreateEmpty() const override { return new CBirdUnit; }

private:
    void CreatePhysics();
    void Migrate();
    void BuildLocalMatrix();
    void SteerFlapping(const float3& vcDir, float dt);
    void Glide(float dt);
    bool Fall(float dt);
    void Animate(float fTime);

    bool m_bDead = false;
    bool m_bGliding = false;
    float3 m_vcForce;
    float3 m_vcInertia;
    float3 m_vcLinearVelocity;
    float3 m_vcAngularVelocity;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fBank = 0.0f;
    float3 m_vcPosition;
    float3x3 m_mxOrientation = float3x3::Identity();
    float m_fAniTime = 0.0f;
    float m_fGlideTimer = 0.0f;
    float m_fPrevHeight = 0.0f;
    float3 m_vcTarget;
    float m_fMaxLinearSpeedSq = 0.0f;
    float m_fMaxAngularSpeedSq = 0.0f;
};
