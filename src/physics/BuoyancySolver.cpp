/*
 * Computes lift and drag of single shapes from their water meshes, and holds the surface split,
 * column centre and drag helpers that the hull solver uses too. TakeWaveSnapshot records the waves
 * at one time; a solver other than the shared one copies that snapshot in SampleWaterHeights.
 * SolveShape samples a height per vertex, lets Integrate sum volume, centre and drag over the
 * triangles, then applies the forces. ResetResults has to come before a solve, because Integrate
 * adds to m_fVolume without clearing it. The mesh's world vertices must already match the pose.
 */
#include "physics/BuoyancySolver.h"

#include "physics/GuardedMath.h"
#include "physics/PhysActor.h"
#include "physics/PhysOwner.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterMesh.h"

#include <cmath>

namespace {

// Both 1 and -1 stand for unset and give the configured factor; any other value, 0 included, is
// taken as it is.
float EffectiveFactor(float c, float fConfigured) { return c == 1.0f || c == -1.0f ? fConfigured : c; }

} // namespace

// Where the surface cuts a triangle with one corner apart from the other
// two (above when one is above, under when two are): that corner m, the
// fractions t1 and t2 of its two edges that lie on its side, and the
// centroid G of the corner piece.
CBuoyancySolver::SurfaceSplit CBuoyancySolver::SplitAtSurface(const float3 p[3], const float d[3], int nAbove)
{
    SurfaceSplit split{};
    // With one corner above, m is the negative one; with two above, it is the one that is not.
    // nAbove must be 1 or 2.
    for (int k = 0; k < 3; ++k)
        if ((d[k] < 0.0f) == (nAbove == 1))
            split.m = k;
    const int m = split.m, m1 = (m + 1) % 3, m2 = (m + 2) % 3;
    // Depths of -1 at m and 3 at m1 give t1 = 0.25. The callers keep depths away from 0, and so
    // the divisors too.
    split.t1 = d[m] / (d[m] - d[m1]);
    split.t2 = d[m] / (d[m] - d[m2]);
    // The mean of corner m and the two cut points, p[m] + (p[m1] - p[m]) * t1 and its like for m2,
    // gathered by corner.
    split.G = (p[m] * (3.0f - split.t1 - split.t2) + p[m1] * split.t1 + p[m2] * split.t2) / 3.0f;
    return split;
}

// The centre of the water column between a triangle and the surface. Under
// water the depth is linear over the triangle, so the column's centroid
// leans towards its deeper corners; a triangle crossing the surface stands
// at the centroid of its wet part, halfway up to the surface.
float3 CBuoyancySolver::ColumnCentre(const float3 p[3], const float h[3], const float d[3], int nAbove, const float3& Q)
{
    const float fSurface = (h[0] + h[1] + h[2]) / 3.0f;
    if (nAbove != 0)
        return {Q.x, 0.5f * (Q.y + fSurface), Q.z};
    const float S = d[0] + d[1] + d[2];
    const float fSquares = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float fInv = SafeReciprocal(4.0f * S);
    const float3 vSum = p[0] + p[1] + p[2];
    const float3 vWeighted = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    // Each corner weighs (S + d) / (4S): depths 1, 1 and 2 give 5/16, 5/16 and 6/16.
    const float3 c = (vSum * S + vWeighted) * fInv;
    // Equal depths of 2 give S = 6 and 48 / 48 = 1, half the depth below the surface.
    return {c.x, fSurface - (S * S + fSquares) * SafeReciprocal(8.0f * S), c.z};
}

// The snapshot is created on first use and refilled later; while there is none, HeightAt answers
// 0, a flat surface.
void CBuoyancySolver::TakeWaveSnapshot(const WaterSeam& water, float fTime)
{
    if (!m_pWaveState)
        m_pWaveState = water.CreateSnapshot();
    if (m_pWaveState)
        water.MakeHeightSnapshot(*m_pWaveState, fTime);
}

void CBuoyancySolver::SetCoefficients(const float3& c)
{
    m_vCoefficients = c;
    m_fPressureFactor = EffectiveFactor(c.x, m_fPressureDumpFactor);
    m_fFrictionFactor = EffectiveFactor(c.y, m_fFrictionDumpFactor);
    m_fViscosityFactor = EffectiveFactor(c.z, m_fViscosityDumpFactor);
}

void CBuoyancySolver::ResetResults()
{
    m_fVolume = 0.0f;
    m_vLocalCentre = {};
    m_vCentre = {};
    m_vDragForce = {};
    m_vDragTorque = {};
    m_vMassCentre = {};
}

float CBuoyancySolver::HeightAt(const WaterSeam* pWater, float x, float z) const
{
    if (!pWater || !m_pWaveState)
        return 0.0f;
    return pWater->GetWaterHeightWithWaves(*m_pWaveState, x, z);
}

void CBuoyancySolver::SampleWaterHeights(CPhysActor& actor, const WaterMesh& mesh)
{
    WaterSeam* pWater = WaterSeam::Current();
    const bool bWater = pWater && pWater->IsInitialized();
    const CBuoyancySolver* pShared = PhysicsAPI::Instance().GetBuoyancySolver();
    // A separate solver follows the shared one, so that shapes meet the same waves and
    // coefficients; the factors are worked out again from this solver's own configured values.
    if (pShared && pShared != this) {
        SetCoefficients(pShared->m_vCoefficients);
        if (bWater && pShared->m_pWaveState) {
            if (!m_pWaveState)
                m_pWaveState = pWater->CreateSnapshot();
            if (m_pWaveState)
                pWater->CopySnapshot(*m_pWaveState, *pShared->m_pWaveState);
        }
    }
    if (bWater && m_pWaveState) {
        OwnerCircles(actor, m_vecCircles);
        pWater->CollectWaveSourcesNear(*m_pWaveState, m_vecCircles);
    }
    if (m_vecHeights.GetSize() != mesh.m_nVertices)
        m_vecHeights.SetSize(mesh.m_nVertices);
    for (uint32_t i = 0; i < mesh.m_nVertices; ++i) {
        const float3& v = mesh.m_vecWorldVertices[i];
        m_vecHeights[i] = bWater ? HeightAt(pWater, v.x, v.z) : 0.0f;
    }
}

int CBuoyancySolver::Depths(const float h[3], const float3 p[3], float d[3]) const
{
    int nAbove = 0;
    for (int k = 2; k >= 0; --k) {
        // Positive under water; a corner level with the surface counts as under, at +m_fEpsilon.
        d[k] = h[k] - p[k].y;
        if (d[k] < 0.0f) {
            d[k] -= m_fEpsilon;
            ++nAbove;
        } else {
            d[k] += m_fEpsilon;
        }
    }
    return nAbove;
}

void CBuoyancySolver::Integrate(CPhysActor& actor, const float4x3& pose, const WaterMesh& mesh)
{
    m_mxPose = pose;
    m_mxInvPose = GuardedAffineInverse(pose);
    m_vLocalCentre = {};
    m_vDragForce = {};
    m_vDragTorque = {};
    m_vMassCentre = actor.GetCMassGlobalPosition();
    for (uint32_t t = 0; t < mesh.m_nTriangles; ++t) {
        const uint32_t* pIndex = mesh.Triangle(t);
        const float3 p[3] = {mesh.m_vecWorldVertices[pIndex[0]], mesh.m_vecWorldVertices[pIndex[1]],
                             mesh.m_vecWorldVertices[pIndex[2]]};
        const float h[3] = {m_vecHeights[pIndex[0]], m_vecHeights[pIndex[1]], m_vecHeights[pIndex[2]]};
        AddTriangle(actor, p, h);
    }
    // Up to here m_vLocalCentre holds a world-space sum of column centres times 6V. Only the last
    // line turns it into the centre in the pose's space, while m_vCentre keeps the world one.
    if (m_fVolume > m_fEpsilon)
        m_vLocalCentre *= (1.0f / 6.0f) / m_fVolume;
    m_vCentre = m_vLocalCentre;
    m_vLocalCentre = TransformPoint(m_vCentre, m_mxInvPose);
}

void CBuoyancySolver::AddTriangle(CPhysActor& actor, const float3 p[3], const float h[3])
{
    float d[3];
    const int nAbove = Depths(h, p, d);
    if (nAbove == 3)
        return;
    const float3 n = Cross(p[1] - p[0], p[2] - p[0]);
    const float L = Length(n);
    const float3 N = n * SafeReciprocal(L);
    float V = 0.0f;
    float Lsub = L;
    float3 Q;
    const float3 C = (p[0] + p[1] + p[2]) / 3.0f;
    if (nAbove == 0) {
        // n is twice the area long, hence the half. A level face of area 2 facing down has n.y =
        // -4 and at depth 3 gives V = 6; facing up it would subtract.
        V = -0.5f * n.y * (d[0] + d[1] + d[2]) / 3.0f;
        Q = C;
    } else {
        const SurfaceSplit split = SplitAtSurface(p, d, nAbove);
        const float t1 = split.t1, t2 = split.t2, &dm = d[split.m];
        const float3& G = split.G;
        if (nAbove == 1) {
            const float k = t1 * t2;
            V = -0.5f * n.y * (std::fabs(dm) + d[(split.m + 1) % 3] + d[(split.m + 2) % 3]) / 3.0f * (1.0f - k);
            Lsub = L * (1.0f - k);
            Q = (C - G * k) * SafeReciprocal(1.0f - k);
        } else {
            // dm / 3 is the mean depth, as the piece's other two corners lie on the surface, and L
            // * t1 * t2 / 2 is its area.
            V = -(1.0f / 6.0f) * N.y * dm * L * t1 * t2;
            Lsub = L * t1 * t2;
            Q = G;
        }
    }
    m_fVolume += V;
    m_vLocalCentre += ColumnCentre(p, h, d, nAbove, Q) * (6.0f * V);
    // In this mode the lift acts here per triangle, and SolveShape leaves out both the lift at the
    // centre and the summed drag.
    if (m_bNormalPressure)
        actor.AddForceAtPos(-N * (m_fMediumDensity * V * kGravity), Q);
    // Drag on the submerged part.
    const float3 v = actor.GetPointVelocity(Q);
    const float w = LengthSq(v);
    if (w < m_fEpsilon)
        return;
    const float vn = Dot(v, n);
    if (vn < m_fEpsilon && m_fViscosityFactor == 0.0f)
        return;
    const float3 u = v * SafeReciprocal(std::sqrt(w));
    const float c = Dot(u, N);
    const float A = 0.5f * Lsub;
    float3 F;
    // On a receding face c is below 0, so a positive viscosity factor also acts against the
    // motion.
    if (vn >= m_fEpsilon)
        F = -N * (m_fPressureFactor * c * A * w) - u * (m_fFrictionFactor * A * w);
    else
        F = u * (m_fViscosityFactor * c * A * w);
    m_vDragForce += F;
    m_vDragTorque += Cross(Q - m_vMassCentre, F);
}

void CBuoyancySolver::ApplyBuoyancyForce(CPhysActor& actor)
{
    if (actor.IsImmovable())
        return;
    actor.AddForceAtPos({0.0f, m_fVolume * m_fMediumDensity * kGravity, 0.0f}, m_vCentre);
}

// vForce goes by reference: after the call it holds the force that was given to the actor.
void CBuoyancySolver::ApplyLimitedDrag(CPhysActor& actor, float3& vForce, const float3& vTorque)
{
    const float3 v = actor.GetLinearVelocity();
    const float fMass = actor.GetMass();
    const float dt = PhysicsAPI::Instance().GetStep();
    float3 dv = vForce * (dt * SafeReciprocal(fMass));
    const float3 u = LengthSq(v) >= 1e-6f ? v * SafeReciprocal(Length(v)) : v;
    const float d = Dot(v - dv, u);
    if (d < 0.0f) {
        // The change would overshoot the speed along the motion: cut it there.
        dv += u * d;
        vForce = dv * (fMass * SafeReciprocal(dt));
    }
    actor.AddForce(vForce);
    if (!actor.IsImmovable() && IsValidFloat3(vTorque))
        actor.AddTorque(vTorque);
}

void CBuoyancySolver::ApplyDrag(CPhysActor& actor) { ApplyLimitedDrag(actor, m_vDragForce, m_vDragTorque); }

// Gives at most one circle, its centre in xyz and its radius in w, not under kMinWaveRadius. An
// actor without an owner leaves the list empty.
void CBuoyancySolver::OwnerCircles(CPhysActor& actor, ARRAY<float4>& circles)
{
    circles.SetSize(0);
    if (const IPhysOwner* pOwner = actor.GetOwner()) {
        const float3 p = actor.GetGlobalPosition();
        circles.Add(float4(p, std::max(pOwner->GetBoundingRadius(), kMinWaveRadius)));
    }
}

void CBuoyancySolver::SolveShape(CPhysActor& actor, const float4x3& pose, WaterMesh& mesh)
{
    SampleWaterHeights(actor, mesh);
    Integrate(actor, pose, mesh);
    if (!m_bNormalPressure) {
        ApplyBuoyancyForce(actor);
        ApplyDrag(actor);
    }
}

// Returns the wet share of the triangle, from 0 to 1, with that part's centroid in vPoint. A
// wholly dry triangle leaves vPoint untouched. The waves are those of the last snapshot; none is
// taken here.
float CBuoyancySolver::GetTriangleSubmersion(const float3& a, const float3& b, const float3& c, float3& vPoint)
{
    WaterSeam* pWater = WaterSeam::Current();
    const bool bWater = pWater && pWater->IsInitialized();
    const float3 p[3] = {a, b, c};
    float h[3] = {};
    for (int k = 0; k < 3; ++k)
        h[k] = bWater ? HeightAt(pWater, p[k].x, p[k].z) : 0.0f;
    float d[3];
    const int nAbove = Depths(h, p, d);
    if (nAbove == 3)
        return 0.0f;
    const float3 C = (a + b + c) / 3.0f;
    if (nAbove == 0) {
        vPoint = C;
        return 1.0f;
    }
    const SurfaceSplit split = SplitAtSurface(p, d, nAbove);
    const float t1 = split.t1, t2 = split.t2;
    const float3& G = split.G;
    if (nAbove == 1) {
        // Cuts at 0.5 and 0.5 take away k = 0.25, so 0.75 is returned.
        const float k = t1 * t2;
        vPoint = (C - G * k) * SafeReciprocal(1.0f - k);
        return 1.0f - k < m_fEpsilon ? 0.0f : 1.0f - k;
    }
    vPoint = G;
    return t1 * t2;
}
