#pragma once
// The convex hull of a point set, grown incrementally from a tetrahedron
// towards the farthest point in front of each face. Points within 0.01 of a
// face's plane count as on it. A flat input keeps its outline as a two-sided
// hull; no points, or all equal, give an empty hull.

#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ConvexHull {
public:
    struct FACE {
        const float3* aCorners[3] = {nullptr, nullptr, nullptr};
        FACE* aNeighbours[3] = {nullptr, nullptr, nullptr};
        float4 vPlane;               // interior behind: value <= 0
        uint8_t bAlive = 1;
        uint8_t nEdgeBits = 0;
        std::vector<const float3*> aOutside;
    };
    static constexpr float kOnPlane = 0.01f;

    ConvexHull() = default;
    ~ConvexHull() { Clear(); }
    ConvexHull(const ConvexHull&) = delete;
    ConvexHull& operator=(const ConvexHull&) = delete;

    void Build(const float3* pPoints, uint32_t nCount);
    // The hull of its vertices and the same vertices moved by direction x 10.
    void Extrude(const float3& direction);
    void GetVertices(ARRAY<float3>& out) const;
    void GetPointsInFront(const float4& plane, ARRAY<float3>& out) const;
    void GetPlaneCrossings(const float4& plane, ARRAY<float3>& out) const;
    // The planes of the live faces (the interior behind each).
    void GetFacePlanes(ARRAY<float4>& out) const;
    void Clear();

    // 1 in front, 0 behind, 2 within 0.01 of the plane.
    static int ClassifyPoint(const FACE& face, const float3& point);

    uint32_t GetFaceCount() const;
    uint32_t GetEdgeCount() const { return uint32_t(m_aEdges.size()); }

private:
    bool BuildInitialSimplex();
    FACE* CreateFace(FACE* pOld, int k, const float3* pEye);
    void FindHorizon(FACE* pFace, int nEntry, const float3* pEye, std::vector<std::pair<FACE*, int>>& horizon,
                     std::vector<FACE*>& retired);
    void ConnectHorizon(const std::vector<std::pair<FACE*, int>>& horizon, const float3* pEye,
                        std::vector<FACE*>& retired);
    void CollectEdges();
    void BuildFlat(const float4& plane);
    FACE* NewFace(const float3* a, const float3* b, const float3* c);

    std::vector<std::unique_ptr<FACE>> m_aFaces;
    std::vector<const float3*> m_aVertices;
    std::vector<std::pair<const float3*, const float3*>> m_aEdges;
    std::vector<float3> m_aPoints;
};
