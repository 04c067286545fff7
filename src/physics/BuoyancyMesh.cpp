/*
 * Floats an actor on a closed triangle hull and reports the submerged volume, its centre, force
 * and torque. A hull comes from a mesh or a box, and both ways end in SetGeometry, which keeps the
 * per-vertex arrays equally long. Solve reads the actor's pose and mass centre, rejects hulls
 * above the water, then either sums water columns and drag per triangle or takes the volume below
 * y = 0. The steps pass results on through members, so their order in Solve matters. Normals must
 * point out of the hull, else volumes change sign.
 */
#include "physics/BuoyancyMesh.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Quaternion.h"
#include "physics/BuoyancySolver.h"
#include "physics/HullMeshSource.h"
#include "physics/PhysActor.h"
#include "physics/WaterSeam.h"
#include "scene/XMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kHullSource = "PHYSICS/BuoyancyMesh";
constexpr float kHullEpsilon = 0.0001f;

// 1/sqrt(w) by one Newton step from the classic first guess.
float HullFastInverseSqrt(float w)
{
    // Shifting the bits halves the exponent and the subtraction negates it. The result is within
    // about 0.2 percent for positive normal w, which the caller's test against kHullEpsilon
    // provides.
    const uint32_t i = 0x5F3759DFu - (std::bit_cast<uint32_t>(w) >> 1);
    const float y = std::bit_cast<float>(i);
    return y * (1.5f - 0.5f * w * y * y);
}

Quaternion HullQuat(const float4& q) { return {q.x, q.y, q.z, q.w}; }

StringA TrimHullPath(const StringA& sName)
{
    std::string s = sName.c_str();
    const size_t nFirst = s.find_first_not_of(" \t\n");
    if (nFirst == std::string::npos)
        return StringA();
    s = s.substr(nFirst);
    s.erase(s.find_last_not_of(" \t\n") + 1);
    return StringA(s.c_str());
}

} // namespace

BuoyancyMesh::BuoyancyMesh(CPhysActor* pActor) : m_pActor(pActor) {}

bool BuoyancyMesh::LoadFromFile(const StringA& sName)
{
    const StringA sPath = CFileSystem::Instance().FindFile(TrimHullPath(sName), true);
    const uint32_t n = sPath.GetLength();
    // The length is checked first because n - 3 on a shorter path would wrap round and point
    // outside the string.
    if (n < 3 || strcasecmp(sPath.c_str() + n - 3, ".vq") != 0)
        return false;
    const XMesh* pMesh = HullMeshSource::GetMesh(sPath);
    if (!pMesh) {
        Logger::Instance().Log(Logger::Warning, kHullSource, __LINE__, "can't load water buoyancy hull!");
        return false;
    }
    return Build(*pMesh);
}

bool BuoyancyMesh::Build(const XMesh& mesh)
{
    m_pSourceMesh = &mesh;
    if (mesh.m_aLevels.IsEmpty() || mesh.m_aLevels[0].m_aSubsets.IsEmpty())
        return false;
    const XSubset& subset = mesh.m_aLevels[0].m_aSubsets[0];
    const uint32_t nVertices = subset.m_nVertexCount;
    const uint32_t nIndices = subset.m_aIndices.GetSize();
    if (nVertices == 0 || nIndices == 0 || subset.m_aStreams.IsEmpty())
        return false;
    // Nothing is read before the records are known to hold it.
    const XVertexStream& stream = subset.m_aStreams[0];
    const int nOffset = stream.FindElementOffset(XVertexStream::Position, 0);
    const uint32_t nStride = stream.m_wStride;
    // 64 bits keep the product from wrapping, which would let a short stream pass the size test
    // below.
    const uint64_t nNeeded = uint64_t(nVertices) * nStride;
    const char* pszProblem = nullptr;
    if (nOffset < 0)
        pszProblem = "no position element";
    else if (nStride < 12 || uint32_t(nOffset) + 12 > nStride)
        pszProblem = "vertex stride too small";
    else if (nNeeded > stream.m_aData.GetSize())
        pszProblem = "vertex data shorter than its count";
    // Only whole triangles are checked, as only they are used: of 11 indices the last 2 are left
    // out.
    for (uint32_t i = 0; !pszProblem && i < nIndices / 3 * 3; ++i)
        if (subset.m_aIndices[i] >= nVertices)
            pszProblem = "index past the vertices";
    if (pszProblem) {
        Logger::Instance().Log(Logger::Warning, kHullSource, __LINE__, "Buoyancy hull %s refused: %s",
                               mesh.m_sPath.c_str(), pszProblem);
        return false;
    }
    std::vector<float3> vertices(nVertices);
    for (uint32_t k = 0; k < nVertices; ++k)
        std::memcpy(&vertices[k], stream.m_aData.GetData() + size_t(k) * nStride + size_t(nOffset), sizeof(float3));
    // The file's winding is reversed so that the normals point out of the hull.
    std::vector<uint32_t> triangles;
    triangles.reserve(nIndices / 3 * 3);
    for (uint32_t t = 0; t < nIndices / 3; ++t)
        triangles.insert(triangles.end(), {subset.m_aIndices[3 * t], subset.m_aIndices[3 * t + 2],
                                           subset.m_aIndices[3 * t + 1]});
    SetGeometry(std::move(vertices), triangles);
    return true;
}

// Takes over the vertices and derives from them what the solvers read. Each index must be below
// the vertex count, which Build checks and CreateBoxHull's fixed list meets; nothing is tested
// here.
void BuoyancyMesh::SetGeometry(std::vector<float3> vertices, const std::vector<uint32_t>& triangles)
{
    m_localVertices = std::move(vertices);
    m_worldVertices.assign(m_localVertices.size(), float4{});
    m_heights.assign(m_localVertices.size(), 0.0f);
    m_distances.assign(m_localVertices.size(), 0.0f);
    m_triangles.assign(triangles.size() / 3, HullTriangle{});
    for (size_t t = 0; t < m_triangles.size(); ++t) {
        HullTriangle& tri = m_triangles[t];
        std::copy_n(&triangles[3 * t], 3, tri.i);
        const float3& p0 = m_localVertices[tri.i[0]];
        const float3& p1 = m_localVertices[tri.i[1]];
        const float3& p2 = m_localVertices[tri.i[2]];
        tri.vCentroid = (p0 + p1 + p2) * 0.33333331f;
        const float3 e1 = p1 - p0, e2 = p2 - p0;
        const float3 n = Cross(e1, e2);
        const float L = Length(n);
        // The cross product's length is twice the area: legs of 2 and 3 at a right angle give 6,
        // hence 3. A degenerate triangle keeps area 0, by which IntegrateTriangle skips it.
        if (L > 1e-6f) {
            tri.fArea = L * 0.5f;
            tri.vNormal = n / L;
            tri.vEdge1 = e1;
            tri.vEdge2 = e2;
        }
    }
    AABB box = AABB::Empty();
    for (const float3& v : m_localVertices)
        box.AddPoint(v);
    m_vBoxCentre = (box.m_vcMin + box.m_vcMax) * 0.5f;
    const float3 size = box.m_vcMax - box.m_vcMin;
    m_vBoxHalfSize = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
}

// The caller owns the returned hull. Its twelve triangles already have their normals outwards, so
// they go to SetGeometry without the swap that Build makes.
BuoyancyMesh* BuoyancyMesh::CreateBoxHull(CPhysActor* pActor, const AABB& box)
{
    auto* pHull = new BuoyancyMesh(pActor);
    pHull->m_sName = "no_mesh_file";
    const float3 b = box.m_vcMin;
    const float3 s = box.m_vcMax - box.m_vcMin;
    std::vector<float3> corners = {b,
                                   b + float3{0, s.y, 0},
                                   b + float3{s.x, s.y, 0},
                                   b + float3{s.x, 0, 0},
                                   b + float3{0, 0, s.z},
                                   b + float3{0, s.y, s.z},
                                   b + float3{s.x, s.y, s.z},
                                   b + float3{s.x, 0, s.z}};
    pHull->SetGeometry(std::move(corners), {5, 1, 0, 4, 5, 0, 6, 5, 4, 7, 6, 4, 2, 6, 7, 3, 2, 7,
                                            1, 2, 3, 0, 1, 3, 7, 4, 0, 3, 7, 0, 5, 2, 1, 5, 6, 2});
    pHull->m_vBoxCentre = (box.m_vcMin + box.m_vcMax) * 0.5f;
    pHull->m_vBoxHalfSize = s * 0.5f;
    return pHull;
}

void BuoyancyMesh::GetLocalBounds(AABB& out) const
{
    out = AABB::FromPoints(m_vBoxCentre - m_vBoxHalfSize, m_vBoxCentre + m_vBoxHalfSize);
}

void BuoyancyMesh::ApplyCoefficients(float fPressure, float fFriction, float fViscosity, float fWaterHeightMul)
{
    auto apply = [](float fValue, float& fTarget) {
        // As 0 turns into -1, no coefficient can be set to 0 here: (0, 35, -1, 2) changes only the
        // friction, to 35, and the height multiplier becomes 1.
        if (fValue == 0.0f)
            fValue = -1.0f;
        if (fValue != -1.0f && std::isfinite(fValue))
            fTarget = fValue;
    };
    apply(fPressure, m_fPressureCoef);
    apply(fFriction, m_fFrictionCoef);
    apply(fViscosity, m_fViscosityCoef);
    m_fWaterHeightMul = std::isfinite(fWaterHeightMul) ? std::clamp(fWaterHeightMul, 0.0f, 1.0f) : 1.0f;
}

// Forces reach the actor inside this call; out only reports. Its force is the drag in the full
// mode but the lift in the simple one. Without an actor out is left untouched; above water, or
// with a volume of at most kHullEpsilon, it is cleared.
bool BuoyancyMesh::Solve(const PhysicsAPI::WaterMedium& medium, BuoyancyResult& out)
{
    if (!m_pActor)
        return false;
    m_vMassCentre = m_pActor->GetCMassGlobalPosition();
    m_mxPose = m_pActor->GetGlobalPose();
    m_fVolume = 0.0f;
    if (!IsNearWater()) {
        out.Reset();
        return false;
    }
    if (m_bSimpleMode) {
        SolveSimple(medium);
    } else {
        // Heights are sampled at the world vertices, Integrate needs both, and the two force steps
        // use its sums.
        TransformVertices();
        SampleWaterHeights();
        Integrate();
        ApplyBuoyancyForce(medium);
        ApplyDrag();
    }
    if (m_fVolume > kHullEpsilon) {
        out = {m_fVolume, m_vCentre, m_vTorque, m_vForce};
        return true;
    }
    out.Reset();
    return false;
}

bool BuoyancyMesh::IsNearWater() const
{
    const Quaternion q = HullQuat(m_pActor->GetGlobalOrientationQuat());
    const float3 p = m_pActor->GetGlobalPosition();
    const float3 c = QuaternionRotate(m_vBoxCentre, q);
    const float3 ax = QuaternionRotate({1, 0, 0}, q), ay = QuaternionRotate({0, 1, 0}, q),
                 az = QuaternionRotate({0, 0, 1}, q);
    // The box reaches down by its half sizes, each weighted by the y part of its turned axis. Half
    // sizes (2, 1, 3) lying level with the centre at y = 0.5 give -0.5. The test is against y = 0,
    // not against the waves.
    const float fLowest = c.y + p.y
        - (std::fabs(ax.y) * m_vBoxHalfSize.x + std::fabs(ay.y) * m_vBoxHalfSize.y + std::fabs(az.y) * m_vBoxHalfSize.z);
    return fLowest < kHullEpsilon;
}

void BuoyancyMesh::TransformVertices()
{
    for (size_t k = 0; k < m_localVertices.size(); ++k)
        m_worldVertices[k] = float4(TransformPoint(m_localVertices[k], m_mxPose), 1.0f);
}

void BuoyancyMesh::SampleWaterHeights()
{
    CBuoyancySolver* pShared = PhysicsAPI::Instance().GetBuoyancySolver();
    WaveSnapshot* pWaves = pShared ? pShared->GetWaveStateForUpdate() : nullptr;
    WaterSeam* pWater = WaterSeam::Current();
    // The negated comparison also catches a NaN multiplier. The surface then lies flat at 0, as
    // with the default multiplier.
    if (!pWaves || !pWater || !pWater->IsInitialized() || !(m_fWaterHeightMul > 1e-6f)) {
        std::fill(m_heights.begin(), m_heights.end(), 0.0f);
        return;
    }
    CBuoyancySolver::OwnerCircles(*m_pActor, m_circles);
    pWater->CollectWaveSourcesNear(*pWaves, m_circles);
    for (size_t k = 0; k < m_worldVertices.size(); ++k) {
        const float h = pWater->GetWaterHeightWithWaves(*pWaves, m_worldVertices[k].x, m_worldVertices[k].z);
        // The multiplier comes before the limit: a wave of 8 gives 4 at 0.5 and 5 at 1.
        m_heights[k] = std::clamp(h * m_fWaterHeightMul, -kWaveClamp, kWaveClamp);
    }
}

void BuoyancyMesh::Integrate()
{
    m_fVolume = 0.0f;
    m_vCentre = {};
    m_vForce = {};
    m_vTorque = {};
    const float4 q = m_pActor->GetGlobalOrientationQuat();
    for (const HullTriangle& tri : m_triangles)
        IntegrateTriangle(tri, q);
    // Each triangle added its column centre times 6V, so dividing by six times the total volume
    // gives the mean centre.
    if (m_fVolume > kHullEpsilon)
        m_vCentre *= (1.0f / 6.0f) / m_fVolume;
}

void BuoyancyMesh::IntegrateTriangle(const HullTriangle& tri, const float4& q)
{
    if (tri.fArea < 1e-6f)
        return;
    const float3 Nw = QuaternionRotate(tri.vNormal, HullQuat(q));
    float3 p[3];
    float d[3];
    int nAbove = 0;
    for (int k = 2; k >= 0; --k) {
        const float4& w = m_worldVertices[tri.i[k]];
        p[k] = w.xyz();
        d[k] = m_heights[tri.i[k]] - w.y;
        // Depth counts positive under water. Moving it away from 0 by kHullEpsilon keeps the
        // divisors in SplitAtSurface from being 0 when two corners lie on different sides.
        if (std::signbit(d[k])) {
            d[k] -= kHullEpsilon;
            ++nAbove;
        } else {
            d[k] += kHullEpsilon;
        }
    }
    if (nAbove == 3)
        return;
    const float A = tri.fArea;
    const float3 C = (p[0] + p[1] + p[2]) / 3.0f;
    float V = 0.0f, Asub = A;
    float3 Q = C;
    if (nAbove == 0) {
        // A column is the mean depth times the area seen from above, signed by the normal. A level
        // face of area 2 counts +6 facing down at depth 3 and -2 facing up at depth 1; their sum
        // of 4 is the box between them.
        V = -(d[0] + d[1] + d[2]) / 3.0f * Nw.y * A;
    } else {
        const CBuoyancySolver::SurfaceSplit split = CBuoyancySolver::SplitAtSurface(p, d, nAbove);
        const int m = split.m;
        const float t1 = split.t1, t2 = split.t2;
        const float3& G = split.G;
        if (nAbove == 1) {
            // k is the share of the triangle above the surface: cuts at 0.5 and 0.5 leave 0.25
            // dry. Q becomes the centroid of the rest by taking the dry corner's part out of C.
            const float k = t1 * t2;
            Asub = A * (1.0f - k);
            V = -(std::fabs(d[m]) + d[(m + 1) % 3] + d[(m + 2) % 3]) / 3.0f * Nw.y * Asub * (1.0f - k);
            Q = (C - G * k) * SafeReciprocal(1.0f - k);
        } else {
            Asub = A * t1 * t2;
            V = -d[m] / 3.0f * Nw.y * Asub;
            Q = G;
        }
    }
    const float h[3] = {m_heights[tri.i[0]], m_heights[tri.i[1]], m_heights[tri.i[2]]};
    m_fVolume += V;
    m_vCentre += CBuoyancySolver::ColumnCentre(p, h, d, nAbove, Q) * (6.0f * V);
    float3 v = m_pActor->GetPointVelocity(Q);
    float w = LengthSq(v);
    // Caps the speed used for drag and keeps its direction: 70 is scaled by 0.5 to 35.
    if (w > kMaxDragSpeed * kMaxDragSpeed) {
        v = v * (kMaxDragSpeed / std::sqrt(w));
        w = LengthSq(v);
    }
    // Negated so that a NaN speed leaves here too. The volume is already booked, so a still
    // triangle counts for the lift.
    if (!(w >= kHullEpsilon))
        return;
    const float vn = Dot(v, Nw);
    if (vn < kHullEpsilon && m_fViscosityCoef == 0.0f)
        return;
    const float r = HullFastInverseSqrt(w);
    const float3 u = v * r;
    // g is the area turned towards the motion. An advancing face is pushed back along its normal
    // and rubbed against the motion; on a receding one g is below 0, so a positive viscosity
    // coefficient acts against the motion as well.
    const float g = vn * r * Asub;
    const float3 F = g < kHullEpsilon ? u * (m_fViscosityCoef * g * w)
                                      : -Nw * (m_fPressureCoef * g * w) - u * (m_fFrictionCoef * Asub * w);
    m_vForce += F;
    m_vTorque += Cross(Q - m_vMassCentre, F);
}

void BuoyancyMesh::ApplyBuoyancyForce(const PhysicsAPI::WaterMedium& medium)
{
    if (!m_pActor->IsImmovable())
        m_pActor->AddForceAtPos({0.0f, m_fVolume * medium.fDensity * medium.fGravity, 0.0f}, m_vCentre);
}

void BuoyancyMesh::ApplyDrag() { CBuoyancySolver::ApplyLimitedDrag(*m_pActor, m_vForce, m_vTorque); }

// The lift is added without a point of attack; its lever enters as a separate torque, cut to a
// tenth.
void BuoyancyMesh::SolveSimple(const PhysicsAPI::WaterMedium& medium)
{
    float3 C;
    const float V = VolumeBelowPlane({0.0f, 1.0f, 0.0f}, 0.0f, C);
    m_fVolume = V;
    m_vCentre = C;
    float3 F, tau;
    if (V > 0.0f) {
        F = {0.0f, medium.fDensity * medium.fGravity * V, 0.0f};
        tau = Cross(C - m_vMassCentre, F) * 0.1f;
    }
    m_pActor->AddForce(F);
    if (!m_pActor->IsImmovable() && IsValidFloat3(tau))
        m_pActor->AddTorque(tau);
    m_vForce = F;
    m_vTorque = tau;
}

namespace {

// Adds the signed tetrahedron of (P, Q, R) with the apex O.
void AddHullTetrahedron(const float3& P, const float3& Q, const float3& R, const float3& O, float& fVolume,
                        float3& vAccum)
{
    // Positive for a face wound outwards with the apex behind it; a face seen from the other side
    // subtracts. Over a closed hull wholly under water the sum is its volume, whatever the apex.
    const float v = Dot(Cross(R - P, Q - P), O - P) / 6.0f;
    fVolume += v;
    vAccum += (P + Q + R + O) * (v / 4.0f);
}

// The part of (A, B, C) below the plane, as tetrahedra with O; a and b differ in sign.
void ClipHullTriangle(const float3& A, const float3& B, const float3& C, float a, float b, float c, const float3& O,
                      float& fVolume, float3& vAccum)
{
    // a / (a - b) is the share of the edge from A to the plane: a = -1 and b = 3 give 0.25.
    // Opposite signs keep the divisor off 0.
    const float3 X1 = A + (B - A) * (a / (a - b));
    if (a < 0.0f) {
        if (c < 0.0f) {
            // B alone is above, so the wet quad A, X1, X2, C is split in two. The pieces keep the
            // winding of (A, B, C), or their volumes would change sign.
            const float3 X2 = B + (C - B) * (b / (b - c));
            AddHullTetrahedron(A, X1, X2, O, fVolume, vAccum);
            AddHullTetrahedron(A, X2, C, O, fVolume, vAccum);
        } else {
            const float3 X2 = A + (C - A) * (a / (a - c));
            AddHullTetrahedron(A, X1, X2, O, fVolume, vAccum);
        }
    } else if (c < 0.0f) {
        const float3 X2 = A + (C - A) * (a / (a - c));
        AddHullTetrahedron(X1, B, C, O, fVolume, vAccum);
        AddHullTetrahedron(X1, C, X2, O, fVolume, vAccum);
    } else {
        const float3 X2 = B + (C - B) * (b / (b - c));
        AddHullTetrahedron(X1, B, X2, O, fVolume, vAccum);
    }
}

} // namespace

float BuoyancyMesh::VolumeBelowPlane(const float3& vNormal, float fOffset, float3& vCentre) const
{
    vCentre = {};
    if (!m_pActor)
        return 0.0f;
    const Quaternion q = HullQuat(m_pActor->GetGlobalOrientationQuat());
    const float3 p = m_pActor->GetGlobalPosition();
    // The plane is brought into the hull's space, which spares turning every vertex; only the
    // centre is turned back at the end.
    const float3 nl = QuaternionRotate(vNormal, QuaternionConjugate(q));
    const float dl = fOffset - Dot(vNormal, p);
    bool bAnyBelow = false;
    // Scratch space shared by calls on the same hull: though the method is const, two threads must
    // not run it at once.
    m_distances.resize(m_localVertices.size());
    for (size_t k = 0; k < m_localVertices.size(); ++k) {
        m_distances[k] = Dot(nl, m_localVertices[k]) - dl;
        bAnyBelow = bAnyBelow || m_distances[k] < 1e-6f;
    }
    if (!bAnyBelow)
        return 0.0f;
    const float3 O = m_vBoxCentre;
    float fVolume = 0.0f;
    float3 vAccum;
    for (const HullTriangle& tri : m_triangles) {
        const float3& P0 = m_localVertices[tri.i[0]];
        const float3& P1 = m_localVertices[tri.i[1]];
        const float3& P2 = m_localVertices[tri.i[2]];
        const float a = m_distances[tri.i[0]], b = m_distances[tri.i[1]], c = m_distances[tri.i[2]];
        // Looks for an edge that crosses the plane and passes the corners on in cyclic order with
        // that edge first, which keeps the winding. A corner exactly on the plane makes no
        // crossing: distances (0, -1, 2) reach the third test.
        if (a * b < 0.0f)
            ClipHullTriangle(P0, P1, P2, a, b, c, O, fVolume, vAccum);
        else if (c * a < 0.0f)
            ClipHullTriangle(P2, P0, P1, c, a, b, O, fVolume, vAccum);
        else if (b * c < 0.0f)
            ClipHullTriangle(P1, P2, P0, b, c, a, O, fVolume, vAccum);
        else if (a < 0.0f || b < 0.0f || c < 0.0f)
            AddHullTetrahedron(P0, P1, P2, O, fVolume, vAccum);
    }
    if (!(fVolume > 1e-6f))
        return 0.0f;
    vCentre = QuaternionRotate(vAccum / fVolume, q) + p;
    return fVolume;
}
