#pragma once
// The triangle collision surface of a mesh level: welded vertices, three
// corners per triangle, a plane per triangle, edge neighbours, the triangles
// of each vertex and a bounding-sphere tree. Built from a level's subsets or
// from its stored record, and stored back. Queries take positions in the
// level's own space.

#include "scene/GeometryQueries.h"
#include "scene/SphereNode.h"

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class XCollisionSurface;
class XLevel;

class CCollisionSurface {
public:
    struct VERTEX {
        float3 vPosition;
        float3 vNormal;
        float fWeight = 0.0f;   // how strongly decals show, 0..1
    };
    struct CORNER {
        uint32_t nVertex = 0;
        uint8_t nSubset = 0;
        uint32_t nSource = 0;   // the corner's position in its subset's index list
    };
    struct RAYHIT {
        uint32_t nTriangle = 0;
        float u = 0.0f;
        float v = 0.0f;
        float t = 0.0f;
        float3 vPoint;
    };
    // The patch of the last CollectPatch: process-wide, read by the decals.
    struct PatchState {
        ARRAY<uint32_t> aTriangles;
        float3 vCentre;
        float fRadius = 0.0f;
        float fRadiusSq = 0.0f;
    };
    static constexpr uint32_t kMaxStoredTreeDepth = 128;

    ARRAY<VERTEX> m_aVertices;
    ARRAY<ARRAY<uint32_t>> m_aVertexTriangles;
    ARRAY<CORNER> m_aCorners;
    ARRAY<TRIANGLEPLANE> m_aPlanes;
    std::vector<bool> m_aVisited;
    ARRAY<int32_t> m_aNeighbours;        // 3 per triangle
    ARRAY<StringA> m_aSubsetNames;
    std::unique_ptr<SphereNode> m_pSphereTree;

    CCollisionSurface() = default;
    // From the level's subsets (welded on position, normal and weight).
    explicit CCollisionSurface(const XLevel& level);
    // From a stored record; without a readable tree the surface has none.
    explicit CCollisionSurface(const XCollisionSurface& stored);
    ~CCollisionSurface();
    CCollisionSurface(const CCollisionSurface&) = delete;
    CCollisionSurface& operator=(const CCollisionSurface&) = delete;

    uint32_t GetTriangleCount() const noexcept { return m_aCorners.GetSize() / 3; }
    const float3& CornerPosition(uint32_t nTriangle, uint32_t k) const
    {
        return m_aVertices[m_aCorners[nTriangle * 3 + k].nVertex].vPosition;
    }

    void GatherSubsets(const XLevel& level);
    void BuildPlanesAndNeighbours();
    void BuildVertexTriangles();
    void ComputeVertexNormals();
    // Pairs nodes greedily by smallest merged sphere, level by level; a
    // surface without triangles gets an empty root that finds nothing.
    void BuildSphereTree();

    // The nearest hit along the ray (at most one record), true when found.
    bool IntersectRay(ARRAY<RAYHIT>& hits, const float3& dir, const float3& origin) const;
    bool IntersectSphere(const float3& centre, float fRadius, float fRadiusSq) const;
    // The triangles touching the patch sphere and connected through shared
    // edges to a hit triangle, into the process-wide patch state (whose
    // radius the caller sets first).
    void CollectPatch(const ARRAY<RAYHIT>& hits);
    static PatchState& Patch();

    void Store(XCollisionSurface& stored) const;
    void StoreSphereTree(XCollisionSurface& stored) const;
    // False for a tree whose records do not describe one (children must come
    // after their parent and within the array, leaves name a triangle).
    bool LoadSphereTree(const XCollisionSurface& stored);

private:
    std::unique_ptr<SphereNode> LoadSphereNode(const XCollisionSurface& stored, uint32_t nIndex, uint32_t nDepth,
                                               std::vector<bool>& taken, bool& bOk) const;
};
