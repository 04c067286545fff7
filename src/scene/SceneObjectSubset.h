#pragma once
// The drawable form of one imported subset: its index and vertex buffers in
// the layout its material asks for, the material, textures, node and bones.

#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/API3DVertexBuffer.h"

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>

struct VertexStreamSlot {
    RefPtr<API3DVertexBuffer> pBuffer;
    int nStream = 0;          // 0 converted, 1 "PRT" and "foam", -1 blend shapes
    uint32_t dwOffset = 0;
    uint32_t dwStride = 0;
};

struct SceneObjectSubset {
    static constexpr uint32_t kHasPrt = 1;
    static constexpr int kTriangleList = 4;

    StringA m_sName;
    int m_nPrimitiveKind = 0;
    int m_nFirstIndex = 0;
    int m_nTriangleCount = 0;
    int m_nBaseVertex = 0;
    int m_nVertexCount = 0;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    ARRAY<VertexStreamSlot> m_aStreams;
    ARRAY<VertexStreamSlot> m_aBlendShapeStreams;
    RefPtr<API3DMaterial> m_pMaterial;
    int m_nNode = 0;
    ARRAY<uint32_t> m_aBoneNodes;
    ARRAY<float4x3> m_aBoneOffsets;
    ARRAY<RefPtr<API3DBaseTexture>> m_aTextures;
    uint32_t m_dwFlags = 0;
};
