#pragma once
// The relief marks on one mesh-backed object, kept in a ring of 16 and
// drawn together in one call; and the object's geometric marks, each drawn
// on its own. A child of the object it marks: positions are in its space.

#include "world/CAbstract3DObject.h"
#include "world/DECAL.h"

#include "render/API3DIndexBuffer.h"
#include "render/API3DTexture.h"
#include "render/API3DVertexBuffer.h"

#include "core/Array.h"
#include "core/RefPtr.h"

#include <cstdint>

class CGameObject;
class GeometricDecal;

class DecalSet : public CAbstract3DObject {
public:
    static constexpr uint32_t kDecalCapacity = 16;
    static constexpr uint32_t kVertexStride = sizeof(DECALVERTEX);
    // 16-bit indices: vertices 0..65534 of all relief marks together.
    static constexpr uint32_t kMaxVertices = 0xFFFF;
    static constexpr float kMinSize = 0.2f;
    static constexpr uint32_t kParamsPerDecal = 10;

    DecalSet();
    ~DecalSet() override;

    // A hit of a bullet kind on a material of the object's mesh, at a point
    // with the struck normal (mesh space): the mark is cut from the mesh's
    // collision surface into the object's set. False when none fits.
    static bool MarkObject(CGameObject& object, const StringA& sBullet, const StringA& sMaterial,
                           const float3& vcPoint, const float3& vcNormal, float fScale);

    // True when a mark of size r may go at P. With replace, relief marks it
    // overlaps are removed (their emitters stopped) unless a geometric mark
    // is in the way.
    bool MakeRoom(const float3& vcPoint, float fSize, bool bReplace);
    // Stores a copy; the 17th relief mark replaces the oldest, and the
    // oldest also go while the set would pass the 16-bit vertex range.
    void AddDecal(const DECAL& decal);
    // Takes over the decal's geometric mark.
    void AttachGeometricDecal(DECAL& decal);

    void SetVisible(bool bVisible) noexcept { m_bVisible = bVisible; }
    bool IsVisible() const noexcept { return m_bVisible; }
    uint32_t GetDecalCount() const noexcept { return m_aDecals.GetSize(); }
    const DECAL& GetDecal(uint32_t i) const noexcept { return m_aDecals[i]; }
    uint32_t GetGeometricCount() const noexcept { return m_aGeometric.GetSize(); }
    uint32_t GetTotalVertices() const noexcept { return m_nTotalVertices; }
    uint32_t GetTotalIndices() const noexcept { return m_nTotalIndices; }
    uint32_t GetRingPosition() const noexcept { return m_nRing; }

    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    void Release() override;

private:
    void RemoveAt(uint32_t i);
    // The bullet's particle effect at the mark, kept with the decal.
    void StartEmitter(DECAL& decal, const StringA& sEffect);
    void Upload();
    void RebuildParams();

    uint32_t m_nTotalVertices = 0;
    uint32_t m_nTotalIndices = 0;
    bool m_bVisible = true;
    ARRAY<float> m_aParams;
    ARRAY<DECAL> m_aDecals;
    uint32_t m_nRing = 0;
    ARRAY<GeometricDecal*> m_aGeometric;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    uint32_t m_dwVertexCapacity = 0;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    uint32_t m_nIndexCapacity = 0;
    bool m_bDirty = false;
    ARRAY<RefPtr<API3DBaseTexture>> m_aTextures;
};
