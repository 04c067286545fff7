/*
 * Builds the hull of a point cloud and answers queries on its corners, edges and planes. Build
 * copies the points, makes a first tetrahedron and gives each point in front of a face to that
 * face. It then takes the farthest such point as the eye, again and again: FindHorizon retires the
 * faces that see it and ConnectHorizon closes the hole with new ones. CollectEdges runs last, on
 * the finished faces. Faces, corners and edges point into m_aPoints, so they hold only until the
 * next Clear or Build.
 */
#include "scene/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <set>

// FindHorizon keeps a neighbour only when the answer is 0, so a face whose plane the eye merely
// touches is retired too. A plane value of 0.005 gives 2, 0.02 gives 1 and -0.02 gives 0.
int ConvexHull::ClassifyPoint(const FACE& face, const float3& point)
{
    const float v = PlaneValue(face.vPlane, point);
    if (std::fabs(v) <= kOnPlane)
        return 2;
    return v > 0.0f ? 1 : 0;
}

void ConvexHull::Clear()
{
    // The other three lists hold pointers into m_aPoints, so all four are emptied together.
    m_aFaces.clear();
    m_aVertices.clear();
    m_aEdges.clear();
    m_aPoints.clear();
}

uint32_t ConvexHull::GetFaceCount() const
{
    return uint32_t(std::count_if(m_aFaces.begin(), m_aFaces.end(), [](const auto& f) { return f->bAlive != 0; }));
}

// Corner order decides which side is the front. Each face is allocated on its own, so neighbour
// pointers stay valid while m_aFaces grows or is compacted.
ConvexHull::FACE* ConvexHull::NewFace(const float3* a, const float3* b, const float3* c)
{
    auto pFace = std::make_unique<FACE>();
    pFace->aCorners[0] = a;
    pFace->aCorners[1] = b;
    pFace->aCorners[2] = c;
    pFace->vPlane = PlaneFromPoints(*a, *b, *c);
    m_aFaces.push_back(std::move(pFace));
    return m_aFaces.back().get();
}

// Walks the shared edge against pOld's direction, which keeps both fronts on the same side of the
// surface. That edge becomes edge 0 of the new face; the caller must still link edges 1 and 2. For
// k = 2 the corners are pOld's 0 and 2, then the eye.
ConvexHull::FACE* ConvexHull::CreateFace(FACE* pOld, int k, const float3* pEye)
{
    FACE* pFace = NewFace(pOld->aCorners[(k + 1) % 3], pOld->aCorners[k], pEye);
    pFace->aNeighbours[0] = pOld;
    pOld->aNeighbours[k] = pFace;
    return pFace;
}

bool ConvexHull::BuildInitialSimplex()
{
    const float3* a = nullptr;
    const float3* b = nullptr;
    for (int axis = 0; axis < 3 && !a; ++axis) {
        const float3* pMin = &m_aPoints[0];
        const float3* pMax = &m_aPoints[0];
        for (const float3& p : m_aPoints) {
            const float v = (&p.x)[axis];
            // Ties move both pointers to the later point, so on an axis without spread both end on
            // the last point and the next axis is tried.
            if (v <= (&pMin->x)[axis])
                pMin = &p;
            if (v >= (&pMax->x)[axis])
                pMax = &p;
        }
        if (!(*pMin == *pMax))
            a = pMin, b = pMax;
    }
    if (!a)
        return false;   // every point equal
    const float3 axisDir = (*b - *a) * SafeReciprocal(Length(*b - *a));
    const float3* c = nullptr;
    float fBest = 0.0f;
    for (const float3& p : m_aPoints) {
        // With a unit axisDir this is the squared distance from the line a-b. It stays 0 for
        // collinear points, which leaves c null.
        const float f = LengthSq(Cross(p - *a, axisDir));
        if (f > fBest)
            fBest = f, c = &p;
    }
    if (!c) {
        // Collinear: the two extremes and the segment between them.
        m_aVertices = {a, b};
        m_aEdges.push_back({a, b});
        return false;
    }
    const float4 plane = PlaneFromPoints(*a, *b, *c);
    const float3* d = nullptr;
    float fFar = 0.0f;
    for (const float3& p : m_aPoints) {
        const float f = std::fabs(PlaneValue(plane, p));
        if (f > fFar)
            fFar = f, d = &p;
    }
    if (!d || fFar <= kOnPlane) {
        BuildFlat(plane);
        return false;
    }
    // Winds the base so that d lies behind it; swapping b and c flips the plane. The side faces
    // take their orientation from this one.
    FACE* pBase = PlaneValue(plane, *d) < 0.0f ? NewFace(a, b, c) : NewFace(a, c, b);
    FACE* aSides[3];
    for (int k = 0; k < 3; ++k)
        aSides[k] = CreateFace(pBase, k, d);
    // Side k: corners (base k+1, base k, d); its edge 1 runs base k -> d and
    // meets side k-1's edge 2 (d -> base k).
    for (int k = 0; k < 3; ++k) {
        // Adding 2 modulo 3 is a step back by one: side 0 meets side 2 on edge 1 and side 1 on
        // edge 2.
        aSides[k]->aNeighbours[1] = aSides[(k + 2) % 3];
        aSides[k]->aNeighbours[2] = aSides[(k + 1) % 3];
    }
    return true;
}

void ConvexHull::BuildFlat(const float4& plane)
{
    // The outline of a flat set: a 2D hull on the plane's two widest axes.
    const float3 n(plane.x, plane.y, plane.z);
    // Dropping the axis where the normal is largest keeps the projection from collapsing to a
    // line. Normal (0, 0, 1) gives drop 2, u 0 and v 1.
    const int drop = std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z) ? 0
        : std::fabs(n.y) >= std::fabs(n.z)                                               ? 1
                                                                                         : 2;
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    std::vector<const float3*> sorted;
    for (const float3& p : m_aPoints)
        sorted.push_back(&p);
    auto uv = [u, v](const float3* p) { return std::make_pair((&p->x)[u], (&p->x)[v]); };
    std::sort(sorted.begin(), sorted.end(), [&](const float3* p, const float3* q) { return uv(p) < uv(q); });
    auto cross = [&](const float3* o, const float3* p, const float3* q) {
        const auto [ou, ov] = uv(o);
        const auto [pu, pv] = uv(p);
        const auto [qu, qv] = uv(q);
        return (pu - ou) * (qv - ov) - (pv - ov) * (qu - ou);
    };
    std::vector<const float3*> outline;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = outline.size();
        for (const float3* p : sorted) {
            // A cross product of 0 or less is a right turn or a straight run, so the middle point
            // is no corner. For the unit square, (0,1) is popped when (1,0) arrives. The start
            // offset protects the chain of the first pass.
            while (outline.size() >= start + 2 && cross(outline[outline.size() - 2], outline.back(), p) <= 0.0f)
                outline.pop_back();
            outline.push_back(p);
        }
        // The last point of one pass is the first of the next, so it is dropped here to appear
        // once.
        outline.pop_back();
        std::reverse(sorted.begin(), sorted.end());
    }
    m_aVertices = outline;
    for (size_t i = 0; i < outline.size(); ++i)
        m_aEdges.push_back({outline[i], outline[(i + 1) % outline.size()]});
    // Both sides of a fan, so the flat hull has faces to look at.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        NewFace(outline[0], outline[i], outline[i + 1]);
        NewFace(outline[0], outline[i + 1], outline[i]);
    }
}

// Walks depth first over the faces that the eye sees. Each horizon entry is a face that stays,
// with the index of its edge towards the hole.
void ConvexHull::FindHorizon(FACE* pFace, int nEntry, const float3* pEye, std::vector<std::pair<FACE*, int>>& horizon,
                             std::vector<FACE*>& retired)
{
    // Marked before the recursion, so the walk does not enter the same face twice. Build still
    // owns the face until it erases the dead ones.
    pFace->bAlive = 0;
    retired.push_back(pFace);
    for (int i = 0; i < 3; ++i) {
        const int k = (nEntry + i) % 3;
        FACE* pNext = pFace->aNeighbours[k];
        if (!pNext || !pNext->bAlive)
            continue;
        if (ClassifyPoint(*pNext, *pEye) == 0) {
            const int j = int(std::find(pNext->aNeighbours, pNext->aNeighbours + 3, pFace) - pNext->aNeighbours);
            horizon.push_back({pNext, j});
            continue;
        }
        const int nBack = int(std::find(pNext->aNeighbours, pNext->aNeighbours + 3, pFace) - pNext->aNeighbours);
        FindHorizon(pNext, nBack % 3, pEye, horizon, retired);
    }
}

void ConvexHull::ConnectHorizon(const std::vector<std::pair<FACE*, int>>& horizon, const float3* pEye,
                                std::vector<FACE*>& retired)
{
    std::vector<FACE*> created;
    // CreateFace overwrites the surviving face's link to its retired neighbour, so that link is
    // replaced before the dead faces are erased. An index of 3 means the link was not found.
    for (const auto& [pUnseen, j] : horizon)
        if (j < 3)
            created.push_back(CreateFace(pUnseen, j, pEye));
    // New face (b, a, eye): edge 1 runs a -> eye, edge 2 eye -> b.
    for (FACE* pFace : created)
        for (FACE* pOther : created)
            if (pOther != pFace && pOther->aCorners[0] == pFace->aCorners[1]) {
                pFace->aNeighbours[1] = pOther;
                pOther->aNeighbours[2] = pFace;
            }
    // Only retired faces give up their points. Each goes to the first new face it lies in front
    // of; a point in front of none is covered by the hull and dropped.
    for (FACE* pOld : retired)
        for (const float3* p : pOld->aOutside)
            if (p != pEye)
                for (FACE* pNew : created)
                    if (PlaneValue(pNew->vPlane, *p) > kOnPlane) {
                        pNew->aOutside.push_back(p);
                        break;
                    }
}

void ConvexHull::Build(const float3* pPoints, uint32_t nCount)
{
    Clear();
    if (!pPoints || nCount == 0)
        return;
    m_aPoints.assign(pPoints, pPoints + nCount);   // faces point into this array: it never grows
    if (!BuildInitialSimplex())
        return;
    for (const float3& p : m_aPoints)
        for (const auto& pFace : m_aFaces)
            if (PlaneValue(pFace->vPlane, p) > kOnPlane) {
                pFace->aOutside.push_back(&p);
                break;
            }
    for (;;) {
        FACE* pFace = nullptr;
        const float3* pEye = nullptr;
        // Takes the first live face that still has a point in front, not the farthest point
        // overall. When no face has one, the hull is finished.
        for (const auto& pCandidate : m_aFaces) {
            if (!pCandidate->bAlive)
                continue;
            float fBest = 0.0f;
            for (const float3* p : pCandidate->aOutside) {
                float v = PlaneValue(pCandidate->vPlane, *p);
                v = std::fabs(v) <= kOnPlane ? 0.0f : v;
                if (v > fBest)
                    fBest = v, pEye = p;
            }
            if (pEye) {
                pFace = pCandidate.get();
                break;
            }
        }
        if (!pFace)
            break;
        std::erase(pFace->aOutside, pEye);
        std::vector<std::pair<FACE*, int>> horizon;
        std::vector<FACE*> retired;
        FindHorizon(pFace, 0, pEye, horizon, retired);
        ConnectHorizon(horizon, pEye, retired);
        std::erase_if(m_aFaces, [](const std::unique_ptr<FACE>& f) { return !f->bAlive; });
    }
    // Neighbouring faces share corners, so the set removes repeats. It orders by address within
    // one array, which leaves the vertices in input order.
    std::set<const float3*> corners;
    for (const auto& pFace : m_aFaces)
        for (const float3* p : pFace->aCorners)
            corners.insert(p);
    m_aVertices.assign(corners.begin(), corners.end());
    CollectEdges();
}

// Each edge is met from both its faces; setting the neighbour's bit as well lists it once. A
// tetrahedron's 12 face edges thus give 6. The bits are not cleared, so this runs once per set of
// faces.
void ConvexHull::CollectEdges()
{
    m_aEdges.clear();
    for (const auto& pFace : m_aFaces) {
        for (int k = 0; k < 3; ++k) {
            if (pFace->nEdgeBits & (1u << k))
                continue;
            pFace->nEdgeBits |= uint8_t(1u << k);
            if (FACE* pOther = pFace->aNeighbours[k]) {
                const int j = int(std::find(pOther->aNeighbours, pOther->aNeighbours + 3, pFace.get()) - pOther->aNeighbours);
                if (j < 3)
                    pOther->nEdgeBits |= uint8_t(1u << j);
            }
            m_aEdges.push_back({pFace->aCorners[k], pFace->aCorners[(k + 1) % 3]});
        }
    }
}

void ConvexHull::Extrude(const float3& direction)
{
    // The coordinates are copied first because Build clears the array that m_aVertices points
    // into.
    std::vector<float3> points;
    for (const float3* p : m_aVertices)
        points.push_back(*p);
    for (const float3* p : m_aVertices)
        points.push_back(*p + direction * 10.0f);
    Build(points.data(), uint32_t(points.size()));
}

// Appends to out without emptying it, as the other getters do.
void ConvexHull::GetVertices(ARRAY<float3>& out) const
{
    for (const float3* p : m_aVertices)
        out.Add(*p);
}

void ConvexHull::GetPointsInFront(const float4& plane, ARRAY<float3>& out) const
{
    // A strict test without the 0.01 tolerance: a vertex exactly on the plane is left out.
    for (const float3* p : m_aVertices)
        if (PlaneValue(plane, *p) > 0.0f)
            out.Add(*p);
}

void ConvexHull::GetPlaneCrossings(const float4& plane, ARRAY<float3>& out) const
{
    for (const auto& [a, b] : m_aEdges) {
        const float da = PlaneValue(plane, *a), db = PlaneValue(plane, *b);
        if ((da >= 0.0f) == (db >= 0.0f))
            continue;
        // The ends lie on different sides, so the divisor is above zero. With da = 1 and db = -3
        // the crossing is a quarter of the way from a to b.
        out.Add(*a + (*b - *a) * (std::fabs(da) / (std::fabs(da) + std::fabs(db))));
    }
}

// Coplanar triangles each add their plane, so repeats are possible; a flat hull gives opposing
// pairs.
void ConvexHull::GetFacePlanes(ARRAY<float4>& out) const
{
    for (const auto& pFace : m_aFaces)
        if (pFace->bAlive)
            out.Add(pFace->vPlane);
}
