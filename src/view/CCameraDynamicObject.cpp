/*
 * Draws a frame's loose geometry out of one shared index buffer and one shared vertex buffer.
 * CreateBuffers has to succeed first; then, for each frame, ResetChunks empties the lists,
 * AppendChunk records where a chunk's data lies, AddToRenderCycle queues the draws and
 * DrawQueuedItem issues them. A chunk is known by its index, which is the same in the mesh's
 * subsets and in the arrays of transforms, subsets and roots, so these must grow and shrink
 * together.
 */
#include "view/CCameraDynamicObject.h"

#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"

namespace {

// Usage of the dynamic buffers (written every frame, never read back).
constexpr uint32_t kCameraDynamicBufferAccess = 0x8800000;

// The next slot of a per-frame array: the one past the count, kept with
// what it held (and the memory it owns) when an earlier frame made it.
template <class T>
T& NextSlot(ARRAY<T>& a)
{
    const uint32_t n = a.GetSize();
    if (n == a.GetCapacity())
        a.Reserve(ARRAY<T>::NextCapacity(n));
    // A reused slot still holds its old values, so the caller must overwrite each field it relies
    // on. The returned reference is good only until the array grows again.
    a.SetSize(n + 1);
    return a[n];
}

} // namespace

const char CCameraDynamicObject::TYPEID[] = "CCameraDynamicObject::TYPEID";

CCameraDynamicObject::CCameraDynamicObject() { m_pTypeId = TYPEID; }

CCameraDynamicObject::~CCameraDynamicObject()
{
    // Must run while the mesh is still attached, because ReleaseBuffers does nothing without one.
    ReleaseBuffers();
    // The mesh is this object's alone: detached, then deleted at once.
    if (CSceneObject* pMesh = m_pMesh) {
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
}

void CCameraDynamicObject::CreateBuffers(uint32_t nIndexBytes, uint32_t nVertexBytes, const StringA& sCameraName)
{
    // Releasing first means that any early return below leaves the object without buffers, which
    // HasBuffers then reports.
    ReleaseBuffers();
    if (!m_pMesh || !g_pAPI3D)
        return;
    const StringA sName = StringA("Camera ") + sCameraName + " DynamicObject";
    SetName(sName);
    m_pMesh->m_sName = sName;
    RefPtr<API3DIndexBuffer> pIndices;
    // The capacity is given in bytes but the call takes a count of 16-bit indices: 1000 bytes make
    // 500 indices.
    g_pAPI3D->CreateIndexBuffer(pIndices, API3DIndexBuffer::kFormatIndex16, nIndexBytes / 2,
                                kCameraDynamicBufferAccess, nullptr);
    RefPtr<API3DVertexBuffer> pVertices;
    g_pAPI3D->CreateVertexBuffer(pVertices, nVertexBytes, kCameraDynamicBufferAccess, nullptr);
    // The mesh gets both buffers or neither; a lone one is dropped with its local RefPtr.
    if (!pIndices || !pVertices)
        return;
    m_pMesh->m_aIndexBuffers.Add(pIndices);
    m_pMesh->m_aVertexBuffers.Add(pVertices);
    SceneObjectLevel& level = *m_pMesh->m_aLevels.AddNew();
    level.m_sName = sName;
    m_pMesh->BuildLodTable();
}

void CCameraDynamicObject::ReleaseBuffers()
{
    if (!m_pMesh)
        return;
    m_pMesh->m_aIndexBuffers.SetSize(0);
    m_pMesh->m_aVertexBuffers.SetSize(0);
    m_pMesh->m_aLevels.SetSize(0);
    m_pMesh->m_aSubsets.SetSize(0);
    m_aSubsets.SetSize(0);
    m_aChunkWorld.SetSize(0);
    m_aChunkRoots.SetSize(0);
    // Cleared so that GetOwnMaterial looks the materials up again after the buffers are recreated.
    for (RefPtr<API3DMaterial>& pMaterial : m_aOwnMaterials)
        pMaterial = nullptr;
}

const RefPtr<API3DMaterial>& CCameraDynamicObject::GetOwnMaterial(OwnMaterial kind)
{
    // Indexed by OwnMaterial, so the order must follow the enum.
    static constexpr const char* kNames[kOwnMaterials] = {"Gui/line", "Gui/FONT"};
    RefPtr<API3DMaterial>& pMaterial = m_aOwnMaterials[kind];
    if (!pMaterial && g_pAPI3D)
        pMaterial = g_pAPI3D->GetMaterial(kNames[kind], nullptr);
    return pMaterial;
}

bool CCameraDynamicObject::HasBuffers() const
{
    // Must hold before AppendChunk or the buffer getters are called, since they use element 0
    // without a check.
    return m_pMesh && !m_pMesh->m_aIndexBuffers.IsEmpty() && !m_pMesh->m_aVertexBuffers.IsEmpty() &&
           !m_pMesh->m_aLevels.IsEmpty();
}

const RefPtr<API3DIndexBuffer>& CCameraDynamicObject::GetIndexBuffer() const { return m_pMesh->m_aIndexBuffers[0]; }

const RefPtr<API3DVertexBuffer>& CCameraDynamicObject::GetVertexBuffer() const
{
    return m_pMesh->m_aVertexBuffers[0];
}

bool CCameraDynamicObject::AddChunk(CCamera& camera, const DynamicMeshChunk& chunk)
{
    return camera.AddDynamicChunk(chunk);
}

void CCameraDynamicObject::AppendChunk(const DynamicMeshChunk& chunk, uint32_t nFirstIndex, uint32_t nVertexOffset)
{
    // Stands in for a missing subset, so that a reused slot loses the material and textures of its
    // earlier chunk.
    static const GameObjectSubset kNoSubset;
    const GameObjectSubset& own = chunk.pSubset ? *chunk.pSubset : kNoSubset;
    SceneObjectLevel& level = m_pMesh->m_aLevels[0];
    // The size before NextSlot is the index the new subset is about to get.
    level.m_aSubsets.Add(m_pMesh->m_aSubsets.GetSize());
    SceneObjectSubset& subset = NextSlot(m_pMesh->m_aSubsets);
    subset.m_nPrimitiveKind = int(chunk.nPrimitiveType);
    subset.m_nTriangleCount = int(chunk.nPrimitiveCount);
    subset.m_nVertexCount = int(chunk.nVertexCount);
    subset.m_pMaterial = own.m_pMaterial;
    subset.m_aTextures = own.m_aTextures;
    // Read before the transform is added below, so it is this chunk's own index.
    subset.m_nNode = int(m_aChunkWorld.GetSize());
    subset.m_pIndexBuffer = GetIndexBuffer();
    subset.m_nFirstIndex = int(nFirstIndex);
    // A chunk's vertices are reached through the slot's byte offset; its
    // indices stay relative to them.
    uint32_t nOffset = nVertexOffset;
    subset.m_aStreams.SetSize(0);
    for (uint32_t i = 0; i < chunk.nStreams; ++i) {
        VertexStreamSlot& slot = NextSlot(subset.m_aStreams);
        slot.pBuffer = GetVertexBuffer();
        slot.nStream = int(chunk.aStreams[i].dwStream);
        slot.dwOffset = nOffset;
        slot.dwStride = chunk.aStreams[i].nStride;
        // Streams lie back to back in the order of aStreams: with a vertex offset of 1000 and a
        // first stream of 480 bytes, the second starts at 1480. The staged data must be packed the
        // same way.
        nOffset += chunk.aStreams[i].nBytes;
    }
    m_aChunkWorld.Add(chunk.mxWorld);
    // Assigned into the kept slot: its arrays keep their memory.
    NextSlot(m_aSubsets) = own;
    m_aChunkRoots.Add(chunk.pRoot);
}

void CCameraDynamicObject::ResetChunks()
{
    m_aChunkWorld.SetSize(0);
    m_aSubsets.SetSize(0);
    m_aChunkRoots.SetSize(0);
    m_nSubmitted = 0;
    // Level 0 exists only with the buffers. Unlike ReleaseBuffers, this keeps the buffers, the
    // level and the materials for the next frame.
    if (HasBuffers()) {
        m_pMesh->m_aSubsets.SetSize(0);
        m_pMesh->m_aLevels[0].m_aSubsets.SetSize(0);
    }
}

int32_t CCameraDynamicObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    if (!pList || !HasBuffers())
        return nVisibility;
    for (const uint32_t k : m_pMesh->m_aLevels[0].m_aSubsets) {
        if (k >= m_aSubsets.GetSize() || k >= m_pMesh->m_aSubsets.GetSize())
            continue;
        const GameObjectSubset& own = m_aSubsets[k];
        const SceneObjectSubset& mesh = m_pMesh->m_aSubsets[k];
        // Streams in the chunk's own subset take precedence over those AppendChunk laid out in the
        // shared buffer; a chunk with neither is not drawn. The index k passed along is what
        // DrawQueuedItem expects as dwSubset.
        if (!own.m_aStreams.IsEmpty())
            SubmitDraw(*pList, own.m_pMaterial, 0, own.m_aTextures, own.m_aStreams, mesh.m_pIndexBuffer, this,
                       m_aChunkRoots[k], 0, k);
        else if (!mesh.m_aStreams.IsEmpty())
            SubmitDraw(*pList, mesh.m_pMaterial, 0, mesh.m_aTextures, mesh.m_aStreams, mesh.m_pIndexBuffer, this,
                       m_aChunkRoots[k], 0, k);
    }
    return nVisibility;
}

void CCameraDynamicObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                          uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    if (!pEffect || !g_pAPI3D || !m_pMesh || dwSubset >= m_aChunkWorld.GetSize() ||
        dwSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    const SceneObjectSubset& subset = m_pMesh->m_aSubsets[dwSubset];
    SetWorldTransform(m_aChunkWorld[dwSubset]);
    SemanticValues values;
    values.pValues = &m_aSubsets[dwSubset].m_aChannels;
    pEffect->ApplySemanticValues(values);
    // Base vertex and lowest vertex stay 0 because the stream offsets already point at the chunk's
    // first vertex; only the first index has to be given.
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), 0, 0, uint32_t(subset.m_nVertexCount),
                                   uint32_t(subset.m_nFirstIndex), uint32_t(subset.m_nTriangleCount));
}
