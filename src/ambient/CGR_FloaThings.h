#pragma once
#include "ambient/CGR_Ancestor.h"

#include <sigc++/connection.h>

struct PhysContactInfo;
struct ProjectileHitReport;

// Floating debris (barrels, boxes, boards): a sphere body held up by two
// buoyancy points, dragged, turned upright about its first axis, asleep far
// from the camera, worn down by bullets, explosions and rams, and breaking
// into fragments of its part mesh when its strength runs out.
class CGR_FloaThings : public CGR_Ancestor {
public:
    static const char TYPEID[];

    static constexpr float kSleepDistance = 800.0f;
    static constexpr float kBuoyancyScale = 25.0f;
    static constexpr float kRightingTorque = 0.1f;
    static constexpr float kWakeCounter = 0.4f;
    static constexpr int kFragments = 10;

    struct SpawnRecord {
        float3 position;
        float heading = 0.0f;
        float tilt = 0.0f;
        float radius = 0.5f;
        float topHeight = 0.5f;
        float bottomHeight = 0.5f;
        float bottomBuoyancy = 0.1f;
        float topBuoyancy = 0.3f;
        float linearDrag = 0.9f;
        float angularDrag = 0.98f;
        float strength = 200.0f;
        bool explosive = false;
        float ramThreshold = 12.0f;
        float waterlineOffset = 0.3f;
        StringA mesh = "barrel_part.vq";
        StringA kind = "BARREL";
    };

    // Sets the sub-kind's values and its spawn clearance; false (nothing
    // set) for a text that names no sub-kind.
    static bool ApplySubKind(SpawnRecord& record, const StringA& sSubKind, float& fClearance);

    CGR_FloaThings();
    ~CGR_FloaThings() override;

    void Create(const SpawnRecord& record);
    bool Update(const float4x3& mParentWorld) override;

    // Physics-step handlers.
    void OnPhysicsStep();
    void OnHit(const ProjectileHitReport& report);
    void OnContact(const PhysContactInfo& info);
    // Spawns the fragments when the strength is gone and sinks the thing.
    void BreakApart();

    float GetStrength() const noexcept { return m_fStrength; }
    void SetStrength(float f) noexcept { m_fStrength = f; }
    const float3& GetBurst() const noexcept { return m_vcBurst; }
    float GetSpread() const noexcept { return m_fSpread; }
    const StringA& GetMeshName() const noexcept { return m_sMeshName; }
    bool IsExplosive() const noexcept { return m_bExplosive; }
    void SetExplosive(bool b) noexcept { m_bExplosive = b; }
    float GetMass() const noexcept { return m_fMass; }

private:
    void ApplyBuoyancy(CPhysActor& actor, const float4x3& pose);
    void CheckBroken();

    float m_fHeading = 0.0f;
    float m_fTilt = 0.0f;
    float m_fTopHeight = 0.0f;
    float m_fBottomHeight = 0.0f;
    float m_fBottomBuoyancy = 0.0f;
    float m_fTopBuoyancy = 0.0f;
    float m_fMass = 0.0f;
    float3 m_vcTopPoint;
    float3 m_vcBottomPoint;
    float m_fLinearDrag = 0.0f;
    float m_fAngularDrag = 0.0f;
    float m_fStrength = 0.0f;
    float m_fRamThreshold = 0.0f;
    float m_fWaterlineOffset = 0.0f;
    bool m_bExplosive = false;
    StringA m_sMeshName;
    float m_fSpread = 0.0f;
    float3 m_vcBurst;

    sigc::connection m_connStep;
    sigc::connection m_connContact;
    sigc::connection m_connHit;
};
