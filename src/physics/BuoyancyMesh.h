#pragma once
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "physics/BuoyancyResult.h"
#include "physics/PhysicsAPI.h"

#include <vector>

class CPhysActor;
class XMesh;

// A closed hull that floats a whole actor. The full mode integrates water
// columns over the hull's triangles against the sampled waves with drag; the
// simple mode takes the volume below the plane y = 0 by signed tetrahedra and
// pushes at its centre with a damped righting torque.
class BuoyancyMesh {
public:
    struct HullTriangle {
        uint32_t i[3] = {};
        float3 vNormal;
        float3 vCentroid;
        float3 vEdge1;
        float3 vEdge2;
        float fArea = 0.0f;
    };

    static constexpr float kMaxDragSpeed = 35.0f;
    static constexpr float kWaveClamp = 5.0f;

    explicit BuoyancyMesh(CPhysActor* pActor = nullptr);
    virtual ~BuoyancyMesh() = default;

    // A ".vq" mesh through the hull mesh source; false (no log line) for any
    // other extension, false with a line when the mesh cannot be had.
    bool LoadFromFile(const StringA& sName);
    // From the first subset of the first level; a mesh whose records would
    // be read out of bounds is refused with one log line.
    bool Build(const XMesh& mesh);
    static BuoyancyMesh* CreateBoxHull(CPhysActor* pActor, const AABB& box);
    bool Solve(const PhysicsAPI::WaterMedium& medium, BuoyancyResult& out);
    void GetLocalBounds(AABB& out) const;
    // A model's settings: a coefficient of 0 means unset (-1); unset ones
    // keep the hull's own; the height multiplier is kept within [0, 1].
    void ApplyCoefficients(float fPressure, float fFriction, float fViscosity, float fWaterHeightMul);

    uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size()); }
    const HullTriangle& GetTriangle(uint32_t t) const { return m_triangles[t]; }
    const std::vector<float3>& GetLocalVertices() const { return m_localVertices; }
    // The volume below a plane of the hull's faces seen from the box centre.
    float VolumeBelowPlane(const float3& vNormal, float fOffset, float3& vCentre) const;

    CPhysActor* m_pActor;
    StringA m_sName;
    const XMesh* m_pSourceMesh = nullptr;
    float3 m_vBoxCentre;
    float3 m_vBoxHalfSize;
    float m_fPressureCoef = 180.0f;
    float m_fFrictionCoef = 20.0f;
    float m_fViscosityCoef = 150.0f;
    float m_fWaterHeightMul = 0.0f;
    float3 m_vMassCentre;
    float4x3 m_mxPose;
    float3 m_vForce;
    float3 m_vTorque;
    float m_fVolume = 0.0f;
    float3 m_vCentre;
    bool m_bSimpleMode = false;
    std::vector<float> m_heights;

private:
    void SetGeometry(std::vector<float3> vertices, const std::vector<uint32_t>& triangles);
    bool IsNearWater() const;
    void TransformVertices();
    void SampleWaterHeights();
    void Integrate();
    void IntegrateTriangle(const HullTriangle& tri, const float4& q);
    void ApplyBuoyancyForce(const PhysicsAPI::WaterMedium& medium);
    void ApplyDrag();
    void SolveSimple(const PhysicsAPI::WaterMedium& medium);

    std::vector<HullTriangle> m_triangles;
    std::vector<float3> m_localVertices;
    std::vector<float4> m_worldVertices;
    mutable std::vector<float> m_distances;
    ARRAY<float4> m_circles;
};
