#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "physics/BuoyancyResult.h"
#include "physics/WaterSeam.h"

#include <memory>

class CPhysActor;
class WaterMesh;

// Makes shapes float: for one shape's world-space mesh it integrates the
// displaced volume, its centre and the drag against the water surface, then
// pushes the actor. The process-wide solver keeps the wave state of the
// current physics step and the coefficient triple of the actor being solved;
// each floating shape has its own solver, which copies both before sampling.
class CBuoyancySolver {
public:
    static constexpr float kPressureDumpFactor = 200.0f;
    static constexpr float kFrictionDumpFactor = 30.0f;
    static constexpr float kViscosityDumpFactor = 150.0f;
    static constexpr float kGravity = 9.8f;
    // Local waves are gathered within at least this radius of an actor.
    static constexpr float kMinWaveRadius = 25.0f;

    CBuoyancySolver() = default;
    virtual ~CBuoyancySolver() = default;
    CBuoyancySolver(const CBuoyancySolver&) = delete;
    CBuoyancySolver& operator=(const CBuoyancySolver&) = delete;

    // Takes the water's state at the time; the record is made on first use.
    void TakeWaveSnapshot(const WaterSeam& water, float fTime);
    // Null until a water object gave a snapshot.
    const WaveSnapshot* GetWaveState() const { return m_pWaveState.get(); }

    // Records the triple; a component of exactly 1 or -1 takes the
    // configured factor, any other value stands for itself.
    void SetCoefficients(const float3& c);
    const float3& GetCoefficients() const { return m_vCoefficients; }
    void ResetResults();
    void SampleWaterHeights(CPhysActor& actor, const WaterMesh& mesh);
    void Integrate(CPhysActor& actor, const float4x3& pose, const WaterMesh& mesh);
    void ApplyBuoyancyForce(CPhysActor& actor);
    void ApplyDrag(CPhysActor& actor);
    // Pushes the actor with the drag, cut so that it cannot overshoot the
    // speed along the motion, and turns it with the torque (both hull and
    // shape drag go through here).
    static void ApplyLimitedDrag(CPhysActor& actor, float3& vForce, const float3& vTorque);
    // The circles around an actor within which local waves are gathered:
    // one at its position, as wide as its owner (at least 25), none without one.
    static void OwnerCircles(CPhysActor& actor, ARRAY<float4>& circles);
    WaveSnapshot* GetWaveStateForUpdate() { return m_pWaveState.get(); }
    // Where the surface cuts a triangle with one corner apart from the other
    // two: that corner m, the fractions t1, t2 of its edges on its side and
    // the centroid G of the corner piece.
    struct SurfaceSplit {
        int m;
        float t1;
        float t2;
        float3 G;
    };
    static SurfaceSplit SplitAtSurface(const float3 p[3], const float d[3], int nAbove);
    // The centre of a triangle's water column (Q: the centroid of its wet part).
    static float3 ColumnCentre(const float3 p[3], const float h[3], const float d[3], int nAbove, const float3& Q);
    // One shape's whole solve, on its world-space mesh.
    void SolveShape(CPhysActor& actor, const float4x3& pose, WaterMesh& mesh);
    // The submerged fraction of one world triangle and the centre of that part.
    float GetTriangleSubmersion(const float3& a, const float3& b, const float3& c, float3& vPoint);

    float GetVolume() const { return m_fVolume; }
    BuoyancyResult GetResult() const { return {m_fVolume, m_vCentre, m_vDragTorque, m_vDragForce}; }
    const float3& GetLocalCentre() const { return m_vLocalCentre; }

    ARRAY<float> m_vecHeights;
    float m_fEpsilon = 1.1920929e-07f;
    float4x3 m_mxPose = float4x3::Identity();
    float4x3 m_mxInvPose = float4x3::Identity();
    int32_t m_bNormalPressure = 0;
    float m_fMediumDensity = 1000.0f;
    float m_fPressureFactor = kPressureDumpFactor;
    float m_fFrictionFactor = kFrictionDumpFactor;
    float m_fViscosityFactor = kViscosityDumpFactor;
    float m_fPressureDumpFactor = kPressureDumpFactor;
    float m_fFrictionDumpFactor = kFrictionDumpFactor;
    float m_fViscosityDumpFactor = kViscosityDumpFactor;
    float m_fVolume = 0.0f;
    float3 m_vLocalCentre;
    float3 m_vCentre;
    float3 m_vDragForce;
    float3 m_vDragTorque;
    float3 m_vMassCentre;

private:
    // The depths of a triangle's corners (pushed off the surface by epsilon)
    // and how many lie above water.
    int Depths(const float h[3], const float3 p[3], float d[3]) const;
    void AddTriangle(CPhysActor& actor, const float3 p[3], const float h[3]);
    float HeightAt(const WaterSeam* pWater, float x, float z) const;

    std::unique_ptr<WaveSnapshot> m_pWaveState;
    float3 m_vCoefficients{1.0f, 1.0f, 1.0f};
    ARRAY<float4> m_vecCircles;
};
