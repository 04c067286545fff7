// The tracer manager's drawing: the streak, trail and shell geometry repeated
// for a batch in static buffers, the draws queued per camera pass, and the
// batches drawn with one constant-array entry per instance.
#include "weapons/CTracerManager.h"

#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectSubset.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <limits>

namespace {

// The number of vertices 16-bit indices can tell apart, 0 to 65535.
constexpr uint32_t kTracerIndexRange = uint32_t(std::numeric_limits<uint16_t>::max()) + 1;

// What the constant shapes need to state; normal and instance number are added on the way to a
// BatchVertex.
struct FixedVertex {
    float3 position;
    float2 uv;
};

// The streak in its own frame: a flat fan along z and a cross facing along it.
constexpr FixedVertex kTracerVertices[CTracerManager::kTracerVertexCount] = {
    {{0, 0, 0}, {0.5f, 0.5f}}, {{-1, 0, 0}, {0, 0.5f}}, {{-1, 0, 1}, {0, 0}},  {{1, 0, 1}, {1, 0}},
    {{1, 0, 0}, {1, 0.5f}},    {{0, 0, -1}, {1, 1}},    {{0, 0, -1}, {0, 1}},  {{-1, -1, 0}, {0, 0}},
    {{-1, 1, 0}, {0, 1}},      {{1, 1, 0}, {1, 1}},     {{1, -1, 0}, {1, 0}},
};
// Seven triangles: five form the flat fan around vertex 0, and the last two form the square across
// it from vertices 7 to 10. Vertices 5 and 6 share one position but differ in u, so the two sides
// of the tail take opposite edges of the texture.
constexpr uint16_t kTracerIndices[CTracerManager::kTracerIndexCount] = {0, 6, 1, 0, 1, 2, 2, 3, 0, 0, 3,
                                                                         4, 4, 5, 0, 7, 8, 9, 7, 9, 10};

// The trail behind the tracer, widening backwards.
constexpr FixedVertex kSmokeVertices[CTracerManager::kSmokeVertexCount] = {
    {{-0.1f, 0, 0}, {0, 0}},     {{0.1f, 0, 0}, {0, 0}},    {{-0.5f, 0, -0.2f}, {1, 0}},
    {{0.5f, 0, -0.2f}, {1, 0}},  {{-1, 0, -0.5f}, {1, 0}},  {{1, 0, -0.5f}, {1, 0}},
    {{-1, 0, -1}, {0, 0}},       {{1, 0, -1}, {0, 0}},
};
// The vertices are four left and right pairs, and each pair is joined to the next by two
// triangles: three quads, six triangles, 18 indices.
constexpr uint16_t kSmokeIndices[CTracerManager::kSmokeIndexCount] = {0, 1, 2, 2, 1, 3, 2, 3, 4,
                                                                       4, 3, 5, 4, 5, 6, 6, 5, 7};

// Both arrays share N, so a target of another size does not compile. The instance number stays 0
// until RepeatGeometry writes it per copy.
template <size_t N>
void ToBatchVertices(const FixedVertex (&fixed)[N], auto (&out)[N])
{
    for (size_t i = 0; i < N; ++i)
        out[i] = {fixed[i].position, float3{}, fixed[i].uv, 0.0f};
}

} // namespace

// Without a device this leaves the batch sizes at 0 and the materials null. Tracers can still be
// added and moved, but QueueDraws then submits nothing.
void CTracerManager::CreateResources()
{
    if (!g_pAPI3D)
        return;
    m_pShellMaterial = g_pAPI3D->GetMaterial("TRACERS/TMShell", nullptr);
    m_pTracerMaterial = g_pAPI3D->GetMaterial("TRACERS/TMTracer", nullptr);
    m_pSmokeMaterial = g_pAPI3D->GetMaterial("TRACERS/TMSmoke", nullptr);
    // A batch's copies are indexed with 16 bits.
    m_shellStaging.resize(BatchSize(m_pShellMaterial));
    // The staging size is the batch size from here on: the geometry is repeated that often and
    // DrawList advances by it. The cap is 65536 / 11 = 5957 streaks, whose copies use 65527
    // vertices. Shells get no cap here because their vertex count is known only per mesh, so
    // BuildShellBuffers checks it.
    m_tracerStaging.resize(std::min(BatchSize(m_pTracerMaterial), kTracerIndexRange / kTracerVertexCount));
    // Eight vertices per trail allow 65536 / 8 = 8192 copies.
    m_smokeStaging.resize(std::min(BatchSize(m_pSmokeMaterial), kTracerIndexRange / kSmokeVertexCount));

    std::vector<BatchVertex> vertices;
    std::vector<uint16_t> indices;
    BatchVertex tracer[kTracerVertexCount];
    ToBatchVertices(kTracerVertices, tracer);
    RepeatGeometry(tracer, kTracerVertexCount, kTracerIndices, kTracerIndexCount, GetTracerBatch(), vertices,
                   indices);
    CreateBuffers(vertices, indices, m_pTracerVertices, m_pTracerIndices);
    BatchVertex smoke[kSmokeVertexCount];
    ToBatchVertices(kSmokeVertices, smoke);
    // The two vectors are used again: RepeatGeometry clears them first, and the streak's buffers
    // have already been created from them.
    RepeatGeometry(smoke, kSmokeVertexCount, kSmokeIndices, kSmokeIndexCount, GetSmokeBatch(), vertices, indices);
    CreateBuffers(vertices, indices, m_pSmokeVertices, m_pSmokeIndices);

    // Must stay in scope for both texture requests, which give bare file names.
    ScopedSearchPath folder(GetGameDataPath() + "TRACERS/tmtracer.dds");
    g_pAPI3D->GetTexture(m_pTracerTexture, "tmtracer.dds", TextureLoadParams{});
    g_pAPI3D->GetTexture(m_pSmokeTexture, "tmsmoke.dds", TextureLoadParams{});
    // The draws take a list of textures, so each single texture is wrapped in one once it has been
    // requested.
    m_aTracerTextures.Add(m_pTracerTexture);
    m_aSmokeTextures.Add(m_pSmokeTexture);
}

// The count comes from the effect itself, so the repeated geometry matches the size the shader
// declares. 0 means that nothing can be drawn with this material.
uint32_t CTracerManager::BatchSize(const RefPtr<API3DMaterial>& pMaterial)
{
    int32_t nBatch = 0;
    RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
    if (pEffect) {
        const API3DHANDLE h = pEffect->GetParameterByName("iBatchObjectsNumber", API3DHANDLE::None());
        // Reset after a failed read, so that a value left behind by GetInt is not taken for a
        // batch size.
        if (!h.IsValid() || !pEffect->GetInt(h, nBatch))
            nBatch = 0;
    }
    // Without a batch size nothing of that kind can be drawn.
    if (nBatch <= 0)
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "The material '%s' names no iBatchObjectsNumber: what it draws is not drawn",
                               pMaterial ? pMaterial->m_sName.c_str() : "");
    // A negative count would turn into a huge unsigned one and size the staging vector by it.
    return uint32_t(std::max(nBatch, 0));
}

// Writes nBatch copies of the mesh one after another, so drawing the first n copies needs only a
// shorter range of the same buffers. The caller must keep nBatch * nVertices within 65536. A batch
// of 0 gives empty vectors, for which CreateBuffers makes nothing.
void CTracerManager::RepeatGeometry(const BatchVertex* pVertices, uint32_t nVertices, const uint16_t* pIndices,
                                    uint32_t nIndices, uint32_t nBatch, std::vector<BatchVertex>& vertices,
                                    std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    vertices.reserve(size_t(nBatch) * nVertices);
    indices.reserve(size_t(nBatch) * nIndices);
    for (uint32_t k = 0; k < nBatch; ++k) {
        for (uint32_t i = 0; i < nVertices; ++i) {
            BatchVertex v = pVertices[i];
            v.normal = float3{};
            // Every vertex of a copy carries the same number, which ties it to its entry in the
            // constant array DrawList sets.
            v.instance = float(k);
            vertices.push_back(v);
        }
        // Each copy's indices are shifted past the vertices of the copies before it: index 6 of
        // the streak in copy 2 becomes 6 + 2 * 11 = 28.
        for (uint32_t i = 0; i < nIndices; ++i)
            indices.push_back(uint16_t(pIndices[i] + k * nVertices));
    }
}

void CTracerManager::CreateBuffers(const std::vector<BatchVertex>& vertices, const std::vector<uint16_t>& indices,
                                   RefPtr<API3DVertexBuffer>& pVertexBuffer, RefPtr<API3DIndexBuffer>& pIndexBuffer)
{
    // Dropped first, so that empty input or a missing device leaves both null, and QueueDraws
    // skips them.
    pVertexBuffer.Reset();
    pIndexBuffer.Reset();
    if (!g_pAPI3D || vertices.empty() || indices.empty())
        return;
    // The vertex buffer is sized in bytes, the index buffer below in indices.
    g_pAPI3D->CreateVertexBuffer(pVertexBuffer, uint32_t(vertices.size() * sizeof(BatchVertex)),
                                 SceneObjectSubsetBuilder::kBufferAccess, vertices.data());
    g_pAPI3D->CreateIndexBuffer(pIndexBuffer, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()),
                                SceneObjectSubsetBuilder::kBufferAccess, indices.data());
}

// Called once, when the group is made. If it returns early the group stays without buffers: its
// shells are still collected but not queued.
void CTracerManager::BuildShellBuffers(TRACER_GROUP& group, const TRACER& record)
{
    const uint32_t nBatch = GetShellBatch();
    if (nBatch == 0)
        return;
    // Multiplied in 64 bits so the product cannot wrap. Exactly 65536 vertices pass, since the
    // highest index is then 65535. With a batch of 50, a mesh of 1310 vertices fits at 65500 and
    // one of 1311 does not at 65550.
    if (uint64_t(nBatch) * group.vertexCount > kTracerIndexRange) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "The shell mesh '%s' (%u vertices) is too large for a batch of %u: its shells are "
                               "not drawn",
                               group.name.c_str(), group.vertexCount, nBatch);
        return;
    }
    std::vector<BatchVertex> shell(group.vertexCount);
    // Position and texture coordinates are taken from the record; its normals are not used in the
    // batch.
    for (uint32_t i = 0; i < group.vertexCount; ++i)
        shell[i] = {record.shellVertices[i].position, float3{}, record.shellVertices[i].uv, 0.0f};
    std::vector<BatchVertex> vertices;
    std::vector<uint16_t> indices;
    RepeatGeometry(shell.data(), group.vertexCount, record.shellIndices.GetData(), group.indexCount, nBatch, vertices,
                   indices);
    CreateBuffers(vertices, indices, group.vertexBuffer, group.indexBuffer);
}

// ---- Queued draws -----------------------------------------------------------

void CTracerManager::QueueDraws(ICamera& camera)
{
    RenderList* pList = camera.GetRenderList();
    if (!pList)
        return;
    const uint32_t dwPasses = camera.GetPassFlags();
    CRootObject* pRoot = CRootObject::Current();
    auto queue = [&](const RefPtr<API3DMaterial>& pMaterial, const TextureRefArray& textures,
                     const RefPtr<API3DVertexBuffer>& pVertices, const RefPtr<API3DIndexBuffer>& pIndices,
                     uint32_t dwItem) {
        // Covers a missing device, a batch size of 0 and a shell mesh that was rejected.
        if (!pMaterial || !pVertices || !pIndices)
            return;
        VertexStreamSlot slot;
        slot.pBuffer = pVertices;
        slot.dwStride = sizeof(BatchVertex);
        // Only the item number goes into the queue, not the entries: DrawQueuedItem reads the
        // lists when the draw is run, so they must not be collected anew in between.
        SubmitDrawStream(*pList, pMaterial, textures, pIndices, this, pRoot, dwItem, 0, 0, slot);
    };
    // The smoke bits are the low four of the tracer bits, so a camera whose flags are just 0x100
    // gets streaks but neither smoke nor shells.
    if ((dwPasses & kSmokePasses) && !m_smokeList.empty())
        queue(m_pSmokeMaterial, m_aSmokeTextures, m_pSmokeVertices, m_pSmokeIndices, kSmokeItem);
    if ((dwPasses & kTracerPasses) && !m_tracerList.empty())
        queue(m_pTracerMaterial, m_aTracerTextures, m_pTracerVertices, m_pTracerIndices, kTracerItem);
    // The shells are solid things: drawn in the main passes only.
    if (dwPasses & kSmokePasses)
        for (uint32_t i = 0; i < m_groups.size(); ++i)
            if (!m_groups[i]->shells.empty())
                queue(m_pShellMaterial, m_groups[i]->drawTextures, m_groups[i]->vertexBuffer, m_groups[i]->indexBuffer, i);
}

void CTracerManager::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D)
        return;
    SemanticValues values;
    pEffect->ApplySemanticValues(values);
    // The two list items sit at the top of the 32-bit range, and groups number at most 32767, so a
    // group index cannot be mistaken for either.
    if (dwWord == kTracerItem)
        DrawList(*pEffect, "TRACER_SHADER_DATA", m_tracerList, m_tracerStaging, kTracerVertexCount,
                 kTracerIndexCount);
    else if (dwWord == kSmokeItem)
        DrawList(*pEffect, "SMOKE_SHADER_DATA", m_smokeList, m_smokeStaging, kSmokeVertexCount, kSmokeIndexCount);
    else if (dwWord < m_groups.size()) {
        // Groups are never removed, so the index queued earlier still names the same group.
        const TRACER_GROUP& group = *m_groups[dwWord];
        DrawList(*pEffect, "SHELL_SHADER_DATA", group.shells, m_shellStaging, group.vertexCount, group.indexCount);
    }
}

// Walks the list in steps of the batch size, one draw per step. The staging vector must be the one
// whose size the geometry was repeated by, or a draw could reach past the copies in the buffers.
template <class Entry>
void CTracerManager::DrawList(API3DEffect& effect, const char* pszParameter, const std::vector<Entry>& list,
                              std::vector<Entry>& staging, uint32_t nVertexCount, uint32_t nIndexCount)
{
    // A batch of 0 would never get through the list.
    const size_t nBatch = staging.size();
    if (nBatch == 0 || list.empty())
        return;
    const API3DHANDLE h = effect.GetParameterByName(pszParameter, API3DHANDLE::None());
    // Exact because the header asserts that each entry type is packed floats without padding.
    constexpr uint32_t kFloats = sizeof(Entry) / sizeof(float);
    for (size_t nFirst = 0; nFirst < list.size(); nFirst += nBatch) {
        // The last batch may be short: 130 entries with a batch of 50 are drawn as 50, 50 and 30.
        const size_t n = std::min(nBatch, list.size() - nFirst);
        // Staging always has the full batch size, and the whole of it is passed to the effect.
        // After a short batch the entries from n on are left over from earlier, but no drawn copy
        // refers to them.
        std::copy_n(list.begin() + ptrdiff_t(nFirst), n, staging.begin());
        if (h.IsValid())
            effect.SetValue(h, staging.data(), uint32_t(nBatch * kFloats));
        // Has to come after the values are set and before the draw, so that each draw uses its own
        // batch's entries.
        effect.CommitChanges();
        // Only the first n copies are drawn: 30 streaks use 30 * 11 = 330 vertices and 30 * 21 / 3
        // = 210 triangles.
        g_pAPI3D->DrawIndexedPrimitive(uint32_t(SceneObjectSubset::kTriangleList), 0, 0,
                                       uint32_t(n * nVertexCount), 0, uint32_t(n * nIndexCount / 3));
    }
}
