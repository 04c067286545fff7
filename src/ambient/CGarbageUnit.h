#pragma once
#include "ambient/CBodySwarmUnit.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>

#include <memory>

class CPhysActor;
class CPhysModel;
class CParticleEmitter;
struct PhysContactInfo;
struct ProjectileHitReport;

// A floating piece of garbage: a sphere body the water carries through
// buoyancy at a few mass points, pushed and worn down by bullets and
// impacts, awake only near the camera, breaking into a fragments swarm when
// its hit points run out.
class CGarbageUnit : public CBodySwarmUnit {
public:
    struct SPhysPoint : EdaxStruct {
        float3 m_vcLocalPos;
        float m_fRad = 0.0f;
        float m_fMass = 0.0f;

        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr int kCollisionGroup = 14;

    CGarbageUnit();
    ~CGarbageUnit() override;

    // The upward force on a point of radius R whose depth below the surface
    // is fDepth (negative above it), with u the random draw in [0, 1].
    static float BuoyancyForce(float fDepth, float fRad, float u);

    void CopyKindFrom(const CSwarmUnit& other) override;
    // Creates the physics on the first enabling, then suspends or resumes it.
    void SetEnabled(bool bEnabled) override;
    bool Update(const float4x3& mParentWorld) override;
    void SetLocalMatrix(const float4x3& m) override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    // The physics-step handlers.
    void ApplyBuoyancy();
    void OnImpact(const PhysContactInfo& info);
    void OnHit(const ProjectileHitReport& report);

    float GetTotalMass() const noexcept { return m_fTotalMass; }
    const float3& GetCentreOfMass() const noexcept { return m_vcCentreOfMass; }
    float GetHitPoints() const noexcept { return m_fHitPoints; }
    void SetHitPoints(float f) noexcept { m_fHitPoints = f; }
    CParticleEmitter* GetEmitter() const;

    float m_fPhysRad = 0.0f;
    float m_fLinearDamping = 0.0f;
    float m_fAngularDamping = 0.0f;
    float m_fHitPoints = 0.0f;
    float m_fImpactThreshold = 0.0f;
    float m_fSplashSpeed = 0.0f;
    StringA m_sFragments;
    StringA m_sMaterial;
    ARRAY<SPhysPoint> m_vecPoint;
    StringA m_sEmitter;
    // Started where the unit crosses the sea level faster than
    // m_fSplashSpeed. No description key fills it; copies carry it.
    StringA m_sSplashEffect;

protected:
    CSwarmUnit* CreateEmpty() const override { return new CGarbageUnit; }

private:
    void ComputeMassProperties();
    void CreatePhysics();
    void ReplaceEmitter(bool bHadOne);
    void ReleaseEmitter();
    void Break();
    void SplashWhenCrossing(const float3& vcPosition);

    float m_fTotalMass = 0.0f;
    float3 m_vcCentreOfMass;
    float m_fSplashSpeedSq = 0.0f;
    float m_fPrevHeight = 0.0f;
    ObjectPtr m_pEmitter;
};
