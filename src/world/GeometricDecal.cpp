/*
 * Cuts the mesh around an impact out into a decal with projected texture coordinates, and draws
 * marks that have a mesh of their own as holes in the hull. Build fills the decal on the CPU and,
 * when asked, creates a GeometricDecal whose Init uploads the patch and shares the bullet's mark
 * buffers. The mark needs an owner before AddToRenderCycle will queue it. DrawQueuedItem then runs
 * its stencil steps in a fixed order, starting inside a pass the render queue has opened and
 * handing an open pass back.
 */
#include "world/GeometricDecal.h"

#include "world/DecalSet.h"
#include "world/WorldServices.h"

#include "scene/BulletData.h"
#include "scene/DecalMapper.h"
#include "scene/MaterialData.h"

#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"

#include "world/CRootObject.h"
#include "world/RenderList.h"

#include "config/ICamera.h"

#include "config/FrameValues.h"

#include "core/Logger.h"
#include "core/Matrix.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr const char* kGeometricDecalLog = "GeometricDecal.cpp";
constexpr float kSqrt2 = 1.414213f;
// Marks show fully only within about 53 degrees of head-on.
constexpr float kOpacityFalloff = -1.6666666f;
constexpr uint32_t kPatchStride = sizeof(GeometricDecal::PATCHVERTEX);
constexpr uint32_t kMarkStride = sizeof(BulletData::MARKVERTEX);
constexpr uint32_t kPatchTriangleList = 4;
// No state saving: the passes set what they need.
constexpr uint32_t kEffectFlags = 6;

// The techniques of the geometric materials, named once.
const StringA& StencilSet()
{
    static const StringA s_name("stencil_set");
    return s_name;
}
const StringA& StencilZClear()
{
    static const StringA s_name("stencil_zclear");
    return s_name;
}
const StringA& StencilReset()
{
    static const StringA s_name("stencil_reset");
    return s_name;
}
const StringA& GeometricMark()
{
    static const StringA s_name("geometric_mark");
    return s_name;
}
const StringA& MarkTexture()
{
    static const StringA s_name("TEX_0");
    return s_name;
}

// The floor on the length keeps the division finite: a zero vector comes back as zero, not as NaN.
float3 UnitNormal(const float3& v)
{
    const float fLength = std::max(std::sqrt(LengthSq(v)), 1e-20f);
    return v * (1.0f / fLength);
}

// Texture rectangle (a0, b0, a1, b1) around a projected point: the half
// extents and the coordinates of (u', v').
struct RectProjection {
    float hw = 0.0f;
    float hh = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    // An input of 1 lies half an extent from the centre. With the mark mesh rectangle {0.5, 0.5,
    // 0.25, 0.25}, u = -1 gives 0, u = 0 gives 0.5 and u = 1 gives 1.
    float2 At(float u, float v) const { return {u * hw + u0 + hw * 0.5f, v * hh + v0 + hh * 0.5f}; }
};

RectProjection FromRect(const float4& r) { return {(r.z - r.x) * 0.5f, (r.w - r.y) * 0.5f, r.x, r.y}; }

float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The truncation makes this a switch, not a fade: the result is 0 or 1. A weight below 1 gives 0
// whatever the angle. With a full weight, a dot product of -0.5 gives 0.83, which truncates to 0,
// while -0.7 gives 1.17 and so 1. Both vectors need unit length for that limit to hold.
float Opacity(float fWeight, const float3& vcShot, const float3& vcNormal)
{
    const float f = std::trunc(std::min(fWeight, kOpacityFalloff * Dot(vcShot, vcNormal)));
    return std::clamp(f, 0.0f, 1.0f);
}

} // namespace

bool GeometricDecal::Build(CCollisionSurface& surface, DECAL& decal, const float3& vcShot,
                           const MaterialData& material, const BulletData& bullet,
                           const ARRAY<CCollisionSurface::RAYHIT>& hits, bool bGeometric)
{
    float2 vExtents{decal.fSize, decal.fSize};
    // A geometric mark takes its size from the x and z bounds of its mesh, not from the caller:
    // 0.6 by 0.4 gives extents (0.6, 0.4) and fSize 0.3.
    if (bGeometric) {
        const float3 vcSize = bullet.m_Bounds.Size();
        decal.fSize = std::max(vcSize.x, vcSize.z) * 0.5f;
        vExtents = {vcSize.x, vcSize.z};
    }
    CCollisionSurface::PatchState& patch = CCollisionSurface::Patch();
    // The patch state is shared, so set the radius before CollectPatch and read the results before
    // another patch is collected. The factor reaches the corners of a square of half side fSize:
    // 0.3 gives 0.424.
    patch.fRadius = decal.fSize * kSqrt2;
    patch.fRadiusSq = patch.fRadius * patch.fRadius;
    surface.CollectPatch(hits);
    if (patch.aTriangles.IsEmpty())
        return false;

    decal.fSpecularIntensity = material.fSpecularIntensity;
    decal.fSpecularPower = material.fSpecularPower;
    decal.vCentre = patch.vCentre;
    const uint32_t nCorners = patch.aTriangles.GetSize() * 3;
    decal.aIndices.SetSize(nCorners, false);
    for (uint16_t& i : decal.aIndices)
        i = DECAL::kEmptyIndex;
    decal.aVertices.SetSize(0, false);
    decal.aVertices.Reserve(nCorners);

    // One normal stands for the whole patch, that of the first corner of its first triangle, so
    // the projection stays flat even where the surface bends.
    const float3 n = UnitNormal(surface.m_aVertices[surface.m_aCorners[patch.aTriangles[0] * 3].nVertex].vNormal);
    decal.vNormal = n;
    decal.vSecond = {};
    const float3 vcUp{n.z, n.x, -n.y};
    const float4x3 mxFrame = BuildLookAtMatrix(decal.vCentre, decal.vCentre + n, vcUp);
    const bool bMarkMesh = !bullet.sMeshName.IsEmpty();
    const RectProjection decalRect = bMarkMesh ? RectProjection{0.5f, 0.5f, 0.25f, 0.25f} : FromRect(bullet.vcTexCoords0);
    const RectProjection markRect = FromRect(bullet.vcTexCoords1);
    const float2 vRatios{Ratio(markRect.hw, decalRect.hw), Ratio(markRect.hh, decalRect.hh)};
    decal.fFrameWidth = bMarkMesh ? 1.0f : bullet.vcTexCoords0.z - bullet.vcTexCoords0.x;
    decal.fReserved = 0.0f;
    decal.fNumFrames = bullet.fNumFrames;
    decal.fPeriod = bullet.fPeriod;
    decal.fCreationTime = CurrentFrame().fGameTime;

    // Maps a surface vertex to its decal vertex, so corners that share one in the mesh share one
    // here: two triangles with two common vertices store four vertices and six indices.
    std::unordered_map<uint32_t, uint16_t> shared;
    for (uint32_t k = 0; k < nCorners; ++k) {
        const uint32_t nSurface = surface.m_aCorners[patch.aTriangles[k / 3] * 3 + k % 3].nVertex;
        auto [it, bNew] = shared.try_emplace(nSurface, uint16_t(decal.aVertices.GetSize()));
        decal.aIndices[k] = it->second;
        if (!bNew)
            continue;
        // The index of the refused vertex is already stored at this point, so both arrays are
        // emptied rather than kept in part.
        if (decal.aVertices.GetSize() >= DECAL::kEmptyIndex) {
            Logger::Instance().Log(Logger::Error, kGeometricDecalLog, __LINE__,
                                   "Decals: a patch of more than %u vertices makes no mark", DECAL::kEmptyIndex);
            decal.aVertices.SetSize(0, false);
            decal.aIndices.SetSize(0, false);
            return false;
        }
        const CCollisionSurface::VERTEX& source = surface.m_aVertices[nSurface];
        // Only x and y are used, so depth along the normal is ignored: p.x = 0.3 with an extent of
        // 0.6 gives u = 1.
        const float3 p = TransformPoint(source.vPosition, mxFrame);
        const float u = Ratio(p.x * 2.0f, vExtents.x);
        const float v = Ratio(p.y * 2.0f, vExtents.y);
        DECALVERTEX& out = *decal.aVertices.AddNew();
        out.vPosition = source.vPosition;
        out.vNormal = source.vNormal;
        out.vDecalUv = decalRect.At(u, v);
        out.vMarkUv = markRect.At(u, v);
        out.vTexCoords0 = bullet.vcTexCoords0;
        out.fSpecularIntensity = material.fSpecularIntensity;
        out.fSpecularPower = material.fSpecularPower;
        out.fOpacity = Opacity(source.fWeight, vcShot, source.vNormal);
        out.fPatchRadius = patch.fRadius;
        out.vUp = vcUp;
        out.vRatios = vRatios;
    }

    if (bGeometric) {
        auto* pGeometric = new GeometricDecal;
        // Init may already have stored its pointer in the decal when it fails, so the pointer is
        // cleared before the object is released. The decal still counts as built, without a
        // geometric mark.
        if (!pGeometric->Init(decal, bullet)) {
            decal.pGeometric = nullptr;
            SaveLoadSystem::ReleaseObject(pGeometric);
        }
    }
    return true;
}

bool GeometricDecal::Init(DECAL& decal, const BulletData& bullet)
{
    if (!bullet.HasMarkMesh() || decal.aIndices.IsEmpty())
        return false;
    decal.pGeometric = this;
    m_nPatchIndices = decal.aIndices.GetSize();
    m_nPatchVertices = decal.aVertices.GetSize();
    m_nMarkVertices = bullet.m_aVertices.GetSize();
    m_nMarkTriangles = bullet.m_aIndices.GetSize() / 3;
    m_nFirstIndexCount = bullet.m_nFirstIndexCount;
    m_nFirstVertexCount = bullet.m_nFirstVertexCount;
    m_nSecondTriangleCount = bullet.m_nSecondTriangleCount;
    m_pTexture = DecalMapper::Instance().m_pInteriorTexture;
    m_bbMark = bullet.m_Bounds;
    m_mxEmitter = bullet.m_mxEmitter;
    m_pMarkVertices = bullet.m_pVertexBuffer;
    m_pMarkIndices = bullet.m_pIndexBuffer;
    // Without a device this succeeds with counts but no buffers, and AddToRenderCycle then queues
    // nothing.
    if (!g_pAPI3D)
        return true;
    ARRAY<PATCHVERTEX> patch;
    patch.SetSize(m_nPatchVertices, false);
    for (uint32_t i = 0; i < m_nPatchVertices; ++i)
        patch[i] = {decal.aVertices[i].vPosition, decal.aVertices[i].vDecalUv};
    g_pAPI3D->CreateVertexBuffer(m_pPatchVertices, m_nPatchVertices * sizeof(PATCHVERTEX), CAPID3D::kQuadAccessClass,
                                 patch.GetData());
    g_pAPI3D->CreateIndexBuffer(m_pPatchIndices, API3DIndexBuffer::kFormatIndex16, m_nPatchIndices,
                                CAPID3D::kQuadAccessClass, decal.aIndices.GetData());
    return m_pPatchVertices && m_pPatchIndices;
}

float4x3 GeometricDecal::SurfaceFrame(const float3& vcCentre, const float3& vcNormal)
{
    const float3 y = UnitNormal(vcNormal);
    // Any axis across the normal will do: the mark is round.
    const float3 vcAcross = std::fabs(y.y) < 0.9f ? float3{0, 1, 0} : float3{1, 0, 0};
    // An axis nearly parallel to y would make this product almost zero, hence the 0.9 test. A
    // normal of (0, 1, 0) is crossed with (1, 0, 0), giving x = (0, 0, 1) and z = (-1, 0, 0). z
    // needs no scaling, as x and y are unit and perpendicular.
    const float3 x = UnitNormal(Cross(vcAcross, y));
    const float3 z = Cross(x, y);
    return float4x3(x, y, z, vcCentre);
}

int32_t GeometricDecal::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    const RefPtr<API3DMaterial>& pMaterial = DecalMapper::Instance().m_pGeometricMaterialS;
    if (!pList || !pMaterial || !m_pOwner || !m_pPatchVertices || !m_pPatchIndices)
        return 0;
    VertexStreamSlot slot;
    slot.pBuffer = m_pPatchVertices;
    slot.dwStride = kPatchStride;
    SubmitDrawSlot(*pList, pMaterial, m_pPatchIndices, this, CRootObject::Current(), 0, 0, slot);
    return 0;
}

// Sets the state DrawPatch relies on. Patch vertices are in the owner's space, so the owner's
// matrix alone places them.
void GeometricDecal::BindPatch(API3DEffect& effect) const
{
    g_pAPI3D->SetVertexBuffer(m_pPatchVertices, 0, 0, kPatchStride);
    g_pAPI3D->SetIndexBuffer(m_pPatchIndices);
    g_pAPI3D->SetVertexDeclaration(effect.m_pDecl);
    SetWorldTransform(m_pOwner->GetWorldMatrixRelative());
}

void GeometricDecal::DrawPatch() const
{
    g_pAPI3D->DrawIndexedPrimitive(kPatchTriangleList, 0, 0, m_nPatchVertices, 0, m_nPatchIndices / 3);
}

// Needs the mark buffers bound. The second part passes a base vertex because its indices start
// from 0 again: after a first part of 120 vertices and 300 indices, it starts at index 300 and its
// index 0 reads vertex 120.
void GeometricDecal::DrawMark() const
{
    const uint32_t nFirstTriangles = m_nFirstIndexCount / 3;
    g_pAPI3D->DrawIndexedPrimitive(kPatchTriangleList, 0, 0, m_nFirstVertexCount, 0, nFirstTriangles);
    if (m_nSecondTriangleCount)
        g_pAPI3D->DrawIndexedPrimitive(kPatchTriangleList, int32_t(m_nFirstVertexCount), 0,
                                       m_nMarkVertices - m_nFirstVertexCount, m_nFirstIndexCount,
                                       m_nSecondTriangleCount);
}

// Begins and ends the effect itself, so no pass may be open on it at the call. Buffers and world
// matrix must be bound beforehand.
void GeometricDecal::RunTechnique(API3DEffect& effect, const StringA& sTechnique,
                                  void (GeometricDecal::*pfnDraw)() const) const
{
    effect.SetTechnique(sTechnique);
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, kEffectFlags);
    effect.BeginPass(0);
    SemanticValues values;
    effect.ApplySemanticValues(values);
    (this->*pfnDraw)();
    effect.EndPass();
    effect.End();
}

// Enters with the queue's pass open and must leave with one open. The early return keeps this by
// touching nothing.
void GeometricDecal::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || !m_pOwner || !m_pPatchVertices || !m_pPatchIndices)
        return;
    API3DEffect& effectS = *pEffect;
    // 1: the queue's pass marks the patch where it shows.
    BindPatch(effectS);
    effectS.SetTextureParameter(effectS.GetParameterByName(MarkTexture(), API3DHANDLE::None()), m_pTexture.Get());
    SemanticValues values;
    effectS.ApplySemanticValues(values);
    DrawPatch();
    // Closes the queue's pass, as the next steps select other techniques on the same effect.
    effectS.EndPass();
    effectS.End();
    // 2: depth inside the mark goes to the far plane, so that the mark mesh
    // behind the hull's face shows there.
    RunTechnique(effectS, StencilZClear(), &GeometricDecal::DrawPatch);
    // 3: the mark mesh where the patch is marked.
    const RefPtr<API3DMaterial>& pMaterialG = DecalMapper::Instance().m_pGeometricMaterialG;
    const RefPtr<API3DEffect> pEffectG = pMaterialG ? pMaterialG->GetEffect(0) : RefPtr<API3DEffect>();
    if (pEffectG && m_pMarkVertices && m_pMarkIndices) {
        g_pAPI3D->SetVertexBuffer(m_pMarkVertices, 0, 0, kMarkStride);
        g_pAPI3D->SetIndexBuffer(m_pMarkIndices);
        g_pAPI3D->SetVertexDeclaration(pEffectG->m_pDecl);
        SetWorldTransform(m_mxLocal * m_pOwner->GetWorldMatrixRelative());
        pEffectG->SetTextureParameter(pEffectG->GetParameterByName(MarkTexture(), API3DHANDLE::None()), m_pTexture.Get());
        RunTechnique(*pEffectG, GeometricMark(), &GeometricDecal::DrawMark);
    }
    // 4: the patch's depth back and its marks cleared.
    BindPatch(effectS);
    RunTechnique(effectS, StencilReset(), &GeometricDecal::DrawPatch);
    // 5: open for the queue, which ends it; the next mark's step 1 draws in it.
    effectS.SetTechnique(StencilSet());
    uint32_t nPasses = 0;
    effectS.Begin(&nPasses, kEffectFlags);
    effectS.BeginPass(0);
}
