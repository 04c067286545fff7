#pragma once
#include "core/RefPtr.h"
#include "render/API3DResource.h"

#include <cstdint>

class API3DMaterial;
class CSceneObject;

// What a generated mesh of quads draws: the buffers (four corners and six
// indices a quad), the material, an optional texture and the stride.
struct QuadSubsetDesc {
    const char* pszSubset = "";
    const char* pszLevel = "";
    RefPtr<API3DMaterial> pMaterial;
    RefPtr<API3DBaseTexture> pTexture;
    RefPtr<API3DIndexBuffer> pIndices;
    RefPtr<API3DVertexBuffer> pVertices;
    uint32_t dwStride = 0;
    uint32_t nQuads = 0;
};

// Appends one triangle-list subset of the quads and a level showing it, and
// rebuilds the mesh's level table.
void AddQuadSubset(CSceneObject& mesh, const QuadSubsetDesc& desc);
