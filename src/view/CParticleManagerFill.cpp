// The particle task's share of a manager's frame: the motion of the live
// streams, then the vertices and indices of the queued ones.
#include "view/CParticleManager.h"

#include "view/Particle.h"
#include "view/ParticleBatch.h"
#include "view/ParticleDesc.h"
#include "view/ParticlePools.h"
#include "view/ParticleStream.h"
#include "view/ParticleSystem.h"
#include "view/ParticleWater.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

// The particles the stream's batches hold, ended or not: room for its vertices.
uint32_t CountHeld(const ParticleStream& stream) {
    uint32_t n = 0;
    for (const ParticleBatch& batch : stream.batches)
        if (batch.dwInUse != 0 && batch.pBlock)
            n += batch.pBlock->nUsed;
    return n;
}

// Four floats built in registers (a GCC and Clang vector): composed from
// single floats and stored whole, they never wait on the store buffer.
using Floats4 = float __attribute__((vector_size(16)));

// Up to four floats at the offset (-1: absent), in copies of fixed size that
// compile to plain stores.
void PutFloats(uint8_t* pVertex, int32_t nOffset, const Floats4& values, uint32_t nFloats) {
    if (nOffset < 0)
        return;
    uint8_t* pTo = pVertex + nOffset;
    switch (nFloats) {
    case 4: std::memcpy(pTo, &values, 16); break;
    case 3: std::memcpy(pTo, &values, 12); break;
    case 2: std::memcpy(pTo, &values, 8); break;
    case 1: std::memcpy(pTo, &values, 4); break;
    default: break;
    }
}

// What one particle writes into every vertex of its mesh; the mesh vertex
// adds its corner and, for the kinds textured by the mesh, its coordinates.
struct ParticleCorners {
    // The sizes, x again for z, and the angle: the corner (x, y, z, 1) times
    // this is the position element.
    Floats4 scale{};
    Floats4 normal{};
    Floats4 tex{};
    uint32_t dwColor = 0;
    uint32_t dwShadowColor = 0;
    bool bMeshTexture = false;
};

ParticleCorners TakeCorners(const Particle& p, int32_t nKind, const float3& vcOrigin) {
    ParticleCorners c;
    const float3 vcDrawn = p.vcDrawnPosition - float3{vcOrigin.x, 0.0f, vcOrigin.z};
    c.scale = Floats4{p.fSizeX, p.fSizeY, p.fSizeX, p.fCurrentAngle};
    c.dwColor = p.dwColor;
    c.dwShadowColor = p.dwShadowColor;
    if (nKind == ParticleDesc::MESH) {
        c.normal = Floats4{p.vcAxis.x, p.vcAxis.y, p.vcAxis.z, 0.0f};
        c.tex = Floats4{vcDrawn.x, vcDrawn.y, vcDrawn.z, 0.0f};
        return c;
    }
    c.normal = Floats4{vcDrawn.x, vcDrawn.y, vcDrawn.z, p.fIntensity};
    if (nKind == ParticleDesc::BILLASER)
        c.tex = Floats4{p.vcDrawnVelocity.x, p.vcDrawnVelocity.y, p.vcDrawnVelocity.z, 0.0f};
    else
        c.bMeshTexture = true;
    return c;
}

void WriteCorner(uint8_t* pVertex, const CParticleManager::ElementOffsets& o, const ParticleCorners& c,
                 const float3& vcMesh, const float2& uv) {
    PutFloats(pVertex, o.nPosition, Floats4{vcMesh.x, vcMesh.y, vcMesh.z, 1.0f} * c.scale, o.nPositionFloats);
    PutFloats(pVertex, o.nNormal, c.normal, o.nNormalFloats);
    if (o.nColor >= 0)
        std::memcpy(pVertex + o.nColor, &c.dwColor, 4);
    if (o.nShadowColor >= 0)
        std::memcpy(pVertex + o.nShadowColor, &c.dwShadowColor, 4);
    PutFloats(pVertex, o.nTexCoord, c.bMeshTexture ? Floats4{uv.x, uv.y, 0.0f, 0.0f} : c.tex, o.nTexCoordFloats);
}

// The frame's vertices are megabytes that only the upload reads again: they
// are put together in a small block in the cache and go out with
// non-temporal stores, so the target's lines are neither read for ownership
// first nor push the particles out of the cache.
class StreamedVertices {
public:
    static constexpr size_t kBlockBytes = 4096;

    explicit StreamedVertices(uint8_t* pTo) noexcept : m_pTo(pTo) {}
    StreamedVertices(const StreamedVertices&) = delete;
    StreamedVertices& operator=(const StreamedVertices&) = delete;

    // Room for the next n bytes: in the block, or straight in the target
    // when n is larger than the block.
    uint8_t* Next(size_t n) noexcept {
        if (m_nUsed + n > kBlockBytes)
            Flush();
        if (n > kBlockBytes) {
            uint8_t* pDirect = m_pTo;
            m_pTo += n;
            return pDirect;
        }
        uint8_t* pNext = m_block + m_nUsed;
        m_nUsed += n;
        return pNext;
    }
    // Everything written so far is in the target and ordered before what
    // the thread stores next.
    void Finish() noexcept {
        Flush();
#if defined(__SSE2__)
        _mm_sfence();
#endif
    }

private:
    void Flush() noexcept {
        CopyOut(m_pTo, m_block, m_nUsed);
        m_pTo += m_nUsed;
        m_nUsed = 0;
    }
    static void CopyOut(uint8_t* pTo, const uint8_t* pFrom, size_t n) noexcept {
#if defined(__SSE2__)
        const size_t nHead = std::min(n, size_t((16u - (reinterpret_cast<uintptr_t>(pTo) & 15u)) & 15u));
        std::memcpy(pTo, pFrom, nHead);
        pTo += nHead;
        pFrom += nHead;
        n -= nHead;
        for (; n >= 16; n -= 16, pTo += 16, pFrom += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(pTo), _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrom)));
#endif
        std::memcpy(pTo, pFrom, n);
    }

    alignas(64) uint8_t m_block[kBlockBytes];
    uint8_t* m_pTo;
    size_t m_nUsed = 0;
};

} // namespace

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
            // The box of the moved particles is the one the post-step keeps
            // while nothing ends.
            batch.box = AABB::Empty();
            uint8_t bEnded = batch.bEnded;
            ParticleBlock& block = *batch.pBlock;
            for (uint32_t i = 0; i < block.nUsed; ++i) {
                Particle& p = block.particles[i];
                if (!p.bAlive)
                    continue;
                if (p.bEnded ||
                    !p.Move(values.fTime, pStream->vcEmitterPosition, pStream->vcEmitterMotion, values)) {
                    p.bEnded = 1;
                    bEnded = 1;
                    continue;
                }
                batch.Grow(p.vcDrawnPosition);
            }
            batch.bEnded = bEnded;
        }
}

void CParticleManager::PrepareBuffers(const ParticleStepValues& values) {
    GpuSortTarget& target = m_targets[1];
    m_fillRecords.SetSize(0);
    target.dwMask = m_dwFrameMask;
    // Room for every particle the queued streams hold, so that one walk over
    // the particles counts and writes them.
    uint32_t nRoomVertices = 0;
    uint32_t nRoomIndices = 0;
    for (const ParticleStream* pStream : m_queued) {
        const ParticleDesc& layer = *pStream->pDesc;
        const uint32_t n = CountHeld(*pStream);
        nRoomVertices += m_bInstanced ? n : layer.mesh_vertices.GetSize() * n;
        nRoomIndices += m_bInstanced ? 0u : layer.mesh_indices.GetSize() * n;
    }
    const bool bWrite = nRoomVertices > 0 && target.dwStride > 0;
    if (bWrite)
        target.Reserve(nRoomVertices, nRoomIndices);
    const ParticleWater& water = values.pWater ? *values.pWater : FlatParticleWater();
    int32_t nVertices = 0;
    int32_t nIndices = 0;
    for (ParticleStream* pStream : m_queued) {
        const ParticleDesc& layer = *pStream->pDesc;
        ParticleRenderRecord& record = *m_fillRecords.AddNew();
        record.pStream = pStream;
        record.nFirstVertex = nVertices;
        record.nFirstIndex = nIndices;
        record.bOrigin = pStream->bSortFromOrigin;
        const int32_t n = bWrite ? FillStream(target, record, values, water) : CountDrawable(*pStream);
        record.nVertexCount = m_bInstanced ? n : static_cast<int32_t>(layer.mesh_vertices.GetSize()) * n;
        record.nIndexCount = m_bInstanced ? 0 : static_cast<int32_t>(layer.mesh_indices.GetSize()) * n;
        nVertices += record.nVertexCount;
        nIndices += record.nIndexCount;
    }
    target.nVertexCount = static_cast<uint32_t>(nVertices);
    target.nIndexCount = static_cast<uint32_t>(nIndices);
}

int32_t CParticleManager::FillStream(GpuSortTarget& target, const ParticleRenderRecord& record,
                                     const ParticleStepValues& values, const ParticleWater& water) {
    ParticleStream& stream = *record.pStream;
    const ParticleDesc& layer = *stream.pDesc;
    const ParticleMeshVertex* pMesh = layer.mesh_vertices.GetData();
    const uint32_t nMeshVertices = m_bInstanced ? 1u : layer.mesh_vertices.GetSize();
    const uint32_t* pMeshIndices = layer.mesh_indices.GetData();
    const uint32_t nMeshIndices = m_bInstanced ? 0u : layer.mesh_indices.GetSize();
    // The water moves these particles' drawn places, and their boxes with them.
    const bool bSettles = layer.type == ParticleDesc::FLOATING || layer.Has(ParticleDesc::LANDS_ON_WATER);
    const size_t nStride = target.dwStride;
    uint32_t nVertex = static_cast<uint32_t>(record.nFirstVertex);
    StreamedVertices vertices(target.vertices.data() + size_t(nVertex) * nStride);
    const size_t nParticleBytes = nMeshVertices * nStride;
    uint32_t* pIndex = target.indices.data() + record.nFirstIndex;
    int32_t nDrawn = 0;
    for (ParticleBatch& batch : stream.batches) {
        if (batch.dwInUse == 0 || !batch.pBlock)
            continue;
        if (bSettles)
            batch.box = AABB::Empty();
        ParticleBlock& block = *batch.pBlock;
        for (uint32_t i = 0; i < block.nUsed; ++i) {
            Particle& p = block.particles[i];
            if (!IsDrawable(p))
                continue;
            p.UpdateAppearance(values.fTime, water);
            if (bSettles)
                batch.Grow(p.vcDrawnPosition);
            const ParticleCorners c = TakeCorners(p, m_nKind, values.vcOrigin);
            uint8_t* pVertex = vertices.Next(nParticleBytes);
            if (m_bInstanced) {
                WriteCorner(pVertex, m_offsets, c, float3{1.0f, 1.0f, 1.0f}, float2{});
            } else {
                for (uint32_t j = 0; j < nMeshVertices; ++j)
                    WriteCorner(pVertex + j * nStride, m_offsets, c, pMesh[j].position, pMesh[j].uv);
                for (uint32_t m = 0; m < nMeshIndices; ++m)
                    *pIndex++ = pMeshIndices[m] + nVertex;
            }
            nVertex += nMeshVertices;
            ++nDrawn;
        }
    }
    vertices.Finish();
    return nDrawn;
}
