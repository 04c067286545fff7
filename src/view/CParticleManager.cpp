#include "view/CParticleManager.h"

#include "config/ICamera.h"
#include "core/SpinLockGuard.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "render/VERTEXDECLARATION.h"
#include "view/CCamera.h"
#include "view/ParticleBatch.h"
#include "view/ParticleDesc.h"
#include "view/ParticlePools.h"
#include "view/ParticleStream.h"
#include "view/ParticleSystem.h"
#include "view/ParticleWater.h"
#include "view/TargetParams.h"
#include "world/RenderList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

const char CParticleManager::TYPEID[] = "CParticleManager::TYPEID";

namespace {

// Direct3D 9 declaration usages.
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageNormal = 3;
constexpr uint8_t kUsageTexCoord = 5;
constexpr uint8_t kUsageColor = 10;
constexpr uint32_t kTriangleList = 4;
// The API's destination-blend state: one (additive) or the inverse source alpha.
constexpr uint32_t kDestBlendState = 3;
constexpr uint32_t kSrcBlendState = 4;
constexpr uint32_t kBlendSrcAlpha = 4;

const ParticleWater& FlatParticleWater() {
    static const ParticleWater s_water;
    return s_water;
}

bool IsDrawable(const Particle& p) {
    return p.bAlive != 0 && p.bEnded == 0;
}

int32_t CountDrawable(const ParticleStream& stream) {
    int32_t n = 0;
    for (const ParticleBatch& batch : stream.batches)
        if (batch.dwInUse != 0 && batch.pBlock)
            for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i)
                n += IsDrawable(batch.pBlock->particles[i]) ? 1 : 0;
    return n;
}

// Calls f on every drawable particle of the stream in batch order.
template <class F>
void ForEachDrawable(ParticleStream& stream, F&& f) {
    for (ParticleBatch& batch : stream.batches)
        if (batch.dwInUse != 0 && batch.pBlock)
            for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i)
                if (IsDrawable(batch.pBlock->particles[i]))
                    f(batch.pBlock->particles[i]);
}

void WriteFloats(uint8_t* pVertex, int32_t nOffset, const float* pValues, uint32_t nFloats) {
    if (nOffset >= 0)
        std::memcpy(pVertex + nOffset, pValues, nFloats * sizeof(float));
}

bool HasTechnique(API3DEffect& effect, const char* pszName) {
    return API3DEffect::GetTechniqueRecord(effect, StringA(pszName)) != nullptr;
}

} // namespace

uint32_t GpuSortTarget::Grown(uint32_t nCapacity, uint32_t nNeed) noexcept {
    if (nCapacity >= nNeed)
        return nCapacity;
    return static_cast<uint32_t>(std::lround(static_cast<double>(nNeed) * 1.5));
}

void GpuSortTarget::Reserve(uint32_t nVertices, uint32_t nIndices) {
    nVertexCapacity = Grown(nVertexCapacity, nVertices);
    nIndexCapacity = Grown(nIndexCapacity, nIndices);
    if (vertices.size() < size_t(nVertexCapacity) * dwStride)
        vertices.resize(size_t(nVertexCapacity) * dwStride);
    if (indices.size() < nIndexCapacity)
        indices.resize(nIndexCapacity);
}

void GpuSortTarget::ReserveDevice() {
    if (!g_pAPI3D)
        return;
    if (nDeviceVertexCapacity < nVertexCapacity && dwStride > 0) {
        g_pAPI3D->CreateVertexBuffer(pVertexBuffer, nVertexCapacity * dwStride, kDynamicAccess, nullptr);
        if (pSortEffect) {
            const uint32_t nWords = nVertexCapacity * dwStride / 4;
            const uint32_t nWidth = std::min(nWords, kSortWidth);
            for (int i = 0; i < 2; ++i) {
                g_pAPI3D->CreateTextureDesc(aSortTextures[i],
                                            MakeTargetParams(nWidth, (nWords + nWidth - 1) / nWidth, kSortFormat));
                aSortTargets[i] = RenderTargetSet(aSortTextures[i], RefPtr<API3DSurface>(), -1);
            }
        }
        nDeviceVertexCapacity = pVertexBuffer ? nVertexCapacity : 0;
    }
    if (nDeviceIndexCapacity < nIndexCapacity) {
        g_pAPI3D->CreateIndexBuffer(pIndexBuffer, kIndex32, nIndexCapacity, kDynamicAccess, nullptr);
        nDeviceIndexCapacity = pIndexBuffer ? nIndexCapacity : 0;
    }
}

CParticleManager::CParticleManager(ParticleSystem* pOwner, int32_t nKind, const RefPtr<API3DMaterial>& pMaterial,
                                   bool bInstanced)
    : m_pOwner(pOwner), m_nKind(nKind), m_pMaterial(pMaterial), m_bInstanced(bInstanced) {
    m_pTypeId = TYPEID;
    m_queued.Reserve(64);
    m_live.Reserve(64);
    m_drawRecords.Reserve(64);
    m_fillRecords.Reserve(64);
    if (m_pMaterial && m_pMaterial->m_pDecl) {
        TakeOffsets(*m_pMaterial->m_pDecl);
        // One vertex per particle needs a material that declares its
        // per-particle stream; any other expands the meshes here.
        m_bInstanced = bInstanced && m_pMaterial->m_pDecl->m_bHasInstancing != 0;
    }
}

CParticleManager::~CParticleManager() = default;

void CParticleManager::TakeOffsets(const VERTEXDECLARATION& decl) {
    m_offsets.nPosition = FindElementOffset(decl, kUsagePosition, 0);
    m_offsets.nNormal = FindElementOffset(decl, kUsageNormal, 0);
    m_offsets.nColor = FindElementOffset(decl, kUsageColor, 0);
    m_offsets.nShadowColor = FindElementOffset(decl, kUsageColor, 1);
    m_offsets.nTexCoord = FindElementOffset(decl, kUsageTexCoord, 0);
    const auto floats = [&decl](uint8_t usage) {
        const int32_t nType = GetElementType(decl, usage, 0, 0);
        return nType < 0 ? 0u : std::min(4u, VERTEXDECLARATION::TypeSize(uint8_t(nType)) / 4u);
    };
    m_offsets.nPositionFloats = floats(kUsagePosition);
    m_offsets.nNormalFloats = floats(kUsageNormal);
    m_offsets.nTexCoordFloats = floats(kUsageTexCoord);
    m_offsets.dwStride = GetStreamStride(decl, 0);
    for (GpuSortTarget& target : m_targets)
        target.dwStride = m_offsets.dwStride;
}

void CParticleManager::EnableGpuSort() {
    if (!g_pAPI3D)
        return;
    for (GpuSortTarget& target : m_targets)
        if (!target.pSortEffect) {
            target.pSortEffect = g_pAPI3D->GetEffect(StringA(kSortEffect), nullptr, 0);
            target.nDeviceVertexCapacity = 0;
        }
}

// ---- the particle task ----

void CParticleManager::PreStep() {
    if (!m_pOwner)
        return;
    const ParticleStepValues& values = m_pOwner->GetStepValues();
    MoveStreams(values);
    PrepareBuffers(values);
}

void CParticleManager::MoveStreams(const ParticleStepValues& values) {
    for (ParticleStream* pStream : m_live)
        for (ParticleBatch& batch : pStream->batches) {
            if (batch.dwInUse == 0 || !batch.pBlock)
                continue;
            for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i) {
                Particle& p = batch.pBlock->particles[i];
                if (IsDrawable(p) &&
                    !p.Move(values.fTime, pStream->vcEmitterPosition, pStream->vcEmitterMotion, values))
                    p.bEnded = 1;
            }
        }
}

void CParticleManager::PrepareBuffers(const ParticleStepValues& values) {
    GpuSortTarget& target = m_targets[1];
    m_fillRecords.SetSize(0);
    int32_t nVertices = 0;
    int32_t nIndices = 0;
    for (ParticleStream* pStream : m_queued) {
        const ParticleDesc& layer = *pStream->pDesc;
        const int32_t n = CountDrawable(*pStream);
        ParticleRenderRecord& record = *m_fillRecords.AddNew();
        record.pStream = pStream;
        record.nFirstVertex = nVertices;
        record.nFirstIndex = nIndices;
        record.nVertexCount = m_bInstanced ? n : static_cast<int32_t>(layer.mesh_vertices.GetSize()) * n;
        record.nIndexCount = m_bInstanced ? 0 : static_cast<int32_t>(layer.mesh_indices.GetSize()) * n;
        record.bOrigin = pStream->bSortFromOrigin;
        nVertices += record.nVertexCount;
        nIndices += record.nIndexCount;
    }
    target.dwMask = m_dwFrameMask;
    target.nVertexCount = static_cast<uint32_t>(nVertices);
    target.nIndexCount = static_cast<uint32_t>(nIndices);
    if (nVertices == 0 || target.dwStride == 0)
        return;
    target.Reserve(target.nVertexCount, target.nIndexCount);
    if (m_bInstanced)
        FillPointBatch(target, values);
    for (const ParticleRenderRecord& record : m_fillRecords)
        FillBatch(target, record, values);
}

void CParticleManager::WriteParticle(uint8_t* pVertex, const Particle& p, const float3& vcMesh, const float2& uv,
                                     const float3& vcOrigin) const {
    const ElementOffsets& o = m_offsets;
    const float3 vcDrawn = p.vcDrawnPosition - float3{vcOrigin.x, 0.0f, vcOrigin.z};
    const float afPosition[4] = {vcMesh.x * p.fSizeX, vcMesh.y * p.fSizeY, vcMesh.z * p.fSizeX, p.fCurrentAngle};
    WriteFloats(pVertex, o.nPosition, afPosition, o.nPositionFloats);
    const bool bMesh = m_nKind == ParticleDesc::MESH;
    const float afNormal[4] = {bMesh ? p.vcAxis.x : vcDrawn.x, bMesh ? p.vcAxis.y : vcDrawn.y,
                               bMesh ? p.vcAxis.z : vcDrawn.z, bMesh ? 0.0f : p.fIntensity};
    WriteFloats(pVertex, o.nNormal, afNormal, o.nNormalFloats);
    if (o.nColor >= 0)
        std::memcpy(pVertex + o.nColor, &p.dwColor, 4);
    if (o.nShadowColor >= 0)
        std::memcpy(pVertex + o.nShadowColor, &p.dwShadowColor, 4);
    float afTex[4] = {uv.x, uv.y, 0.0f, 0.0f};
    if (bMesh) {
        afTex[0] = vcDrawn.x;
        afTex[1] = vcDrawn.y;
        afTex[2] = vcDrawn.z;
    } else if (m_nKind == ParticleDesc::BILLASER) {
        afTex[0] = p.vcDrawnVelocity.x;
        afTex[1] = p.vcDrawnVelocity.y;
        afTex[2] = p.vcDrawnVelocity.z;
    }
    WriteFloats(pVertex, o.nTexCoord, afTex, o.nTexCoordFloats);
}

void CParticleManager::FillPointBatch(GpuSortTarget& target, const ParticleStepValues& values) {
    const ParticleWater& water = values.pWater ? *values.pWater : FlatParticleWater();
    for (const ParticleRenderRecord& record : m_fillRecords) {
        uint8_t* pVertex = target.vertices.data() + size_t(record.nFirstVertex) * target.dwStride;
        ForEachDrawable(*record.pStream, [&](Particle& p) {
            p.UpdateAppearance(values.fTime, water);
            WriteParticle(pVertex, p, float3{1.0f, 1.0f, 1.0f}, float2{}, values.vcOrigin);
            pVertex += target.dwStride;
        });
    }
}

void CParticleManager::FillBatch(GpuSortTarget& target, const ParticleRenderRecord& record,
                                 const ParticleStepValues& values) {
    if (record.nIndexCount == 0 && m_bInstanced)
        return;
    const ParticleDesc& layer = *record.pStream->pDesc;
    const ParticleWater& water = values.pWater ? *values.pWater : FlatParticleWater();
    const uint32_t nMeshVertices = layer.mesh_vertices.GetSize();
    const uint32_t nMeshIndices = layer.mesh_indices.GetSize();
    uint32_t nVertex = static_cast<uint32_t>(record.nFirstVertex);
    uint32_t* pIndex = target.indices.data() + record.nFirstIndex;
    ForEachDrawable(*record.pStream, [&](Particle& p) {
        p.UpdateAppearance(values.fTime, water);
        for (uint32_t j = 0; j < nMeshVertices; ++j) {
            const ParticleMeshVertex& v = layer.mesh_vertices[j];
            WriteParticle(target.vertices.data() + size_t(nVertex + j) * target.dwStride, p, v.position, v.uv,
                          values.vcOrigin);
        }
        for (uint32_t m = 0; m < nMeshIndices; ++m)
            *pIndex++ = layer.mesh_indices[m] + nVertex;
        nVertex += nMeshVertices;
    });
}

// ---- the main thread ----

void CParticleManager::Fill() {
    SortAndUpload();
}

void CParticleManager::SortAndUpload() {
    if (!g_pAPI3D)
        return;
    GpuSortTarget& target = m_targets[1];
    SpinLockGuard guard(g_pAPI3D->GetLock());
    if (target.nVertexCount == 0 || target.dwStride == 0 || target.vertices.empty())
        return;
    target.ReserveDevice();
    if (m_bInstanced && !m_fillRecords.IsEmpty() && m_fillRecords[0].pStream)
        MakeCorners(m_fillRecords[0].pStream->pDesc->mesh_indices.GetSize());
    UploadTarget(target);
    if (target.pSortEffect)
        GpuSort(target);
}

void CParticleManager::UploadTarget(GpuSortTarget& target) {
    void* pData = nullptr;
    if (target.pVertexBuffer)
        g_pAPI3D->LockVertexBuffer(target.pVertexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
    if (pData) {
        std::memcpy(pData, target.vertices.data(), size_t(target.nVertexCount) * target.dwStride);
        g_pAPI3D->UnlockVertexBuffer(target.pVertexBuffer, &pData);
    }
    if (target.nIndexCount == 0 || !target.pIndexBuffer)
        return;
    pData = nullptr;
    g_pAPI3D->LockIndexBuffer(target.pIndexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
    if (pData) {
        std::memcpy(pData, target.indices.data(), size_t(target.nIndexCount) * sizeof(uint32_t));
        g_pAPI3D->UnlockIndexBuffer(target.pIndexBuffer, &pData);
    }
}

uint32_t CParticleManager::GpuSortSteps(uint32_t nVertices) noexcept {
    return nVertices <= 1 ? 0u : static_cast<uint32_t>(std::bit_width(nVertices - 1));
}

void CParticleManager::GpuSort(GpuSortTarget& target) {
    const uint32_t nSteps = GpuSortSteps(target.nVertexCount);
    if (nSteps == 0 || !target.pSortEffect || !g_pAPI3D || m_offsets.nNormal < 0 || !target.aSortTextures[0] ||
        !target.aSortTextures[1])
        return;
    API3DEffect& effect = *target.pSortEffect;
    // An effect that stands in for a sorting effect that could not be built
    // has no source to read: the vertices are left as they are.
    static const StringA s_sSource("SORT_SOURCE");
    const API3DHANDLE hSource = effect.GetParameterByName(s_sSource, API3DHANDLE::None());
    const uint32_t nBytes = target.nVertexCount * target.dwStride;
    if (!hSource.IsValid() ||
        !g_pAPI3D->CopyVertexBufferToTexture(target.pVertexBuffer.Get(), nBytes, target.aSortTextures[0].Get()))
        return;
    const int32_t nDataSize = static_cast<int32_t>(target.nVertexCount);
    const int32_t nStepsToDo = static_cast<int32_t>(nSteps);
    const int32_t nStride = static_cast<int32_t>(target.dwStride / 4);
    const int32_t nKeyOffset = m_offsets.nNormal / 4;
    effect.SetIntArrayByName("iDataSize", &nDataSize, 1);
    effect.SetIntArrayByName("iStepsToDo", &nStepsToDo, 1);
    effect.SetIntArrayByName("iStride", &nStride, 1);
    effect.SetIntArrayByName("iKeyOffset", &nKeyOffset, 1);
    const RenderTargetSet previous = g_pAPI3D->m_CurrentTargets;
    uint32_t nSource = 0;
    for (uint32_t i = 0; i < nSteps; ++i, nSource ^= 1) {
        const int32_t nStep = static_cast<int32_t>(i);
        effect.SetIntArrayByName("iStep", &nStep, 1);
        effect.SetTextureParameter(hSource, target.aSortTextures[nSource].Get());
        g_pAPI3D->SetRenderTarget(target.aSortTargets[nSource ^ 1], true);
        g_pAPI3D->SetVertexDeclaration(effect.m_pDecl);
        uint32_t nPasses = 0;
        effect.Begin(&nPasses, 0);
        for (uint32_t nPass = 0; nPass < nPasses; ++nPass) {
            effect.BeginPass(nPass);
            effect.CommitChanges();
            g_pAPI3D->DrawFullScreenQuad();
            effect.EndPass();
        }
        effect.End();
    }
    g_pAPI3D->SetRenderTarget(previous, true);
    g_pAPI3D->CopyTextureToVertexBuffer(target.aSortTextures[nSource].Get(), target.pVertexBuffer.Get(), nBytes);
}

void CParticleManager::SwapTargets() {
    std::swap(m_targets[0], m_targets[1]);
    std::swap(m_drawRecords, m_fillRecords);
    m_pPassCamera = nullptr;
    m_nPassCalls = 0;
}

void CParticleManager::QueueDraw(ICamera& camera) {
    const GpuSortTarget& target = m_targets[0];
    RenderList* pList = camera.GetRenderList();
    if (!pList || (camera.GetPassFlags() & target.dwMask) == 0 || m_drawRecords.IsEmpty() ||
        target.nVertexCount == 0 || !target.pVertexBuffer || (!m_bInstanced && target.nIndexCount == 0))
        return;
    VertexStreamSlot slot;
    slot.pBuffer = target.pVertexBuffer;
    slot.dwStride = target.dwStride;
    static thread_local TextureRefArray s_noTextures;
    SubmitDrawStream(*pList, m_pMaterial, s_noTextures, m_bInstanced ? m_pCornerIndices : target.pIndexBuffer, this,
                     nullptr, 0, 0, kDrawMask, slot);
}

void CParticleManager::PostStep() {
    m_queued.SetSize(0);
    m_live.SetSize(0);
    m_dwFrameMask = 0;
}

bool CParticleManager::UpdateBatch(ParticleStream& stream, ParticleBatch& batch, const ParticleFrame& frame) {
    batch.nLive = 0;
    batch.box = AABB::Empty();
    if (!batch.pBlock)
        return false;
    for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i) {
        Particle& p = batch.pBlock->particles[i];
        if (!p.bAlive)
            continue;
        if (p.bEnded || !(frame.fTime - p.fBirth < p.fLifetime)) {
            p.Kill(false);
            continue;
        }
        // The trail follows its particle on the main thread.
        if (p.pTrail) {
            const float3 origin = CurrentFrame().vcOrigin;
            p.pTrail->GetLocalMatrix().SetTranslation(p.vcDrawnPosition - float3{origin.x, 0.0f, origin.z});
        }
        ++batch.nLive;
        batch.box.Union(AABB{p.vcDrawnPosition, p.vcDrawnPosition});
    }
    (void)stream;
    return batch.nLive > 0;
}

void CParticleManager::ReleaseBatch(ParticleStream& stream, ParticleBatch& batch) {
    (void)stream;
    batch.nLive = 0;
    if (!batch.pBlock)
        return;
    for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i) {
        Particle& p = batch.pBlock->particles[i];
        if (p.pTrail)
            static_cast<CParticleEmitter*>(p.pTrail.Get())->Start(-1.0f, 0, true);
        p.Kill(true);
    }
    if (m_pOwner)
        m_pOwner->GetPools().ReleaseBlock(batch.pBlock);
    batch.pBlock = nullptr;
}

void CParticleManager::QueueStream(ParticleStream* pStream) {
    m_queued.Add(pStream);
}

void CParticleManager::AddLiveStream(ParticleStream* pStream) {
    m_live.Add(pStream);
}

void CParticleManager::ForgetStream(const ParticleStream* pStream) {
    const auto drop = [pStream](ARRAY<ParticleStream*>& list) {
        for (uint32_t i = list.GetSize(); i-- > 0;)
            if (list[i] == pStream)
                list.RemoveAt(i);
    };
    drop(m_queued);
    drop(m_live);
    for (ARRAY<ParticleRenderRecord>* pRecords : {&m_drawRecords, &m_fillRecords})
        for (ParticleRenderRecord& record : *pRecords)
            if (record.pStream == pStream) {
                record.pStream = nullptr;
                record.nVertexCount = record.nIndexCount = 0;
            }
}

// ---- drawing ----

void CParticleManager::SortRecords(ARRAY<ParticleRenderRecord>& records, const float3& vcEye) {
    for (ParticleRenderRecord& record : records) {
        if (!record.pStream)
            continue;
        const ParticleStream& stream = *record.pStream;
        const float3 p = record.bOrigin ? stream.vcEmitterPosition : stream.vcSortOrigin;
        record.fDistance = Length(p - vcEye);
        record.fSortKey = record.fDistance + stream.pDesc->priority;
    }
    // Largest key first; a key that is not a number counts as nearest, so
    // the order stays a strict weak one.
    std::qsort(records.GetData(), records.GetSize(), sizeof(ParticleRenderRecord), [](const void* a, const void* b) {
        const float ka = static_cast<const ParticleRenderRecord*>(a)->fSortKey;
        const float kb = static_cast<const ParticleRenderRecord*>(b)->fSortKey;
        const float fa = std::isnan(ka) ? -INFINITY : ka;
        const float fb = std::isnan(kb) ? -INFINITY : kb;
        return fa > fb ? -1 : (fa < fb ? 1 : 0);
    });
}

void CParticleManager::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) {
    (void)dwWord;
    (void)dwSubset;
    // The list draws the item once per pass of the effect, camera by camera.
    if (&camera != m_pPassCamera) {
        m_pPassCamera = &camera;
        m_nPassCalls = 0;
    }
    Draw(camera, pEffect, m_nPassCalls++);
}

void CParticleManager::Draw(ICamera& camera, API3DEffect* pEffect, uint32_t dwPass) {
    if (!pEffect || !g_pAPI3D)
        return;
    API3DEffect& effect = *pEffect;
    const uint32_t dwCamera = camera.GetPassFlags();
    if (dwPass != 0) {
        SetWorldTransform(float4x3::Identity());
        for (const ParticleRenderRecord& record : m_drawRecords)
            if (record.pStream && record.pStream->pDesc->Has(ParticleDesc::SECONDARY_PASS) &&
                (record.pStream->dwCameraMask & dwCamera) != 0)
                DrawRecord(effect, record);
        return;
    }
    if (m_bSorted == 0)
        SortRecords(m_drawRecords, camera.GetEyePosition());
    const bool bMainCamera = (dwCamera & kMainCameras) != 0;
    const bool bHardAvailable = !bMainCamera && HasTechnique(effect, "hard");
    const bool bDistorter = bMainCamera && HasTechnique(effect, "distorter");
    // The camera's picture so far, copied once before the first distortion
    // layer; without one distortion layers are not drawn.
    RefPtr<API3DBaseTexture> pBackBuffer;
    bool bBackBufferTaken = false;
    int nState = 0;
    m_pLastLayer = nullptr;
    for (const ParticleRenderRecord& record : m_drawRecords) {
        if (!record.pStream || (record.pStream->dwCameraMask & dwCamera) == 0 || record.nVertexCount == 0)
            continue;
        const ParticleDesc& layer = *record.pStream->pDesc;
        const bool bDistortion = layer.Has(ParticleDesc::DISTORTION);
        if (bDistortion) {
            if (!bDistorter || !(record.fDistance <= GetDistortionDistance()))
                continue;
            if (!bBackBufferTaken) {
                bBackBufferTaken = true;
                if (auto* pCamera = dynamic_cast<CCamera*>(&camera))
                    pBackBuffer = pCamera->GetBackBufferCopy();
            }
            if (!pBackBuffer)
                continue;
        }
        const int nWanted = bDistortion ? 2 : (bHardAvailable ? 1 : 0);
        if (nWanted != nState) {
            SwitchTechnique(effect, nWanted);
            nState = nWanted;
        }
        if (bDistortion)
            effect.SetTextureParameter(effect.GetParameterByName(StringA("BACK_BUFFER"), API3DHANDLE::None()),
                                       pBackBuffer.Get());
        SetRecordValues(effect, record, camera);
        if (g_pAPI3D->m_nShaderLevel < 9) {
            // The device sets both factors together: the source one is named
            // as the pass has it, so that only the destination changes.
            g_pAPI3D->SetRenderState(kSrcBlendState, kBlendSrcAlpha);
            g_pAPI3D->SetRenderState(kDestBlendState, layer.Has(ParticleDesc::LOW_LEVEL_STATE) ? 1u : 5u);
        }
        DrawRecord(effect, record);
    }
    if (nState != 0)
        SwitchTechnique(effect, 0);
}

float CParticleManager::GetDistortionDistance() const {
    return m_pOwner ? m_pOwner->GetDistortionDistance() : 0.0f;
}

void CParticleManager::SwitchTechnique(API3DEffect& effect, int nTechnique) {
    effect.EndPass();
    effect.End();
    if (nTechnique == 0)
        effect.SetDefaultTechnique();
    else {
        static const StringA s_sHard("hard"), s_sDistorter("distorter");
        effect.SetTechnique(nTechnique == 1 ? s_sHard : s_sDistorter);
    }
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, 0);
    effect.BeginPass(0);
}

void CParticleManager::SetRecordValues(API3DEffect& effect, const ParticleRenderRecord& record, ICamera& camera) {
    const ParticleStream& stream = *record.pStream;
    const ParticleDesc& layer = *stream.pDesc;
    float afData[kShaderDataFloats];
    std::copy(stream.lights.afValues, stream.lights.afValues + 7, afData);
    afData[7] = layer.Has(ParticleDesc::USES_SHADOW_COLOR) ? 1.0f : 0.0f;
    const bool bReflection = (camera.GetPassFlags() & kReflectionCameras) != 0;
    afData[8] = bReflection ? 0.0f : -10001.0f;
    afData[9] = bReflection ? 1.5f : -10000.0f;
    const float4 ambient = m_pOwner ? m_pOwner->m_vcAmbient : float4{1.0f, 1.0f, 1.0f, 1.0f};
    afData[10] = ambient.x;
    afData[11] = ambient.y;
    afData[12] = ambient.z;
    afData[13] = ambient.w;
    static const StringA s_sShaderData("PARTICLE_SHADER_DATA");
    const API3DHANDLE hData = effect.GetParameterByName(s_sShaderData, API3DHANDLE::None());
    if (hData.IsValid())
        effect.SetValue(hData, afData, kShaderDataFloats);
    if (m_pLastLayer != &layer) {
        m_pLastLayer = &layer;
        effect.SetTextureList(layer.textures);
        const float fTextured = !layer.textures.IsEmpty() && layer.textures[0] ? 1.0f : 0.0f;
        effect.SetValueByName("fTextured", &fTextured, 1);
        if (m_bInstanced)
            BindInstancedMesh(effect, layer);
    }
    effect.CommitChanges();
}

void CParticleManager::BindInstancedMesh(API3DEffect& effect, const ParticleDesc& layer) {
    m_meshConstants.clear();
    for (const ParticleMeshVertex& v : layer.mesh_vertices)
        m_meshConstants.insert(m_meshConstants.end(),
                               {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.uv.x,
                                v.uv.y});
    if (!m_meshConstants.empty())
        effect.SetValueByName("g_vcVertexBuffer", m_meshConstants.data(), uint32_t(m_meshConstants.size()));
    m_meshConstants.clear();
    for (uint32_t i : layer.mesh_indices)
        m_meshConstants.push_back(static_cast<float>(i));
    if (!m_meshConstants.empty())
        effect.SetValueByName("g_vcIndexBuffer", m_meshConstants.data(), uint32_t(m_meshConstants.size()));
}

void CParticleManager::MakeCorners(uint32_t nCorners) {
    if (nCorners == m_nCorners || nCorners == 0 || !g_pAPI3D)
        return;
    std::vector<float> corners(nCorners);
    std::vector<uint32_t> indices(nCorners);
    for (uint32_t i = 0; i < nCorners; ++i) {
        corners[i] = static_cast<float>(i);
        indices[i] = i;
    }
    g_pAPI3D->CreateVertexBuffer(m_pCornerBuffer, nCorners * sizeof(float), CAPID3D::kQuadAccessClass,
                                 corners.data());
    g_pAPI3D->CreateIndexBuffer(m_pCornerIndices, GpuSortTarget::kIndex32, nCorners, CAPID3D::kQuadAccessClass,
                                indices.data());
    m_nCorners = m_pCornerBuffer && m_pCornerIndices ? nCorners : 0;
}

void CParticleManager::DrawRecord(API3DEffect& effect, const ParticleRenderRecord& record) {
    (void)effect;
    const GpuSortTarget& target = m_targets[0];
    if (m_bInstanced) {
        if (m_nCorners == 0)
            return;
        g_pAPI3D->SetVertexBuffer(target.pVertexBuffer, 0, uint32_t(record.nFirstVertex) * target.dwStride,
                                  target.dwStride);
        g_pAPI3D->SetVertexBuffer(m_pCornerBuffer, 1, 0, sizeof(float));
        g_pAPI3D->SetIndexBuffer(m_pCornerIndices);
        g_pAPI3D->DrawIndexedInstanced(kTriangleList, uint32_t(record.nVertexCount), 0, 0, m_nCorners, 0, 0,
                                       m_nCorners / 3);
        return;
    }
    if (record.nIndexCount < 3)
        return;
    g_pAPI3D->SetVertexBuffer(target.pVertexBuffer, 0, 0, target.dwStride);
    g_pAPI3D->SetIndexBuffer(target.pIndexBuffer);
    g_pAPI3D->DrawIndexedPrimitive(kTriangleList, 0, uint32_t(record.nFirstVertex), uint32_t(record.nVertexCount),
                                   uint32_t(record.nFirstIndex), uint32_t(record.nIndexCount) / 3);
}
