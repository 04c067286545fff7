/*
 * Builds a triangle surface from a mesh level or from its stored record, answers ray and sphere
 * queries on it and collects the patch of triangles around a hit. Subsets become welded vertices
 * and corners, and from these come the planes, neighbours, triangle lists and sphere tree. Queries
 * let the tree narrow down the triangles, then test the candidates one by one. Corner 3t + k
 * belongs to triangle t throughout. The patch state is shared by the whole process: its radius
 * must be set before CollectPatch, and the next call on any surface replaces the result.
 */
#include "scene/CCollisionSurface.h"

#include "scene/SphereLeaf.h"
#include "scene/SubsetVertexConverter.h"
#include "scene/XLevel.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kCollisionLogSource = "3DENGINE/CollisionSurface";

void LogCollisionSurface(const StringA& sText)
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Warning))
        log.Write(Logger::Warning, kCollisionLogSource, 0, sText);
}

// All bits set marks a free slot, because 0 is a real vertex index.
constexpr uint32_t kNoWeldSlot = ~0u;

// Mixes the vertex's seven words, so keys differing in one low bit of one
// coordinate still land far apart.
size_t WeldHash(const CCollisionSurface::VERTEX& key)
{
    // The floats are hashed as raw bits, which agrees with the memcmp in GatherSubsets: 0.0 and
    // -0.0 are different keys to both.
    uint32_t words[7];
    std::memcpy(words, &key, sizeof words);
    uint64_t h = 0;
    for (uint32_t w : words)
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    // The table uses only the low bits of the hash, so these shifts bring the high bits down into
    // them.
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return size_t(h ^ (h >> 32));
}

// One side of a triangle, named by its two vertex indices with the smaller first, so that
// triangles walking the same edge in opposite directions compare equal. nEdge is 0 to 2, the
// corner the side starts from.
struct CollisionEdge {
    uint32_t nLow, nHigh, nTriangle, nEdge;
};

} // namespace

// GatherSubsets has to come first, since everything else is derived from its corners.
// ComputeVertexNormals comes last, because it reads both the planes and the triangle lists. It
// replaces the source normals only after welding has used them to keep vertices apart.
CCollisionSurface::CCollisionSurface(const XLevel& level)
{
    GatherSubsets(level);
    const uint32_t nTriangles = GetTriangleCount();
    m_aPlanes.SetSize(nTriangles, false);
    for (uint32_t i = 0; i < nTriangles; ++i)
        m_aPlanes[i] = ComputeTrianglePlane(CornerPosition(i, 0), CornerPosition(i, 1), CornerPosition(i, 2));
    BuildSphereTree();
    BuildPlanesAndNeighbours();
    BuildVertexTriangles();
    ComputeVertexNormals();
}

// Checks all corners before copying anything. A record that fails leaves an empty surface without
// a tree, and CSceneObject::ImportCollisionLevel takes the missing tree as the sign to build from
// the level instead.
CCollisionSurface::CCollisionSurface(const XCollisionSurface& stored)
{
    const uint32_t nCorners = stored.m_aCorners.GetSize();
    // Sound means whole triangles, vertex numbers inside the vertex list and subset numbers inside
    // the name list. With no names at all, subset 0 is still accepted.
    bool bSound = nCorners % 3 == 0;
    for (uint32_t i = 0; bSound && i < nCorners; ++i)
        bSound = stored.m_aCorners[i].m_dwVertex < stored.m_aVertices.GetSize()
            && stored.m_aCorners[i].m_bySubset < std::max(stored.m_aSubsetNames.GetSize(), 1u);
    if (!bSound) {
        LogCollisionSurface("Stored collision surface names corners it does not hold; it is built again");
        return;
    }
    m_aVertices.SetSize(stored.m_aVertices.GetSize(), false);
    for (uint32_t i = 0; i < m_aVertices.GetSize(); ++i) {
        const XCollisionVertex& v = stored.m_aVertices[i];
        m_aVertices[i] = VERTEX{v.m_vPosition, v.m_vNormal, v.m_fWeight};
    }
    m_aCorners.SetSize(nCorners, false);
    for (uint32_t i = 0; i < nCorners; ++i) {
        const XCollisionCorner& c = stored.m_aCorners[i];
        m_aCorners[i] = CORNER{c.m_dwVertex, c.m_bySubset, c.m_dwSource};
    }
    m_aSubsetNames = stored.m_aSubsetNames;
    // The corners must be in place by now, because the loader checks each leaf's triangle against
    // GetTriangleCount. On failure the vertices and corners stay, but no planes or neighbours are
    // made.
    if (!LoadSphereTree(stored)) {
        m_pSphereTree.reset();
        return;
    }
    // Planes and neighbours are derived again from the corners; the stored
    // vertex normals stay.
    BuildVertexTriangles();
    BuildPlanesAndNeighbours();
}

CCollisionSurface::~CCollisionSurface() = default;

void CCollisionSurface::GatherSubsets(const XLevel& level)
{
    // Keys are hashed and compared as bytes, so the seven floats must lie without padding; stray
    // padding bytes would make equal vertices differ.
    static_assert(sizeof(VERTEX) == 28);
    m_aSubsetNames.SetSize(level.m_aSubsets.GetSize(), false);
    uint32_t nCorners = 0;
    for (const XSubset& subset : level.m_aSubsets)
        nCorners += subset.m_aIndices.GetSize();
    m_aCorners.Reserve(nCorners);
    // Welding on the 28 key bytes: an open-addressed table of vertex indices,
    // at most half full, so a corner costs one hash and a compare or two.
    size_t nSlots = 16;
    // A power of two lets a mask do the wrapping: 1000 corners need 2000 slots, so 16 doubles up
    // to 2048. The free half also guarantees that a probe ends.
    while (nSlots < size_t(nCorners) * 2)
        nSlots *= 2;
    std::vector<uint32_t> weld(nSlots, kNoWeldSlot);
    for (uint32_t s = 0; s < level.m_aSubsets.GetSize(); ++s) {
        const XSubset& subset = level.m_aSubsets[s];
        // The name is stored even when the subset is then left out, so a corner's subset number
        // keeps matching the level's own order.
        m_aSubsetNames[s] = subset.m_sName;
        // A corner holds its subset number in one byte, so 255 is the last that fits.
        const StringA sFault = s > 0xFF ? StringA("more than 256 subsets") : SubsetVertexConverter::Validate(subset, 0);
        if (!sFault.IsEmpty()) {
            LogCollisionSurface(FormatString("Subset \"%s\" of level %s is left out of its collision surface: %s",
                                             subset.m_sName.c_str(), level.m_sName.c_str(), sFault.c_str()));
            continue;
        }
        const XVertexStream& stream = subset.m_aStreams[0];
        const XVertexStream::Span position = stream.FindElement(XVertexStream::Position, 0);
        const XVertexStream::Span normal = stream.FindElement(XVertexStream::Normal, 0);
        const XVertexStream::Span colour = stream.FindElement(XVertexStream::ColorUsage, 0);
        for (uint32_t i = 0; i < subset.m_aIndices.GetSize(); ++i) {
            const uint32_t nSource = subset.m_aIndices[i];
            VERTEX key;
            stream.ReadElement(nSource, position, &key.vPosition, sizeof key.vPosition);
            if (normal.IsPresent())
                stream.ReadElement(nSource, normal, &key.vNormal, sizeof key.vNormal);
            // Without a colour every vertex takes decals fully.
            uint8_t argb[4];
            stream.ReadElement(nSource, colour, argb, sizeof argb);
            // The fourth colour byte is the weight: 255 gives 1.0 and 51 gives 0.2.
            key.fWeight = colour.IsPresent() ? argb[3] / 255.0f : 1.0f;
            size_t nSlot = WeldHash(key) & (nSlots - 1);
            // Steps past slots taken by other vertices until it meets an equal vertex or a free
            // slot.
            while (weld[nSlot] != kNoWeldSlot && std::memcmp(&m_aVertices[weld[nSlot]], &key, sizeof key) != 0)
                nSlot = (nSlot + 1) & (nSlots - 1);
            if (weld[nSlot] == kNoWeldSlot) {
                weld[nSlot] = m_aVertices.GetSize();
                m_aVertices.Add(key);
            }
            // The last value comes straight from the subset's index list, so it names a vertex in
            // the subset's own stream, not a welded one.
            m_aCorners.Add(CORNER{weld[nSlot], uint8_t(s), nSource});
        }
    }
    // A subset whose index count is no multiple of 3 leaves a partial triangle.
    m_aCorners.SetSize(m_aCorners.GetSize() / 3 * 3);
}

// Finds neighbours by sorting instead of comparing all pairs: every triangle gives three edges,
// and after the sort equal edges lie side by side. Needs only the corners and vertex positions.
void CCollisionSurface::BuildPlanesAndNeighbours()
{
    const uint32_t nTriangles = GetTriangleCount();
    m_aNeighbours.SetSize(nTriangles * 3, false);
    m_aPlanes.SetSize(nTriangles, false);
    std::vector<CollisionEdge> edges;
    edges.reserve(size_t(nTriangles) * 3);
    for (uint32_t t = 0; t < nTriangles; ++t) {
        m_aPlanes[t] = ComputeTrianglePlane(CornerPosition(t, 0), CornerPosition(t, 1), CornerPosition(t, 2));
        for (uint32_t k = 0; k < 3; ++k) {
            // -1 remains for an edge that no other side shares. Slot k belongs to the edge from
            // corner k to the next, so slot 2 runs from corner 2 back to corner 0.
            m_aNeighbours[t * 3 + k] = -1;
            const uint32_t a = m_aCorners[t * 3 + k].nVertex, b = m_aCorners[t * 3 + (k + 1) % 3].nVertex;
            edges.push_back({std::min(a, b), std::max(a, b), t, k});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const CollisionEdge& x, const CollisionEdge& y) {
        if (x.nHigh != y.nHigh)
            return x.nHigh < y.nHigh;
        if (x.nLow != y.nLow)
            return x.nLow < y.nLow;
        // std::sort does not keep the order of equal elements, so the corner number breaks ties
        // and the same mesh gives the same neighbours each time.
        return x.nTriangle * 3 + x.nEdge < y.nTriangle * 3 + y.nEdge;
    });
    for (size_t start = 0; start < edges.size();) {
        size_t end = start + 1;
        while (end < edges.size() && edges[end].nHigh == edges[start].nHigh && edges[end].nLow == edges[start].nLow)
            ++end;
        if (end - start >= 2)
            for (size_t j = start; j < end; ++j) {
                // Links the sides of a shared edge in a ring. Two triangles name each other; with
                // triangles 4, 7 and 9 on one edge, 4 names 7, 7 names 9 and 9 names 4, so a walk
                // can reach them all.
                const CollisionEdge& next = edges[j + 1 < end ? j + 1 : start];
                m_aNeighbours[edges[j].nTriangle * 3 + edges[j].nEdge] = int32_t(next.nTriangle);
            }
        start = end;
    }
}

// Corner c lies in triangle c / 3, so corners 6, 7 and 8 all report triangle 2. Lists are emptied
// first, which makes a repeated call harmless.
void CCollisionSurface::BuildVertexTriangles()
{
    m_aVertexTriangles.SetSize(m_aVertices.GetSize(), false);
    for (ARRAY<uint32_t>& list : m_aVertexTriangles)
        list.SetSize(0);
    for (uint32_t c = 0; c < m_aCorners.GetSize(); ++c) {
        ARRAY<uint32_t>& list = m_aVertexTriangles[m_aCorners[c].nVertex];
        const uint32_t nTriangle = c / 3;
        // A triangle that uses one vertex twice is listed once, so its plane counts once in the
        // vertex normal.
        if (std::find(list.begin(), list.end(), nTriangle) == list.end())
            list.Add(nTriangle);
    }
}

void CCollisionSurface::ComputeVertexNormals()
{
    for (uint32_t v = 0; v < m_aVertices.GetSize(); ++v) {
        float3 sum;
        for (uint32_t t : m_aVertexTriangles[v])
            sum += m_aPlanes[t].vNormal;
        // A vertex without triangles, or one whose planes cancel out, keeps a zero normal. The
        // small floor covers a sum so short that its computed length is 0.
        m_aVertices[v].vNormal = sum == float3() ? sum : sum / std::max(Length(sum), 1e-20f);
    }
}

// For each node a round scans all later free nodes, so the time grows with the square of the
// triangle count. A stored tree spares that work on the next load.
void CCollisionSurface::BuildSphereTree()
{
    m_pSphereTree.reset();
    const uint32_t nTriangles = GetTriangleCount();
    if (nTriangles == 0) {
        m_pSphereTree = std::make_unique<SphereNode>(float3(), 0.0f);  // no leaf below: finds nothing
        return;
    }
    std::vector<std::unique_ptr<SphereNode>> level;
    level.reserve(nTriangles);
    for (uint32_t t = 0; t < nTriangles; ++t)
        level.push_back(SphereLeaf::FromTriangle(CornerPosition(t, 0), CornerPosition(t, 1), CornerPosition(t, 2), t));
    // Each round about halves the list: 5 leaves become 3 nodes, then 2, then the root.
    while (level.size() > 1) {
        std::vector<std::unique_ptr<SphereNode>> next;
        // Marks nodes already used as the second half of a pair in this round.
        std::vector<bool> taken(level.size(), false);
        for (size_t i = 0; i < level.size(); ++i) {
            if (taken[i])
                continue;
            size_t best = 0;
            float3 bestCentre;
            float fBestRadius = 0.0f;
            bool bFound = false;
            for (size_t j = i + 1; j < level.size(); ++j) {
                if (taken[j])
                    continue;
                float3 centre;
                float fRadius;
                MergeSpheres(level[j]->m_vCentre, level[j]->m_fRadius, level[i]->m_vCentre, level[i]->m_fRadius,
                             centre, fRadius);
                // The strict comparison keeps the earliest partner when two merged spheres are
                // equally small.
                if (!bFound || fRadius < fBestRadius) {
                    bFound = true;
                    best = j;
                    bestCentre = centre;
                    fBestRadius = fRadius;
                }
            }
            // The odd node out moves up unchanged and is paired in a later round.
            if (!bFound) {
                next.push_back(std::move(level[i]));
                continue;
            }
            taken[best] = true;
            next.push_back(std::make_unique<SphereNode>(bestCentre, fBestRadius, std::move(level[i]), std::move(level[best])));
        }
        level = std::move(next);
    }
    m_pSphereTree = std::move(level[0]);
}

// On a return before the candidate loop, hits keeps its former content, so callers must go by the
// return value.
bool CCollisionSurface::IntersectRay(ARRAY<RAYHIT>& hits, const float3& dir, const float3& origin) const
{
    if (!m_pSphereTree)
        return false;
    SphereTreeQuery query;
    query.vPoint = origin;
    // With a direction of length 1, t is a distance along the ray.
    query.vDirection = dir * SafeReciprocal(Length(dir));
    m_pSphereTree->CollectAlongLine(query);
    if (query.aTriangles.IsEmpty())
        return false;
    // Every candidate is tried: the nearest hit is the one that counts.
    RAYHIT best;
    bool bFound = false;
    for (uint32_t nTriangle : query.aTriangles) {
        RAYHIT hit;
        hit.nTriangle = nTriangle;
        if (IntersectRayTriangle(CornerPosition(nTriangle, 0), CornerPosition(nTriangle, 1),
                                 CornerPosition(nTriangle, 2), origin, query.vDirection, hit.u, hit.v, hit.t,
                                 hit.vPoint)
            && (!bFound || hit.t < best.t)) {
            best = hit;
            bFound = true;
        }
    }
    hits.SetSize(0);
    if (bFound)
        hits.Add(best);
    return bFound;
}

// Stops at the first triangle that touches the sphere. fRadiusSq must be the square of fRadius,
// since both go to the exact test.
bool CCollisionSurface::IntersectSphere(const float3& centre, float fRadius, float fRadiusSq) const
{
    if (!m_pSphereTree)
        return false;
    SphereTreeQuery query;
    query.vPoint = centre;
    query.fRadius = fRadius;
    m_pSphereTree->CollectInSphere(query);
    for (uint32_t t : query.aTriangles)
        if (IntersectSphereTriangle(m_aPlanes[t], centre, CornerPosition(t, 0), CornerPosition(t, 1),
                                    CornerPosition(t, 2), fRadius, fRadiusSq))
            return true;
    return false;
}

CCollisionSurface::PatchState& CCollisionSurface::Patch()
{
    // Created on first use and shared by every surface, not kept per object.
    static PatchState s_patch;
    return s_patch;
}

// Spreads from each hit triangle across shared edges, for as long as the triangles touch the
// sphere around that hit. Needs the planes and neighbours to be built. Without hits the triangle
// list ends up empty and the old centre stays.
void CCollisionSurface::CollectPatch(const ARRAY<RAYHIT>& hits)
{
    PatchState& patch = Patch();
    const uint32_t nTriangles = GetTriangleCount();
    m_aVisited.assign(nTriangles, false);
    patch.aTriangles.SetSize(0);
    if (hits.IsEmpty())
        return;
    // An explicit stack: a dense mesh would take one call per triangle.
    std::vector<uint32_t> pending;
    auto pushNeighbours = [&](uint32_t t) {
        // Pushed in reverse, so that the neighbour across edge 0 is popped first.
        for (int k = 2; k >= 0; --k) {
            const int32_t n = m_aNeighbours[t * 3 + k];
            if (n >= 0 && uint32_t(n) < nTriangles && !m_aVisited[n])
                pending.push_back(uint32_t(n));
        }
    };
    auto& visited = m_aVisited;
    for (const RAYHIT& hit : hits) {
        // Hits farther than the radius from the first hit start no growth of their own.
        if (hit.nTriangle >= nTriangles || LengthSq(hit.vPoint - hits[0].vPoint) > patch.fRadiusSq)
            continue;
        visited[hit.nTriangle] = true;
        patch.aTriangles.Add(hit.nTriangle);
        // The centre moves to the hit being grown, because the sphere test below reads it; after
        // the loop it returns to the first hit.
        patch.vCentre = hit.vPoint;
        pushNeighbours(hit.nTriangle);
        while (!pending.empty()) {
            const uint32_t t = pending.back();
            pending.pop_back();
            // A triangle can be pushed by several neighbours before its turn comes, so it is
            // checked again here.
            if (visited[t])
                continue;
            // A rejected triangle is not marked: a later hit has another centre and may still take
            // it in.
            if (!IntersectSphereTriangle(m_aPlanes[t], patch.vCentre, CornerPosition(t, 0), CornerPosition(t, 1),
                                         CornerPosition(t, 2), patch.fRadius, patch.fRadiusSq))
                continue;
            visited[t] = true;
            patch.aTriangles.Add(t);
            pushNeighbours(t);
        }
    }
    patch.vCentre = hits[0].vPoint;
}

void CCollisionSurface::Store(XCollisionSurface& stored) const
{
    stored.m_aVertices.SetSize(m_aVertices.GetSize(), false);
    for (uint32_t i = 0; i < m_aVertices.GetSize(); ++i)
        stored.m_aVertices[i] = XCollisionVertex{m_aVertices[i].vPosition, m_aVertices[i].vNormal, m_aVertices[i].fWeight};
    stored.m_aCorners.SetSize(m_aCorners.GetSize(), false);
    // The three zeros fill the bytes between the one-byte subset number and the field after it.
    for (uint32_t i = 0; i < m_aCorners.GetSize(); ++i)
        stored.m_aCorners[i] = XCollisionCorner{m_aCorners[i].nVertex, m_aCorners[i].nSubset, {0, 0, 0}, m_aCorners[i].nSource};
    // Planes and neighbours are written too, although the constructor that reads a record derives
    // them again.
    stored.m_aPlanes.SetSize(m_aPlanes.GetSize(), false);
    for (uint32_t i = 0; i < m_aPlanes.GetSize(); ++i) {
        const TRIANGLEPLANE& p = m_aPlanes[i];
        stored.m_aPlanes[i] = XCollisionPlane{p.vNormal, p.fD, p.fEdge01, p.fEdge12, p.fEdge20, p.fArea};
    }
    stored.m_aNeighbours.SetSize(GetTriangleCount(), false);
    for (uint32_t t = 0; t < GetTriangleCount(); ++t)
        for (uint32_t k = 0; k < 3; ++k)
            stored.m_aNeighbours[t].m_aTriangles[k] = m_aNeighbours[t * 3 + k];
    stored.m_aSubsetNames = m_aSubsetNames;
    StoreSphereTree(stored);
}

namespace {

// Pre-order: the node at its index, its first subtree right after it, then
// its second. Built trees are about log2(n) deep and loaded ones capped.
void StoreSphereNodeRecord(const SphereNode& node, XCollisionSurface& stored, uint32_t nIndex)
{
    SPHERENODERECORD record;
    record.m_vCentre = node.m_vCentre;
    record.m_fRadius = node.m_fRadius;
    if (!node.m_pChild0 || !node.m_pChild1) {
        record.m_nTriangle = node.GetTriangle();
        stored.m_aTree[nIndex] = record;
        return;
    }
    // The child's slot is reserved before descending, so its number is known. The record itself is
    // written last, through its index, because the recursion grows the array and may move it. A
    // root whose first child has two leaves gives root 0, child 1, leaves 2 and 3, and second
    // child 4.
    record.m_nChild0 = int32_t(stored.m_aTree.GetSize());
    stored.m_aTree.AddNew();
    StoreSphereNodeRecord(*node.m_pChild0, stored, uint32_t(record.m_nChild0));
    record.m_nChild1 = int32_t(stored.m_aTree.GetSize());
    stored.m_aTree.AddNew();
    StoreSphereNodeRecord(*node.m_pChild1, stored, uint32_t(record.m_nChild1));
    stored.m_aTree[nIndex] = record;
}

} // namespace

void CCollisionSurface::StoreSphereTree(XCollisionSurface& stored) const
{
    stored.m_aTree.SetSize(0);
    if (!m_pSphereTree || (!m_pSphereTree->IsLeaf() && !m_pSphereTree->m_pChild0))
        return;   // the empty root of a surface without triangles
    stored.m_aTree.AddNew();
    StoreSphereNodeRecord(*m_pSphereTree, stored, 0);
}

bool CCollisionSurface::LoadSphereTree(const XCollisionSurface& stored)
{
    m_pSphereTree.reset();
    if (stored.m_aTree.IsEmpty())
        return false;
    // One flag per record, shared by the whole descent, so that no record can serve two parents.
    std::vector<bool> taken(stored.m_aTree.GetSize(), false);
    bool bOk = true;
    m_pSphereTree = LoadSphereNode(stored, 0, 0, taken, bOk);
    if (!bOk)
        m_pSphereTree.reset();
    return bOk;
}

// nIndex must lie inside the array: LoadSphereTree starts at 0 in a non-empty one, and child
// numbers are checked before the descent. Any failure clears bOk, which makes the remaining calls
// return at once.
std::unique_ptr<SphereNode> CCollisionSurface::LoadSphereNode(const XCollisionSurface& stored, uint32_t nIndex,
                                                              uint32_t nDepth, std::vector<bool>& taken,
                                                              bool& bOk) const
{
    // Children come after their parent and inside the array, every record is
    // taken once and the depth is capped: a hostile array cannot loop, share
    // subtrees or recurse without end.
    if (!bOk || nDepth > kMaxStoredTreeDepth || taken[nIndex]) {
        bOk = false;
        return nullptr;
    }
    taken[nIndex] = true;
    const SPHERENODERECORD& r = stored.m_aTree[nIndex];
    const int32_t nCount = int32_t(stored.m_aTree.GetSize());
    // A record must be wholly a leaf or wholly an inner node, with -1 marking the unused fields.
    // One that names both a triangle and a child, or only one child, is refused.
    if (r.m_nChild0 == -1 && r.m_nChild1 == -1 && r.m_nTriangle >= 0
        && uint32_t(r.m_nTriangle) < GetTriangleCount())
        return std::make_unique<SphereLeaf>(r.m_vCentre, r.m_fRadius, uint32_t(r.m_nTriangle));
    const bool bInner = r.m_nTriangle == -1 && r.m_nChild0 > int32_t(nIndex) && r.m_nChild0 < nCount
        && r.m_nChild1 > int32_t(nIndex) && r.m_nChild1 < nCount;
    if (!bInner) {
        bOk = false;
        return nullptr;
    }
    auto pChild0 = LoadSphereNode(stored, uint32_t(r.m_nChild0), nDepth + 1, taken, bOk);
    auto pChild1 = LoadSphereNode(stored, uint32_t(r.m_nChild1), nDepth + 1, taken, bOk);
    if (!bOk)
        return nullptr;
    return std::make_unique<SphereNode>(r.m_vCentre, r.m_fRadius, std::move(pChild0), std::move(pChild1));
}
