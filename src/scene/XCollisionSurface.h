#pragma once
// The stored collision surface of a level: welded vertices, per-triangle
// corners, planes and edge neighbours, the subsets it was built from and the
// bounding-sphere tree (element 0 the root).

#include "scene/VQStruct.h"

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <type_traits>

struct XCollisionVertex {
    float3 m_vPosition;
    float3 m_vNormal;
    float m_fWeight = 0.0f;
};

// Neighbour across edge 0-1, 1-2 and 2-0, or -1.
struct XCollisionNeighbours {
    int32_t m_aTriangles[3] = {-1, -1, -1};
};

struct XCollisionCorner {
    uint32_t m_dwVertex = 0;
    uint8_t m_bySubset = 0;
    uint8_t m_aPadding[3] = {0, 0, 0};
    uint32_t m_dwSource = 0;
};

struct XCollisionPlane {
    float3 m_vNormal;
    float m_fD = 0.0f;
    float m_fEdge01 = 0.0f;
    float m_fEdge12 = 0.0f;
    float m_fEdge20 = 0.0f;
    float m_fArea = 0.0f;
};

// A node of the stored sphere tree; an inner node has triangle -1, a leaf
// children -1.
struct SPHERENODERECORD {
    float3 m_vCentre;
    float m_fRadius = 0.0f;
    int32_t m_nTriangle = -1;
    int32_t m_nChild0 = -1;
    int32_t m_nChild1 = -1;
};

static_assert(sizeof(XCollisionVertex) == 28 && std::is_trivially_copyable_v<XCollisionVertex>);
static_assert(sizeof(XCollisionNeighbours) == 12 && std::is_trivially_copyable_v<XCollisionNeighbours>);
static_assert(sizeof(XCollisionCorner) == 12 && std::is_trivially_copyable_v<XCollisionCorner>);
static_assert(sizeof(XCollisionPlane) == 32 && std::is_trivially_copyable_v<XCollisionPlane>);
static_assert(sizeof(SPHERENODERECORD) == 28 && std::is_trivially_copyable_v<SPHERENODERECORD>);

class XCollisionSurface : public VQStruct {
public:
    ARRAY<XCollisionVertex> m_aVertices;         // 1
    ARRAY<uint8_t> m_aReserved;                  // 2, always written empty
    ARRAY<StringA> m_aSubsetNames;               // 3
    ARRAY<XCollisionNeighbours> m_aNeighbours;   // 4
    ARRAY<XCollisionCorner> m_aCorners;          // 5
    ARRAY<XCollisionPlane> m_aPlanes;            // 6
    ARRAY<SPHERENODERECORD> m_aTree;             // 7

    void Transfer(VQArchive& ar) override;
};
