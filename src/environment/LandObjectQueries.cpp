// The land's answers about the ground under a point.
#include "environment/LandObject.h"

#include <cmath>

namespace landqueries {

// This stands in for a squared distance, so it corresponds to about 316 units of length.
constexpr float kNoEdge = 100000.0f;

// The y of every flattened point holds the land's z; the triangle and line helpers work in that
// plane.
float2 Flat(const float3& p)
{
    return {p.x, p.z};
}

// The weights of b and c at p in the triangle a, b, c (a's is 1 - both);
// false for a triangle without area.
bool Barycentric(const float2& a, const float2& b, const float2& c, const float2& p, float& wb, float& wc)
{
    const float2 e1 = b - a;
    const float2 e2 = c - a;
    const float2 d = p - a;
    // This is twice the signed area. Its sign cancels in the two divisions, so either winding
    // works. With a (0,0), b (4,0), c (0,2) and p (1,1) it is 8, which gives wb = 2/8 = 0.25 and
    // wc = 4/8 = 0.5.
    const float fDen = e1.x * e2.y - e2.x * e1.y;
    if (fDen == 0.0f)
        return false;
    wb = (d.x * e2.y - e2.x * d.y) / fDen;
    wc = (e1.x * d.y - d.x * e1.y) / fDen;
    return true;
}

// The squared distance from p to the line through a and b (to a itself
// when the two coincide).
float LineDistanceSq(const float2& a, const float2& b, const float2& p)
{
    const float2 e = b - a;
    const float2 d = p - a;
    const float fLengthSq = LengthSq(e);
    if (fLengthSq == 0.0f)
        return LengthSq(d);
    // The cross product is the edge length times the distance, so dividing its square by the
    // squared length needs no square root. For e (3,4) and d (5,0) it is -20, and 400 / 25 = 16, a
    // distance of 4.
    const float fCross = e.x * d.y - e.y * d.x;
    return fCross * fCross / fLengthSq;
}

float3 UnitOrZero(const float3& v)
{
    if (v == float3())
        return v;
    // The lower limit keeps the divisor above zero when the length of a tiny but nonzero vector
    // underflows.
    return v / std::max(Length(v), 1e-20f);
}

} // namespace landqueries

// Both caches are keyed by the point alone, so their answers hold only while the mesh, the
// matrices and the floor height stay as they were. The mutex is not recursive: calling this from
// inside a surface query would deadlock.
void CLandObject::ClearQueryCaches() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_surfaceCache.bValid = false;
    m_edgeCache.bValid = false;
}

// The caller must have checked m_pLandMesh. The first piece with a hit wins, even if a later piece
// has higher ground at the same point.
const LANDCIRCLENODE* CLandObject::FindGround(const float2& vcLandPoint) const
{
    for (const CLandMesh::LandPiece& piece : m_pLandMesh->GetPieces())
        if (piece.pPositionTree)
            if (const LANDCIRCLENODE* pLeaf = piece.pPositionTree->FindFace(vcLandPoint))
                return pLeaf;
    return nullptr;
}

void CLandObject::GetSurfaceAt(float (&afResult)[4], const float2& vcPoint) const
{
    // The lock is held for the whole computation, so the two cached queries run one at a time
    // across threads and must not call each other.
    std::lock_guard<std::mutex> lock(m_cacheLock);
    if (m_surfaceCache.bValid && m_surfaceCache.vcPoint == vcPoint) {
        std::copy(m_surfaceCache.afResult, m_surfaceCache.afResult + 4, afResult);
        return;
    }
    const float fFloor = GetFloorHeight();
    float afOut[4] = {0.0f, 0.0f, 0.0f, fFloor};
    // This answer is not cached; otherwise the bare floor would still be returned for the same
    // point once a mesh exists.
    if (!m_pLandMesh) {
        std::copy(afOut, afOut + 4, afResult);
        return;
    }
    // The point is carried over at height 0, which gives the right land x and z as long as the
    // matrix does not tilt the land.
    const float3 vcLand = TransformPoint(float3(vcPoint.x, 0.0f, vcPoint.y), m_mxWorldToLand);
    const float2 p(vcLand.x, vcLand.z);
    float wb = 0.0f;
    float wc = 0.0f;
    const LANDCIRCLENODE* pLeaf = FindGround(p);
    if (pLeaf) {
        const LANDFACE& face = pLeaf->m_Face;
        const float3& a = face.m_Vertex0.m_vPosition;
        const float3& b = face.m_Vertex1.m_vPosition;
        const float3& c = face.m_Vertex2.m_vPosition;
        if (landqueries::Barycentric(landqueries::Flat(a), landqueries::Flat(b), landqueries::Flat(c), p, wb, wc)) {
            // Corner heights 10, 14 and 6 with wb 0.25 and wc 0.5 give 10 + 1 - 2 = 9.
            const float h = a.y + wb * (b.y - a.y) + wc * (c.y - a.y);
            const float fWorldY = TransformPoint(float3(p.x, h, p.y), m_mxLandToWorld).y;
            const float3 n = landqueries::UnitOrZero(TransformDirection(face.m_vNormal, m_mxLandToWorld));
            afOut[0] = n.x;
            afOut[1] = n.y;
            afOut[2] = n.z;
            // Land deeper than the floor answers with the floor's height but keeps its own normal;
            // the zero normal remains only where no usable triangle was found.
            afOut[3] = std::max(fFloor, fWorldY);
        }
    }
    std::copy(afOut, afOut + 4, afResult);
    m_surfaceCache.bValid = true;
    m_surfaceCache.vcPoint = vcPoint;
    std::copy(afOut, afOut + 4, m_surfaceCache.afResult);
}

float CLandObject::GetSurfaceAndEdgeDistance(float (&afResult)[4], const float2& vcPoint) const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    if (m_edgeCache.bValid && m_edgeCache.vcPoint == vcPoint) {
        std::copy(m_edgeCache.afResult, m_edgeCache.afResult + 4, afResult);
        return m_edgeCache.fDistance;
    }
    const float fFloor = GetFloorHeight();
    float afOut[4] = {0.0f, 1.0f, 0.0f, fFloor};
    float fDistance = landqueries::kNoEdge;
    if (!m_pLandMesh) {
        std::copy(afOut, afOut + 4, afResult);
        return fDistance;
    }
    const float3 vcLand = TransformPoint(float3(vcPoint.x, 0.0f, vcPoint.y), m_mxWorldToLand);
    const float2 p(vcLand.x, vcLand.z);
    float wb = 0.0f;
    float wc = 0.0f;
    if (const LANDCIRCLENODE* pLeaf = FindGround(p)) {
        const LANDFACE& face = pLeaf->m_Face;
        const float3& a = face.m_Vertex0.m_vPosition;
        const float3& b = face.m_Vertex1.m_vPosition;
        const float3& c = face.m_Vertex2.m_vPosition;
        const float2 a2 = landqueries::Flat(a);
        const float2 b2 = landqueries::Flat(b);
        const float2 c2 = landqueries::Flat(c);
        if (landqueries::Barycentric(a2, b2, c2, p, wb, wc)) {
            const float h = a.y + wb * (b.y - a.y) + wc * (c.y - a.y);
            const float fWorldY = TransformPoint(float3(p.x, h, p.y), m_mxLandToWorld).y;
            // Here land deeper than the floor counts as no land at all: the up normal, the floor
            // height and kNoEdge all stay.
            if (fWorldY >= fFloor) {
                const float3 n = TransformDirection(face.m_vNormal, m_mxLandToWorld);
                afOut[0] = n.x;
                afOut[1] = n.y;
                afOut[2] = n.z;
                afOut[3] = fWorldY;
                // The distances are squared and measured in land space. For a point inside the
                // triangle the nearest edge line is also the nearest edge, so no clamping to the
                // segments is needed.
                fDistance = landqueries::LineDistanceSq(a2, b2, p);
                fDistance = std::min(fDistance, landqueries::LineDistanceSq(b2, c2, p));
                fDistance = std::min(fDistance, landqueries::LineDistanceSq(c2, a2, p));
            }
        }
    }
    std::copy(afOut, afOut + 4, afResult);
    // Points without land are cached too, so repeated questions about open sea skip the search.
    m_edgeCache.bValid = true;
    m_edgeCache.vcPoint = vcPoint;
    std::copy(afOut, afOut + 4, m_edgeCache.afResult);
    m_edgeCache.fDistance = fDistance;
    return fDistance;
}

int32_t CLandObject::GetPointAtTexCoord(const float2& vcTexCoord, float3& vcNormal, float3& vcPosition) const
{
    if (!m_pLandMesh)
        return kNotFound;
    const LANDCIRCLENODE* pLeaf = nullptr;
    // The assignment inside the condition leaves pLeaf null when the loop ends without a match.
    for (const CLandMesh::LandPiece& piece : m_pLandMesh->GetPieces())
        if (piece.pTexCoordTree && (pLeaf = piece.pTexCoordTree->FindFaceByTexCoord(vcTexCoord)) != nullptr)
            break;
    if (!pLeaf)
        return kNotFound;
    const LANDFACE& face = pLeaf->m_Face;
    float wb = 0.0f;
    float wc = 0.0f;
    if (!landqueries::Barycentric(face.m_Vertex0.m_vTexCoord, face.m_Vertex1.m_vTexCoord, face.m_Vertex2.m_vTexCoord,
                                  vcTexCoord, wb, wc))
        return kNotFound;
    const float wa = 1.0f - wb - wc;
    // The three vertex normals are blended, so the result varies across the triangle, unlike the
    // single face normal of the surface queries. The outputs are written only from here on, after
    // the last failure exit.
    const float3 n = face.m_Vertex0.m_vNormal * wa + face.m_Vertex1.m_vNormal * wb + face.m_Vertex2.m_vNormal * wc;
    vcNormal = n / std::max(Length(n), 1e-20f);
    const float3 p =
        face.m_Vertex0.m_vPosition * wa + face.m_Vertex1.m_vPosition * wb + face.m_Vertex2.m_vPosition * wc;
    vcPosition = TransformPoint(p, m_mxLandToWorld);
    return 0;
}

bool CLandObject::IsNearLand(const float3& vcPoint, float fRadius) const
{
    // This also holds for every point below the floor when the radius is not negative, and it
    // works without a mesh. With the floor at -50, a point at -45 and radius 6, the test is 6 > 5.
    if (fRadius > vcPoint.y - GetFloorHeight())
        return true;
    if (!m_pLandMesh)
        return false;
    // The radius is passed on unscaled, so it keeps its world meaning only under a matrix that
    // preserves lengths.
    const float3 vcLand = TransformPoint(vcPoint, m_mxWorldToLand);
    for (const CLandMesh::LandPiece& piece : m_pLandMesh->GetPieces())
        if (piece.pCollision && piece.pCollision->IntersectSphere(vcLand, fRadius, fRadius * fRadius))
            return true;
    return false;
}

void CLandObject::GetWorldBounds(AABB& box) const
{
    box = AABB::Empty();
    if (!m_pLandMesh)
        return;
    const AABB& local = m_pLandMesh->GetLandBounds();
    // A minimum above the maximum marks a box that holds nothing; its corners would still stretch
    // the result.
    if (local.m_vcMin.x > local.m_vcMax.x)
        return;
    // Bits 0, 1 and 2 of i choose the maximum of x, y and z, so i = 5 is max x, min y, max z. All
    // eight corners are needed because a rotation can make any of them the outermost.
    for (int i = 0; i < 8; ++i) {
        const float3 corner((i & 1) ? local.m_vcMax.x : local.m_vcMin.x, (i & 2) ? local.m_vcMax.y : local.m_vcMin.y,
                            (i & 4) ? local.m_vcMax.z : local.m_vcMin.z);
        box.AddPoint(TransformPoint(corner, m_mxLocal));
    }
}
