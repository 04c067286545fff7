#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/Vector.h"

class CPhysActor;

// A flat surface of a part: drag across its plane, at its pressure centre,
// while the part flies on its own body. A surface without a normal or a
// front is left out.
class CPlane : public CAirPlaneComponent {
public:
    // Beyond this speed across the plane the aerodynamics have blown up.
    static constexpr float kDivergedSpeed = 1e10f;

    void Transfer(EdaxArchive& ar) override;
    // Makes the normal and the front unit vectors, each on its own.
    void LoadXml(XmlDocument& doc) override;
    void ApplyForces(const float4x3& mxActorPose) override;
    // The centre follows the tree's mass across the plane.
    void OnMassChanged(float fMass, const float3& vcCenter) override;

    bool IsDisabled() const noexcept { return m_bDisabled; }
    float GetDragFactor() const noexcept { return m_fDragFactor; }
    // A vector made a unit vector; false for one that counts as zero.
    static bool MakeUnit(float3& v) noexcept;

    float3 m_vcPressureCenter;
    float3 m_vcPlaneNormal;
    float3 m_vcPlaneFront;
    float m_fArea = 0.0f;
    float m_fDragCoefficient = 0.0f;

protected:
    // The part's body while it may take forces; null otherwise.
    CPhysActor* ForcedActor() const;
    // The drag; the velocity at the centre in the part's axes comes back.
    // False when nothing more is to be applied: no body, or the part was
    // destroyed by diverging aerodynamics.
    bool ApplyDrag(CPhysActor& actor, const float4x3& mxActorPose, float3& vcVelocity);

    float m_fDragFactor = 0.0f;
    bool m_bDisabled = false;
};
