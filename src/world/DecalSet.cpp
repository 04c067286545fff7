/*
 * Keeps the bullet marks of one object and draws the plain ones in a single call. MarkObject finds
 * the hit surface, clears room, builds the mark and hands it to AddDecal, or to
 * AttachGeometricDecal when it has its own mesh. Changes to the plain marks set m_bDirty; the next
 * AddToRenderCycle for a drawing camera then uploads the geometry, refills the parameters and
 * queues the set for DrawQueuedItem. m_nTotalVertices and m_nTotalIndices have to equal the sums
 * over m_aDecals, since they size both the buffers and the draw.
 */
#include "world/DecalSet.h"

#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/GeometricDecal.h"
#include "world/RenderList.h"
#include "world/WorldServices.h"

#include "scene/CCollisionSurface.h"
#include "scene/CSceneObject.h"
#include "scene/DecalMapper.h"

#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"

#include "config/ICamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kDecalDynamicAccess = 0x08800000;
constexpr uint32_t kDecalLockDiscard = 0x8000000;
constexpr uint32_t kFirstVertexCapacity = 20;
constexpr uint32_t kFirstIndexCapacity = 480;
constexpr uint32_t kDrawingPasses = 0xF;
constexpr uint32_t kTriangleList = 4;
// The room a new mark clears around itself, in mark sizes.
constexpr float kMarkRoom = 5.0f;

// Compares squares, which spares a square root; marks that merely touch do not overlap. Sizes 1
// and 5 reach 6: centres 5.9 apart give 36 > 34.81 and overlap, centres 6 apart do not.
bool Overlaps(const float3& vcCentre, float fSize, const float3& vcPoint, float fRadius)
{
    const float fReach = fSize + fRadius;
    return fReach * fReach > LengthSq(vcCentre - vcPoint);
}

} // namespace

bool DecalSet::MarkObject(CGameObject& object, const StringA& sBullet, const StringA& sMaterial,
                          const float3& vcPoint, const float3& vcNormal, float fScale)
{
    CSceneObject* pMesh = object.GetMesh();
    CCollisionSurface* pSurface = pMesh ? pMesh->m_pCollision.get() : nullptr;
    if (!pSurface || LengthSq(vcNormal) <= 0.0f)
        return false;
    // The normal, reversed and scaled to length one, points into the surface: (0, 2, 0) gives the
    // factor -0.5 and the shot (0, -1, 0). The length check above keeps the divisor from being
    // zero.
    const float3 vcShot = vcNormal * (-1.0f / std::sqrt(LengthSq(vcNormal)));
    // The ray starts half a unit outside the surface, so that the surface at vcPoint lies ahead of
    // it.
    ARRAY<CCollisionSurface::RAYHIT> hits;
    // The point lies on the surface: only a hit next to it counts.
    if (!pSurface->IntersectRay(hits, vcShot, vcPoint - vcShot * 0.5f) || hits.IsEmpty() ||
        LengthSq(hits[0].vPoint - vcPoint) > 1.0f)
        return false;
    MaterialData* pMaterial = nullptr;
    BulletData* pBullet = nullptr;
    DecalMapper::Instance().Find(sMaterial, sBullet, pMaterial, pBullet);
    DecalSet& set = *object.CreateDecalSet();
    // Runs before Build, so a spot held by a geometric mark costs no mesh cutting. At scale 1 the
    // new mark claims a radius of 5.
    if (!set.MakeRoom(hits[0].vPoint, kMarkRoom * fScale, true))
        return false;
    DECAL decal;
    decal.fSize = fScale;
    if (!GeometricDecal::Build(*pSurface, decal, vcShot, *pMaterial, *pBullet, hits, pBullet->HasMarkMesh()))
        return false;
    // Has to come before AddDecal, which copies the record: the stored copy needs the emitter so
    // that ReleaseEmitter can stop it later.
    set.StartEmitter(decal, pBullet->sEmitterName);
    if (decal.pGeometric) {
        decal.pGeometric->m_vCentre = decal.vCentre;
        decal.pGeometric->m_fRadius = decal.fSize;
        decal.pGeometric->SetLocalMatrix(GeometricDecal::SurfaceFrame(decal.vCentre, decal.vNormal));
        set.AttachGeometricDecal(decal);
    } else {
        set.AddDecal(decal);
    }
    return true;
}

void DecalSet::StartEmitter(DECAL& decal, const StringA& sEffect)
{
    if (sEffect.IsEmpty())
        return;
    WorldParticles& particles = WorldParticles::Get();
    const ParticleEffectDesc* pEffect = particles.FindEffect(sEffect);
    CAbstract3DObject* pEmitter = pEffect ? particles.CreateEmitter(this, pEffect, 0) : nullptr;
    if (!pEmitter)
        return;
    // Placed at the mark, its z axis along the surface normal.
    pEmitter->SetLocalMatrix(BuildDirectionMatrix(decal.vCentre - decal.vNormal, decal.vCentre, float3{0, 1, 0}));
    particles.StartEmitter(pEmitter, -1.0f);
    decal.pEmitter.Reset(pEmitter);
}

DecalSet::DecalSet()
{
    m_aParams.SetSize(0);
    m_aParams.Reserve(kDecalCapacity * kParamsPerDecal);
}

DecalSet::~DecalSet()
{
    for (DECAL& decal : m_aDecals)
        decal.ReleaseEmitter();
    for (GeometricDecal* pGeometric : m_aGeometric)
        SaveLoadSystem::ReleaseObject(pGeometric);
}

// The owner drops its pointer first, while this set still exists; a parent that is null or no
// CGameObject has nothing to forget.
void DecalSet::Release()
{
    if (auto* pOwner = dynamic_cast<CGameObject*>(m_pParent))
        pOwner->ForgetDecalSet(this);
    CAbstract3DObject::Release();
}

// Without bReplace nothing is removed, and one overlapping plain mark refuses the spot. With it,
// overlapping plain marks give way to the new one.
bool DecalSet::MakeRoom(const float3& vcPoint, float fSize, bool bReplace)
{
    if (fSize < kMinSize)
        return false;
    if (!bReplace) {
        for (const DECAL& decal : m_aDecals)
            if (Overlaps(decal.vCentre, decal.fSize, vcPoint, fSize))
                return false;
        return true;
    }
    // Geometric marks are not replaced, and testing them first means a refusal leaves the plain
    // marks untouched.
    for (const GeometricDecal* pGeometric : m_aGeometric)
        if (Overlaps(pGeometric->m_vCentre, pGeometric->m_fRadius, vcPoint, fSize))
            return false;
    for (uint32_t i = 0; i < m_aDecals.GetSize();) {
        if (Overlaps(m_aDecals[i].vCentre, m_aDecals[i].fSize, vcPoint, fSize))
            RemoveAt(i);   // the last one moved here: test the slot again
        else
            ++i;
    }
    return true;
}

// Fills the gap with the last mark instead of shifting the rest: removing slot 1 of A B C D leaves
// A D C. Slot order therefore changes, and callers that loop must test the slot again. The emitter
// and the totals are dealt with first, because the assignment overwrites the record they are read
// from.
void DecalSet::RemoveAt(uint32_t i)
{
    DECAL& decal = m_aDecals[i];
    decal.ReleaseEmitter();
    m_nTotalVertices -= decal.aVertices.GetSize();
    m_nTotalIndices -= decal.aIndices.GetSize();
    const uint32_t nLast = m_aDecals.GetSize() - 1;
    if (i != nLast)
        decal = m_aDecals[nLast];
    m_aDecals.SetSize(nLast);
    if (m_nRing >= m_aDecals.GetSize())
        m_nRing = m_aDecals.IsEmpty() ? 0 : m_aDecals.GetSize() - 1;
    m_bDirty = true;
}

void DecalSet::AddDecal(const DECAL& decal)
{
    const uint32_t nNew = decal.aVertices.GetSize();
    if (nNew > kMaxVertices)
        return;
    m_bDirty = true;
    // The oldest marks give way while the set would pass the index range.
    while (!m_aDecals.IsEmpty() && m_nTotalVertices + nNew > kMaxVertices)
        RemoveAt(m_aDecals.GetSize() < kDecalCapacity ? 0 : (m_nRing + 1) % m_aDecals.GetSize());
    // While slots are free, m_nRing follows the last one. In a full set it steps on to the slot to
    // overwrite, so after filling slot kDecalCapacity - 1 the next mark goes to slot 0.
    if (m_aDecals.GetSize() < kDecalCapacity) {
        m_aDecals.Add(decal);
        m_nRing = m_aDecals.GetSize() - 1;
    } else {
        m_nRing = (m_nRing + 1) % kDecalCapacity;
        DECAL& old = m_aDecals[m_nRing];
        m_nTotalVertices -= old.aVertices.GetSize();
        m_nTotalIndices -= old.aIndices.GetSize();
        old.ReleaseEmitter();
        old = decal;
    }
    m_nTotalVertices += nNew;
    m_nTotalIndices += decal.aIndices.GetSize();
}

void DecalSet::AttachGeometricDecal(DECAL& decal)
{
    if (!decal.pGeometric)
        return;
    m_aGeometric.Add(decal.pGeometric);
    decal.pGeometric->SetOwner(this);
}

int32_t DecalSet::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (!(camera.GetPassFlags() & kDrawingPasses) || !m_bVisible || (m_nTotalIndices == 0 && m_aGeometric.IsEmpty()))
        return 0;
    // Geometric marks queue themselves, ahead of the index check, so a set without plain marks
    // still shows them.
    for (GeometricDecal* pGeometric : m_aGeometric)
        pGeometric->AddToRenderCycle(camera, nVisibility, nLod);
    if (m_nTotalIndices == 0 || !g_pAPI3D)
        return 0;
    if (m_bDirty)
        Upload();
    RenderList* pList = camera.GetRenderList();
    const RefPtr<API3DMaterial>& pMaterial = DecalMapper::Instance().m_pReliefMaterial;
    if (!pList || !pMaterial || !m_pVertexBuffer || !m_pIndexBuffer)
        return 0;
    // Refilled for each submission, in the slot order that Upload used for fDecalIndex.
    RebuildParams();
    // The scorch and the mark outline, as "TEX_0" and "TEX_1".
    DecalMapper& mapper = DecalMapper::Instance();
    m_aTextures.SetSize(2);
    m_aTextures[0] = mapper.m_pDecalTexture;
    m_aTextures[1] = mapper.m_pMaskTexture;
    VertexStreamSlot slot;
    slot.pBuffer = m_pVertexBuffer;
    slot.dwStride = kVertexStride;
    SubmitDrawStream(*pList, pMaterial, m_aTextures, m_pIndexBuffer, this, CRootObject::Current(), 0, 0, 0, slot);
    return 0;
}

void DecalSet::Upload()
{
    m_bDirty = false;
    const uint32_t dwBytes = m_nTotalVertices * kVertexStride;
    // The buffers grow but do not shrink, and start with room for at least 20 vertices and 480
    // indices (160 triangles) so that the first few marks need not recreate them.
    if (!m_pVertexBuffer || dwBytes > m_dwVertexCapacity) {
        m_dwVertexCapacity = std::max(dwBytes, kFirstVertexCapacity * kVertexStride);
        g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, m_dwVertexCapacity, kDecalDynamicAccess, nullptr);
    }
    if (!m_pIndexBuffer || m_nTotalIndices > m_nIndexCapacity) {
        m_nIndexCapacity = std::max(m_nTotalIndices, kFirstIndexCapacity);
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, m_nIndexCapacity,
                                    kDecalDynamicAccess, nullptr);
    }
    void* pVertices = nullptr;
    void* pIndices = nullptr;
    g_pAPI3D->LockVertexBuffer(m_pVertexBuffer, 0, 0, &pVertices, kDecalLockDiscard);
    g_pAPI3D->LockIndexBuffer(m_pIndexBuffer, 0, 0, &pIndices, kDecalLockDiscard);
    if (pVertices && pIndices) {
        auto* pV = static_cast<DECALVERTEX*>(pVertices);
        auto* pI = static_cast<uint16_t*>(pIndices);
        uint32_t nBase = 0;
        for (uint32_t d = 0; d < m_aDecals.GetSize(); ++d) {
            const DECAL& decal = m_aDecals[d];
            // Each mark counts its indices from zero, so they are moved past the vertices of the
            // marks before it: after a first mark of 12 vertices, index 3 of the second becomes
            // 15. The vertex limit in AddDecal keeps the sums within 16 bits.
            for (uint16_t i : decal.aIndices)
                *pI++ = uint16_t(i + nBase);
            for (const DECALVERTEX& v : decal.aVertices) {
                *pV = v;
                // Ties the vertex to its mark's block in m_aParams; a mark that changes slot
                // therefore needs a new upload.
                pV->fDecalIndex = float(d);
                ++pV;
            }
            nBase += decal.aVertices.GetSize();
        }
    } else {
        m_bDirty = true;   // try again next frame
    }
    // Each buffer is unlocked on its own, since one lock can succeed while the other fails.
    if (pVertices)
        g_pAPI3D->UnlockVertexBuffer(m_pVertexBuffer, &pVertices);
    if (pIndices)
        g_pAPI3D->UnlockIndexBuffer(m_pIndexBuffer, &pIndices);
}

void DecalSet::RebuildParams()
{
    m_aParams.SetSize(0, false);
    for (const DECAL& decal : m_aDecals) {
        // The order is the layout the effect receives: centre, size, second vector, normal. The
        // block of mark d starts at d * kParamsPerDecal.
        const float values[kParamsPerDecal] = {decal.vCentre.x, decal.vCentre.y, decal.vCentre.z, decal.fSize,
                                               decal.vSecond.x, decal.vSecond.y, decal.vSecond.z,
                                               decal.vNormal.x, decal.vNormal.y, decal.vNormal.z};
        for (float f : values)
            m_aParams.Add(f);
    }
}

void DecalSet::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || m_nTotalIndices == 0)
        return;
    SetWorldTransform(m_mxWorld);
    pEffect->SetValueByName("SS_DECAL_PARAMS", m_aParams.GetData(), m_aParams.GetSize());
    SemanticValues values;
    pEffect->ApplySemanticValues(values);
    // One call covers all plain marks because Upload has already rebased their indices; three
    // indices make a triangle, so 480 draw 160.
    g_pAPI3D->DrawIndexedPrimitive(kTriangleList, 0, 0, m_nTotalVertices, 0, m_nTotalIndices / 3);
}
