#pragma once
// Cutting a mark out of a hit mesh (Build), and the mark of a bullet with a
// mark mesh, which punches that mesh into the hull through stencil passes.

#include "world/CAbstract3DObject.h"
#include "world/DECAL.h"

#include "scene/CCollisionSurface.h"

#include "render/API3DIndexBuffer.h"
#include "render/API3DTexture.h"
#include "render/API3DVertexBuffer.h"

#include "core/AABB.h"
#include "core/RefPtr.h"

#include <cstdint>

class BulletData;
class DecalSet;
class MaterialData;

class GeometricDecal : public CAbstract3DObject {
public:
    // Position and decal texture coordinates of one patch vertex.
    struct PATCHVERTEX {
        float3 vPosition;
        float2 vDecalUv;
    };
    static_assert(sizeof(PATCHVERTEX) == 20);

    // The sphere MakeRoom tests, set by whoever places the mark.
    float3 m_vCentre;
    float m_fRadius = 0.0f;

    // Fills the decal from the hits of a ray on the surface: the connected
    // patch around the first hit with projected texture coordinates. False
    // for an empty patch, or one past the 16-bit vertex range (logged). With
    // bGeometric the decal also gets a geometric mark of the bullet's mesh.
    static bool Build(CCollisionSurface& surface, DECAL& decal, const float3& vcShot, const MaterialData& material,
                      const BulletData& bullet, const ARRAY<CCollisionSurface::RAYHIT>& hits, bool bGeometric);

    // Uploads the patch and takes over the bullet's mark mesh; false when
    // there is nothing to draw.
    bool Init(DECAL& decal, const BulletData& bullet);

    // Places the mark mesh at a hit: its y axis along the surface's outward
    // normal, so that its lower part lies inside the hull.
    static float4x3 SurfaceFrame(const float3& vcCentre, const float3& vcNormal);

    // Queued with the geometric material S; drawn as the stencil steps that
    // punch the mark mesh into the patch.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    void SetOwner(DecalSet* pSet) noexcept { m_pOwner = pSet; }
    DecalSet* GetOwner() const noexcept { return m_pOwner; }
    uint32_t GetPatchIndexCount() const noexcept { return m_nPatchIndices; }
    uint32_t GetPatchVertexCount() const noexcept { return m_nPatchVertices; }

private:
    void BindPatch(API3DEffect& effect) const;
    void DrawPatch() const;
    void DrawMark() const;
    // Selects, begins and runs pass 0 of a technique around one draw.
    void RunTechnique(API3DEffect& effect, const StringA& sTechnique, void (GeometricDecal::*pfnDraw)() const) const;

    RefPtr<API3DVertexBuffer> m_pPatchVertices;
    RefPtr<API3DIndexBuffer> m_pPatchIndices;
    uint32_t m_nPatchIndices = 0;
    uint32_t m_nPatchVertices = 0;
    RefPtr<API3DVertexBuffer> m_pMarkVertices;
    RefPtr<API3DIndexBuffer> m_pMarkIndices;
    uint32_t m_nMarkVertices = 0;
    uint32_t m_nMarkTriangles = 0;
    // Each part's indices count from its own first vertex.
    uint32_t m_nFirstIndexCount = 0;
    uint32_t m_nFirstVertexCount = 0;
    uint32_t m_nSecondTriangleCount = 0;
    AABB m_bbMark = AABB::Empty();
    float4x3 m_mxEmitter = float4x3::Identity();
    RefPtr<API3DBaseTexture> m_pTexture;
    DecalSet* m_pOwner = nullptr;
};
