#pragma once
// How one kind of bullet marks what it hits: the texture rectangles and
// frame animation of its relief mark, the particle effect started at the
// mark, and optionally a mark mesh punched into the hull. Copies share the
// mark mesh's graphics buffers.

#include "edax/EdaxStruct.h"

#include "render/API3DIndexBuffer.h"
#include "render/API3DVertexBuffer.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class XMesh;

class BulletData : public EdaxStruct {
public:
    // One vertex of the mark mesh: position, normal, texture coordinates.
    struct MARKVERTEX {
        float3 vPosition;
        float3 vNormal;
        float u = 0.0f;
        float v = 0.0f;
    };
    static_assert(sizeof(MARKVERTEX) == 32);

    float4 vcTexCoords0;
    float4 vcTexCoords1;
    float fNumFrames = 0.0f;
    float fPeriod = 0.0f;
    StringA sEmitterName;
    StringA sMeshName;
    float fMeshScale = 0.0f;

    // The mark mesh as prepared by Load.
    AABB m_Bounds = AABB::Empty();
    ARRAY<MARKVERTEX> m_aVertices;
    ARRAY<uint16_t> m_aIndices;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    float4x3 m_mxEmitter = float4x3::Identity();
    uint32_t m_bTwoParts = 0;
    uint32_t m_nFirstIndexCount = 0;
    uint32_t m_nFirstVertexCount = 0;
    uint32_t m_nSecondTriangleCount = 0;

    void Transfer(EdaxArchive& ar) override;
    // Prepares the mark mesh from sMeshName (read in the current search
    // path); a bullet without one, or whose mesh is unusable, has none.
    void Load();
    bool HasMarkMesh() const noexcept { return !m_aIndices.IsEmpty(); }
    // The named node's matrix from the mesh's first key that carries it.
    static bool FindLocator(const XMesh& mesh, const StringA& sNode, float4x3& mxOut);

private:
    void ClearMarkMesh();
    bool BuildMarkMesh(const XMesh& mesh, float fScale);
};
