/*
 * Draws particles of one material from two buffer targets that change places. The fill side,
 * m_targets[1] with m_fillRecords, is uploaded and, where a sort effect is set, sorted on the
 * device; SwapTargets then turns it into the draw side, m_targets[0] with m_drawRecords, which
 * QueueDraw submits and Draw goes through record by record. A record names a stream and its range
 * of vertices and indices, so it is valid together with its own target and no other. UpdateBatch
 * and ReleaseBatch end particles and hand their storage back to the owner's pools. Streams are
 * held as raw pointers, so ForgetStream has to clear them out before a stream dies.
 */
#include "view/CParticleManager.h"

#include "config/ICamera.h"
#include "render/DeviceLockGuard.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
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
#include <limits>
#include <utility>
#include <vector>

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

bool HasTechnique(API3DEffect& effect, const char* pszName) {
    return API3DEffect::GetTechniqueRecord(effect, StringA(pszName)) != nullptr;
}

} // namespace

// A capacity that suffices stays as it is; otherwise the need plus half is taken, so that slow
// growth does not reallocate at each step. With capacity 64 and a need of 100 the result is 150,
// and needs up to 150 then change nothing.
uint32_t GpuSortTarget::Grown(uint32_t nCapacity, uint32_t nNeed) noexcept {
    if (nCapacity >= nNeed)
        return nCapacity;
    return static_cast<uint32_t>(std::lround(static_cast<double>(nNeed) * 1.5));
}

// Grows the system-memory side alone; ReserveDevice brings the device buffers up to the same
// capacities later. Capacities do not shrink here. The stride must be set first, since with a
// stride of 0 the vertex array stays empty.
void GpuSortTarget::Reserve(uint32_t nVertices, uint32_t nIndices) {
    nVertexCapacity = Grown(nVertexCapacity, nVertices);
    nIndexCapacity = Grown(nIndexCapacity, nIndices);
    // The array's real size is tested, not whether the capacity has just grown: a stride that was
    // set after the capacity had been reached still gets its bytes.
    if (vertices.size() < size_t(nVertexCapacity) * dwStride)
        vertices.resize(size_t(nVertexCapacity) * dwStride);
    if (indices.size() < nIndexCapacity)
        indices.resize(nIndexCapacity);
}

// Lets the device buffers catch up with the capacities that Reserve settled. It has to run before
// UploadTarget, which copies without comparing the counts with the size of the device buffer.
void GpuSortTarget::ReserveDevice() {
    if (!g_pAPI3D)
        return;
    if (nDeviceVertexCapacity < nVertexCapacity && dwStride > 0) {
        g_pAPI3D->CreateVertexBuffer(pVertexBuffer, nVertexCapacity * dwStride, kDynamicAccess, nullptr);
        if (pSortEffect) {
            // The sort textures hold the vertex buffer as four-byte words, laid out in rows of at
            // most kSortWidth, with the height rounded up. For a width of 1000, 1500 words would
            // need (1500 + 999) / 1000 = 2 rows.
            const uint32_t nWords = nVertexCapacity * dwStride / 4;
            const uint32_t nWidth = std::min(nWords, kSortWidth);
            for (int i = 0; i < 2; ++i) {
                g_pAPI3D->CreateTextureDesc(aSortTextures[i],
                                            MakeTargetParams(nWidth, (nWords + nWidth - 1) / nWidth, kSortFormat));
                aSortTargets[i] = RenderTargetSet(aSortTextures[i], RefPtr<API3DSurface>(), -1);
            }
        }
        // If there is no buffer after the call, the capacity is noted as 0, so that the next
        // ReserveDevice tries again.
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

// Reads from the material's declaration where the parts of a vertex lie in stream 0. An element
// that the declaration lacks has a negative offset, which GpuSort tests for before it uses the
// normal as its key.
void CParticleManager::TakeOffsets(const VERTEXDECLARATION& decl) {
    m_offsets.nPosition = FindElementOffset(decl, kUsagePosition, 0);
    m_offsets.nNormal = FindElementOffset(decl, kUsageNormal, 0);
    m_offsets.nColor = FindElementOffset(decl, kUsageColor, 0);
    m_offsets.nShadowColor = FindElementOffset(decl, kUsageColor, 1);
    m_offsets.nTexCoord = FindElementOffset(decl, kUsageTexCoord, 0);
    // The number of floats an element has room for, at most 4, and 0 for an element the
    // declaration lacks. A type of 12 bytes gives 3, a type of 4 bytes gives 1.
    const auto floats = [&decl](uint8_t usage) {
        const int32_t nType = GetElementType(decl, usage, 0, 0);
        return nType < 0 ? 0u : std::min(4u, VERTEXDECLARATION::TypeSize(uint8_t(nType)) / 4u);
    };
    m_offsets.nPositionFloats = floats(kUsagePosition);
    m_offsets.nNormalFloats = floats(kUsageNormal);
    m_offsets.nTexCoordFloats = floats(kUsageTexCoord);
    m_offsets.dwStride = GetStreamStride(decl, 0);
    // The targets share one stride, so the offsets stay right whichever of them is being filled.
    for (GpuSortTarget& target : m_targets)
        target.dwStride = m_offsets.dwStride;
}

// Can be called at any time after construction and repeated: a target that already has its sort
// effect is left alone.
void CParticleManager::EnableGpuSort() {
    if (!g_pAPI3D)
        return;
    for (GpuSortTarget& target : m_targets)
        if (!target.pSortEffect) {
            target.pSortEffect = g_pAPI3D->GetEffect(StringA(kSortEffect), nullptr, 0);
            // The sort textures are created in the same branch of ReserveDevice as the vertex
            // buffer. Setting the device capacity to 0 forces that branch, so a target whose
            // buffer was already big enough still gets its textures.
            target.nDeviceVertexCapacity = 0;
        }
}

// ---- the main thread ----

void CParticleManager::Fill() {
    SortAndUpload();
}

// Works on the fill target under the device lock. The order matters: the buffers must be large
// enough before the upload, and the upload must be done before GpuSort, which reads the vertices
// back from the device buffer.
void CParticleManager::SortAndUpload() {
    if (!g_pAPI3D)
        return;
    GpuSortTarget& target = m_targets[1];
    DeviceLockGuard guard(g_pAPI3D->GetLock());
    if (target.nVertexCount == 0 || target.dwStride == 0 || target.vertices.empty())
        return;
    target.ReserveDevice();
    // The corner count comes from the mesh of the first record, and DrawRecord uses that one count
    // for the whole target. Layers that share an instanced manager therefore need meshes with the
    // same number of indices.
    if (m_bInstanced && !m_fillRecords.IsEmpty() && m_fillRecords[0].pStream)
        MakeCorners(m_fillRecords[0].pStream->pDesc->mesh_indices.GetSize());
    UploadTarget(target);
    if (target.pSortEffect)
        GpuSort(target);
}

// Copies the used part of the arrays, not their full capacity. The discard lock gives up the old
// contents, so the whole used range has to be written again each time.
void CParticleManager::UploadTarget(GpuSortTarget& target) {
    void* pData = nullptr;
    if (target.pVertexBuffer)
        g_pAPI3D->LockVertexBuffer(target.pVertexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
    // A lock that fails leaves pData null, and the copy and the unlock are skipped together.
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

// The base-2 logarithm of the count, rounded up: 2 vertices take 1 step, 5 take 3 because 4 is
// three bits wide, 8 also take 3 and 9 take 4. With 0 or 1 vertices there is nothing to sort; the
// early test also keeps 0 - 1 from wrapping round.
uint32_t CParticleManager::GpuSortSteps(uint32_t nVertices) noexcept {
    return nVertices <= 1 ? 0u : static_cast<uint32_t>(std::bit_width(nVertices - 1));
}

// Sorts the vertices on the device by drawing full-screen passes between two textures and copying
// the result back into the vertex buffer. The system-memory array keeps its old order, so it no
// longer matches the buffer afterwards.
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
    // Both ways out lie before the render target is changed, so nothing has to be restored and the
    // vertices stay in their uploaded order.
    if (!hSource.IsValid() ||
        !g_pAPI3D->CopyVertexBufferToTexture(target.pVertexBuffer.Get(), nBytes, target.aSortTextures[0].Get()))
        return;
    const int32_t nDataSize = static_cast<int32_t>(target.nVertexCount);
    const int32_t nStepsToDo = static_cast<int32_t>(nSteps);
    // Stride and key offset are handed over in four-byte words, not bytes, to match the layout of
    // the textures. A stride of 48 bytes becomes 12, and a normal at byte 12 puts the key at word
    // 3.
    const int32_t nStride = static_cast<int32_t>(target.dwStride / 4);
    const int32_t nKeyOffset = m_offsets.nNormal / 4;
    effect.SetIntArrayByName("iDataSize", &nDataSize, 1);
    effect.SetIntArrayByName("iStepsToDo", &nStepsToDo, 1);
    effect.SetIntArrayByName("iStride", &nStride, 1);
    effect.SetIntArrayByName("iKeyOffset", &nKeyOffset, 1);
    // Kept so that the targets in use before the sort can be put back once the steps are done.
    const RenderTargetSet previous = g_pAPI3D->m_CurrentTargets;
    uint32_t nSource = 0;
    // The two textures change roles after each step, because a step cannot read the texture it
    // draws into. With 3 steps the sources are 0, 1, 0 and the destinations 1, 0, 1; the last flip
    // leaves nSource at 1, the texture written last, which is the one copied back.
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

// Target and records must change sides together, since the ranges in the records point into that
// target's buffers.
void CParticleManager::SwapTargets() {
    std::swap(m_targets[0], m_targets[1]);
    std::swap(m_drawRecords, m_fillRecords);
    // Without this reset, the same camera drawing again in the next frame would carry on counting,
    // and its first pass would be taken for a later one.
    m_pPassCamera = nullptr;
    m_nPassCalls = 0;
}

// Submits the whole target as a single item of the camera's render list; DrawQueuedItem is called
// back for it and splits it into records. Nothing is submitted when the camera shares no bit with
// the target's mask. An instanced target needs no indices of its own, as the corner indices take
// their place.
void CParticleManager::QueueDraw(ICamera& camera) {
    const GpuSortTarget& target = m_targets[0];
    RenderList* pList = camera.GetRenderList();
    if (!pList || (camera.GetPassFlags() & target.dwMask) == 0 || m_drawRecords.IsEmpty() ||
        target.nVertexCount == 0 || !target.pVertexBuffer || (!m_bInstanced && target.nIndexCount == 0))
        return;
    VertexStreamSlot slot;
    slot.pBuffer = target.pVertexBuffer;
    slot.dwStride = target.dwStride;
    // The item carries no textures because they differ from layer to layer; SetRecordValues sets
    // them during the draw.
    static thread_local TextureRefArray s_noTextures;
    SubmitDrawStream(*pList, m_pMaterial, s_noTextures, m_bInstanced ? m_pCornerIndices : target.pIndexBuffer, this,
                     nullptr, 0, 0, kDrawMask, slot);
}

void CParticleManager::PostStep() {
    m_queued.SetSize(0);
    m_live.SetSize(0);
    m_dwFrameMask = 0;
}

// Ends the particles whose time is up and works out the batch's count, box and earliest known end
// afresh. The result tells whether a particle is still alive; a batch without a block has none.
bool CParticleManager::UpdateBatch(ParticleStream& stream, ParticleBatch& batch, const ParticleFrame& frame) {
    (void)stream;
    // Nothing ended by the motion, nothing old enough to end and no trail to
    // follow: the count and the box the spawns and the motion kept stand.
    if (batch.pBlock && batch.bEnded == 0 && batch.bTrails == 0 && batch.IsBeforeKnownEnd(frame.fTime))
        return batch.nLive > 0;
    batch.nLive = 0;
    // The box and the known end start out empty and infinite, so that the survivors alone decide
    // both and a dead particle no longer stretches the box.
    batch.box = AABB::Empty();
    batch.fKnownEnd = std::numeric_limits<float>::infinity();
    batch.bEnded = 0;
    if (!batch.pBlock)
        return false;
    for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i) {
        Particle& p = batch.pBlock->particles[i];
        if (!p.bAlive)
            continue;
        // A particle lives while its age is below its lifetime: born at 10 with a lifetime of 2,
        // it is alive at 11.9 and ends at 12. The negated comparison also ends a particle whose
        // time or lifetime is not a number.
        if (p.bEnded || !(frame.fTime - p.fBirth < p.fLifetime)) {
            p.Kill(false);
            continue;
        }
        // The trail follows its particle on the main thread.
        if (p.pTrail) {
            // The trail's matrix is relative to the frame's origin in x and z, while height stays
            // absolute. With the origin at (1000, 5, 2000), a particle at (1010, 20, 2003) puts
            // its trail at (10, 20, 3).
            const float3 origin = CurrentFrame().vcOrigin;
            p.pTrail->GetLocalMatrix().SetTranslation(p.vcDrawnPosition - float3{origin.x, 0.0f, origin.z});
        }
        ++batch.nLive;
        batch.Grow(p.vcDrawnPosition);
        batch.TakeEnd(p.fBirth, p.fLifetime);
    }
    return batch.nLive > 0;
}

// Kills what is left in the batch and returns its block to the owner's pools. The block pointer is
// cleared at the end, so a second call finds no block and does nothing more.
void CParticleManager::ReleaseBatch(ParticleStream& stream, ParticleBatch& batch) {
    (void)stream;
    batch.nLive = 0;
    if (!batch.pBlock)
        return;
    for (uint32_t i = 0; i < batch.pBlock->nUsed; ++i) {
        Particle& p = batch.pBlock->particles[i];
        // The trail is not deleted here: it is started again at the current game time as a
        // one-shot with 0 periods, which lets the emitter come to its own end.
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

// Removes the stream from wherever this manager holds its pointer, on the draw side as well as the
// fill side. Call it before the stream is destroyed.
void CParticleManager::ForgetStream(const ParticleStream* pStream) {
    const auto drop = [pStream](ARRAY<ParticleStream*>& list) {
        // Runs from the back, so that a removal does not shift an entry that has yet to be looked
        // at.
        for (uint32_t i = list.GetSize(); i-- > 0;)
            if (list[i] == pStream)
                list.RemoveAt(i);
    };
    drop(m_queued);
    drop(m_live);
    for (ARRAY<ParticleRenderRecord>* pRecords : {&m_drawRecords, &m_fillRecords})
        for (ParticleRenderRecord& record : *pRecords)
            if (record.pStream == pStream) {
                // Records are blanked, not removed, so the arrays keep their size and the other
                // records their places. Sorting and drawing test pStream and pass over the blank
                // ones.
                record.pStream = nullptr;
                record.nVertexCount = record.nIndexCount = 0;
            }
}

// ---- drawing ----

namespace {

// The key as an integer that sorts far to near: larger keys give smaller
// integers; a key that is not a number counts as nearest (-inf) and -0 as 0.
uint32_t FarToNearBits(float fKey) {
    const float f = std::isnan(fKey) ? -std::numeric_limits<float>::infinity() : fKey + 0.0f;
    const uint32_t dwBits = std::bit_cast<uint32_t>(f);
    // Negative floats are inverted and the others get the top bit set, which makes unsigned order
    // equal to float order; the final inversion turns it round. 1.0 is 0x3F800000 and ends as
    // 0x407FFFFF, 2.0 is 0x40000000 and ends as 0x3FFFFFFF, so the farther one comes first.
    const uint32_t dwAscending = (dwBits & 0x80000000u) != 0 ? ~dwBits : dwBits | 0x80000000u;
    return ~dwAscending;
}

} // namespace

void CParticleManager::SortRecords(ARRAY<ParticleRenderRecord>& records, const float3& vcEye) {
    // Each record's key above its index: one sort of plain integers puts the
    // records far to near, equal keys in the order they were queued. The
    // scratch keeps its size between frames.
    thread_local std::vector<uint64_t> t_order;
    thread_local std::vector<ParticleRenderRecord> t_records;
    const uint32_t n = records.GetSize();
    t_order.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        ParticleRenderRecord& record = records[i];
        // A record whose stream was forgotten keeps its old key. It still takes part in the sort,
        // but Draw skips it.
        if (record.pStream) {
            const ParticleStream& stream = *record.pStream;
            const float3 p = record.bOrigin ? stream.vcEmitterPosition : stream.vcSortOrigin;
            record.fDistance = Length(p - vcEye);
            // The priority counts as extra distance, so a higher one is drawn earlier: distance 50
            // with priority 10 gives 60 and goes before distance 55 with priority 0. fDistance
            // stays without it, because Draw compares it with the distortion distance.
            record.fSortKey = record.fDistance + stream.pDesc->priority;
        }
        t_order[i] = (uint64_t(FarToNearBits(record.fSortKey)) << 32) | i;
    }
    std::sort(t_order.begin(), t_order.end());
    // The records are overwritten in place below, so they are read from a copy.
    t_records.assign(records.begin(), records.end());
    // Cutting the 64-bit entry down to 32 bits drops the key and leaves the index the record had
    // before the sort.
    for (uint32_t i = 0; i < n; ++i)
        records[i] = t_records[static_cast<uint32_t>(t_order[i])];
}

void CParticleManager::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) {
    (void)dwWord;
    (void)dwSubset;
    // The list draws the item once per pass of the effect, camera by camera.
    if (&camera != m_pPassCamera) {
        m_pPassCamera = &camera;
        m_nPassCalls = 0;
    }
    // The pass number is found by counting: the third call in a row for one camera is pass 2. This
    // relies on the passes of a camera not being interrupted by another camera's.
    Draw(camera, pEffect, m_nPassCalls++);
}

// Pass 0 sorts the records and draws those the camera sees, with their textures and values. Later
// passes repeat just the layers marked SECONDARY_PASS, in the order pass 0 left, and set no values
// for each record. The caller must have begun a pass on the effect, and one is still open on
// return.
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
    // The order depends on the eye, so it is worked out again for each camera that draws, directly
    // in m_drawRecords.
    if (m_bSorted == 0)
        SortRecords(m_drawRecords, camera.GetEyePosition());
    const bool bMainCamera = (dwCamera & kMainCameras) != 0;
    const bool bHardAvailable = !bMainCamera && HasTechnique(effect, "hard");
    const bool bDistorter = bMainCamera && HasTechnique(effect, "distorter");
    // The camera's picture so far, copied once before the first distortion
    // layer; without one distortion layers are not drawn.
    RefPtr<API3DBaseTexture> pBackBuffer;
    bool bBackBufferTaken = false;
    // The technique in use: 0 the default, 1 "hard", 2 "distorter". Remembering it avoids ending
    // and beginning the effect for neighbouring records that want the same one.
    int nState = 0;
    // Other items may have been drawn with this effect since, so the first record has to set its
    // textures again.
    m_pLastLayer = nullptr;
    for (const ParticleRenderRecord& record : m_drawRecords) {
        if (!record.pStream || (record.pStream->dwCameraMask & dwCamera) == 0 || record.nVertexCount == 0)
            continue;
        const ParticleDesc& layer = *record.pStream->pDesc;
        const bool bDistortion = layer.Has(ParticleDesc::DISTORTION);
        if (bDistortion) {
            // Written as a negated comparison so that a distance that is not a number counts as
            // too far.
            if (!bDistorter || !(record.fDistance <= GetDistortionDistance()))
                continue;
            // The flag is kept apart from the pointer, so that a copy that could not be had is not
            // asked for again at the next distortion layer.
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
    // Hands the effect back with its default technique and a pass open, as the caller had it.
    if (nState != 0)
        SwitchTechnique(effect, 0);
}

// Without an owner the distance is 0, which leaves out distortion layers at any distance above
// that.
float CParticleManager::GetDistortionDistance() const {
    return m_pOwner ? m_pOwner->GetDistortionDistance() : 0.0f;
}

// The technique cannot be changed inside a pass, so the open pass and the effect are ended first
// and begun again after it. Expects an open pass on entry and leaves pass 0 of the new technique
// open.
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

// Sets what the shader needs for one record. The light and camera values are sent for each record,
// while textures and mesh are sent again only when the layer changes. The array is filled from
// index 0 to 13, so kShaderDataFloats must not be below 14.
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
        // Tells the shader whether there is a first texture; an empty list and a null first entry
        // both count as untextured.
        const float fTextured = !layer.textures.IsEmpty() && layer.textures[0] ? 1.0f : 0.0f;
        effect.SetValueByName("fTextured", &fTextured, 1);
        if (m_bInstanced)
            BindInstancedMesh(effect, layer);
    }
    // The providers' values of the frame (the sunlight the clouds leave at
    // the viewer among them); a draw of particles has no box of its own.
    static const SemanticValues s_noItem;
    effect.ApplySemanticValues(s_noItem);
    // The pass is already open, so this has to come after the last value set and before
    // DrawRecord, or the draw could run with the values of the record before.
    effect.CommitChanges();
}

// Passes the layer's mesh as shader constants: eight floats for each vertex, then the indices,
// also as floats. A quad with 4 vertices and 6 indices takes 32 floats and then 6. An empty list
// is not sent.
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

// Builds a vertex stream that holds just the corner numbers 0, 1, 2 and so on, with indices that
// run the same way, for the mesh constants to be looked up by corner. It is built again only when
// the count changes.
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
    // If either buffer is missing the count becomes 0, which makes DrawRecord draw nothing for an
    // instanced target and lets the next call try again.
    m_nCorners = m_pCornerBuffer && m_pCornerIndices ? nCorners : 0;
}

void CParticleManager::DrawRecord(API3DEffect& effect, const ParticleRenderRecord& record) {
    (void)effect;
    const GpuSortTarget& target = m_targets[0];
    if (m_bInstanced) {
        if (m_nCorners == 0)
            return;
        // One vertex stands for one particle, so the record's range is chosen by a byte offset
        // into stream 0: first vertex 100 with a stride of 48 starts at byte 4800.
        g_pAPI3D->SetVertexBuffer(target.pVertexBuffer, 0, uint32_t(record.nFirstVertex) * target.dwStride,
                                  target.dwStride);
        g_pAPI3D->SetVertexBuffer(m_pCornerBuffer, 1, 0, sizeof(float));
        g_pAPI3D->SetIndexBuffer(m_pCornerIndices);
        // The instance count is the number of particles, and each instance draws the corners of
        // one mesh: 6 corners make 2 triangles.
        g_pAPI3D->DrawIndexedInstanced(kTriangleList, uint32_t(record.nVertexCount), 0, 0, m_nCorners, 0, 0,
                                       m_nCorners / 3);
        return;
    }
    // Fewer than 3 indices make no triangle.
    if (record.nIndexCount < 3)
        return;
    g_pAPI3D->SetVertexBuffer(target.pVertexBuffer, 0, 0, target.dwStride);
    g_pAPI3D->SetIndexBuffer(target.pIndexBuffer);
    // The base vertex is 0, so the indices count from the start of the target's buffer and not
    // from the record's first vertex. The division drops an incomplete triangle: 7 indices draw 2.
    g_pAPI3D->DrawIndexedPrimitive(kTriangleList, 0, uint32_t(record.nFirstVertex), uint32_t(record.nVertexCount),
                                   uint32_t(record.nFirstIndex), uint32_t(record.nIndexCount) / 3);
}
