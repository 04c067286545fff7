/*
 * Draws many garbage pieces with few draw calls by storing several copies of a subset's geometry
 * in one set of buffers. Loading fills m_aClones, one entry per mesh subset, and Replicate builds
 * the enlarged buffers where the material's effect asks for more than one clone. SubmitSubsets
 * queues the subsets of the main detail level by index, and DrawQueuedItem gets that index back
 * and collects the world matrices of enabled units in m_aBatch. Subsets that were not replicated
 * go through DrawEach, one call per piece.
 */
#include "ambient/CGarbageFacing.h"

#include "ambient/CSwarmUnit.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "render/VERTEXDECLARATION.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kGarbageFacingLog = "AMBIENT/GarbageFacing";
constexpr uint8_t kUsageTexcoord = 5;
// Skips the first two floats of the texture coordinate, 4 bytes each, to reach the third.
constexpr uint32_t kCloneIndexOffset = 8;
// The device's lock mode that reads a buffer without writing it back.
constexpr uint32_t kLockReadOnly = 0x10000000;

// The clone count of the subset's material effect; 1 when it names none
// or a count below 1.
uint32_t ReadCloneCount(const SceneObjectSubset& subset)
{
    const RefPtr<API3DEffect> pEffect = subset.m_pMaterial ? subset.m_pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
    if (!pEffect)
        return 1;
    const API3DHANDLE h = pEffect->GetParameterByName("nClonesCount", API3DHANDLE::None());
    int32_t nCount = 0;
    if (!h.IsValid() || !pEffect->GetInt(h, nCount) || nCount < 1)
        return 1;
    return uint32_t(nCount);
}

// The byte offset of the first texture coordinate in stream 0, or -1.
int FindTexcoordOffset(const SceneObjectSubset& subset)
{
    if (!subset.m_pMaterial || !subset.m_pMaterial->m_pDecl)
        return -1;
    const VERTEXDECLARATION& decl = *subset.m_pMaterial->m_pDecl;
    for (uint32_t i = 0; i < VERTEXDECLARATION::kMaxRecords; ++i) {
        const VertexElement& e = decl.m_Elements[i];
        // The end marker closes the declaration; records after it are not valid elements.
        if (e.Stream == VERTEXDECLARATION::kEnd.Stream)
            break;
        if (e.Stream == 0 && e.Usage == kUsageTexcoord && e.UsageIndex == 0)
            return int(e.Offset);
    }
    return -1;
}

} // namespace

const char CGarbageFacing::TYPEID[] = "CGarbageFacing::TYPEID";

CGarbageFacing::CGarbageFacing(CLots* pOwner) : CUnitFacing(pOwner)
{
    m_pTypeId = TYPEID;
}

void CGarbageFacing::LoadXml(XmlDocument& doc)
{
    CUnitFacing::LoadXml(doc);
    BuildClones();
}

uint32_t CGarbageFacing::GetCloneCount(uint32_t dwSubset) const
{
    return dwSubset < m_aClones.GetSize() ? m_aClones[dwSubset].nClones : 1;
}

// Rebuilds the list from scratch, so loading again does not pile up entries. Entries keep the
// order of the mesh's subsets, because SubmitSubsets uses the mesh's subset numbers as indices
// into m_aClones.
void CGarbageFacing::BuildClones()
{
    m_aClones.SetSize(0);
    if (!m_pMesh)
        return;
    for (const SceneObjectSubset& subset : m_pMesh->m_aSubsets)
        m_aClones.AddNew()->subset = subset;
    for (uint32_t i = m_aClones.GetSize(); i-- > 0;) {
        CloneSubset& clone = m_aClones[i];
        clone.nClones = ReadCloneCount(clone.subset);
        clone.bReplicated = clone.nClones > 1 && Replicate(clone);
        // Replicate may have lowered the count before giving up, so it is put back to 1, which
        // GetCloneCount reports as pieces per draw.
        if (!clone.bReplicated)
            clone.nClones = 1;
    }
}

// Copies the vertices of each stream n times, stamps the clone number into the copies of stream 0,
// then repeats the indices with a shift per clone. Success is reported only after the index buffer
// exists too, and DrawQueuedItem batches only on that result.
bool CGarbageFacing::Replicate(CloneSubset& clone)
{
    const auto refuse = [&](const char* pszWhy) {
        Logger::Instance().Log(Logger::Warning, kGarbageFacingLog, __LINE__,
                               "Subset '%s' of '%s' is not replicated (%s); its pieces are drawn one by one",
                               clone.subset.m_sName.c_str(), m_sMesh.c_str(), pszWhy);
        return false;
    };
    SceneObjectSubset& subset = clone.subset;
    const int nTexcoord = FindTexcoordOffset(subset);
    const uint32_t nVertices = uint32_t(std::max(subset.m_nVertexCount, 0));
    const uint32_t nIndices = uint32_t(std::max(subset.m_nTriangleCount, 0)) * 3;
    if (!g_pAPI3D || nTexcoord < 0 || nVertices == 0 || nIndices == 0 || !subset.m_pIndexBuffer ||
        subset.m_aStreams.IsEmpty())
        return refuse("no place for a clone index");
    // Indices are 16 bits wide, so the copies together may hold at most 65536 vertices. With 1000
    // vertices that allows 65 clones, the highest index being 64999. Above 32768 vertices not even
    // two copies fit, and the subset is drawn piece by piece without a log entry.
    clone.nClones = std::min(clone.nClones, kMaxIndexedVertices / nVertices);
    if (clone.nClones < 2)
        return false;
    const uint32_t n = clone.nClones;
    for (VertexStreamSlot& slot : subset.m_aStreams) {
        const uint32_t nStride = slot.dwStride;
        if (!slot.pBuffer || nStride == 0)
            return refuse("a vertex stream without buffer or stride");
        void* pSource = nullptr;
        // Locks just the vertices this subset uses, starting at its base vertex. The base vertex
        // must therefore stay unchanged until the last stream has been copied.
        g_pAPI3D->LockVertexBuffer(slot.pBuffer, slot.dwOffset + uint32_t(subset.m_nBaseVertex) * nStride,
                                   nVertices * nStride, &pSource, kLockReadOnly);
        if (!pSource)
            return refuse("its vertices cannot be read");
        std::vector<uint8_t> bytes(size_t(n) * nVertices * nStride);
        for (uint32_t c = 0; c < n; ++c)
            std::memcpy(bytes.data() + size_t(c) * nVertices * nStride, pSource, size_t(nVertices) * nStride);
        g_pAPI3D->UnlockVertexBuffer(slot.pBuffer, &pSource);
        // The index is written only if its four bytes end inside the vertex: a texture coordinate
        // at byte 24 needs a stride of at least 36. Other streams are copied unchanged.
        const bool bIndexStream = slot.nStream == 0 && uint32_t(nTexcoord) + kCloneIndexOffset + 4 <= nStride;
        for (uint32_t c = 0; bIndexStream && c < n; ++c) {
            const float fIndex = float(c);
            for (uint32_t v = 0; v < nVertices; ++v)
                std::memcpy(bytes.data() + (size_t(c) * nVertices + v) * nStride + nTexcoord + kCloneIndexOffset,
                            &fIndex, sizeof fIndex);
        }
        RefPtr<API3DVertexBuffer> pCopy;
        g_pAPI3D->CreateVertexBuffer(pCopy, uint32_t(bytes.size()), SceneObjectSubsetBuilder::kBufferAccess,
                                     bytes.data());
        if (!pCopy)
            return refuse("no vertex buffer for the copies");
        slot.pBuffer = pCopy;
        // The copy begins with the subset's first vertex, so the old offset no longer applies.
        slot.dwOffset = 0;
    }
    void* pIndices = nullptr;
    g_pAPI3D->LockIndexBuffer(subset.m_pIndexBuffer, uint32_t(subset.m_nFirstIndex) * 2, nIndices * 2, &pIndices, kLockReadOnly);
    if (!pIndices)
        return refuse("its indices cannot be read");
    std::vector<uint16_t> words(size_t(n) * nIndices);
    const auto* pWords = static_cast<const uint16_t*>(pIndices);
    // Moves each clone's indices to its own block of vertices: with 1000 vertices, index 5 becomes
    // 2005 in clone 2. The limit on the clone count keeps the sum within 16 bits, provided the
    // source indices stay below nVertices.
    for (uint32_t c = 0; c < n; ++c)
        for (uint32_t i = 0; i < nIndices; ++i)
            words[size_t(c) * nIndices + i] = uint16_t(pWords[i] + c * nVertices);
    g_pAPI3D->UnlockIndexBuffer(subset.m_pIndexBuffer, &pIndices);
    RefPtr<API3DIndexBuffer> pCopy;
    g_pAPI3D->CreateIndexBuffer(pCopy, API3DIndexBuffer::kFormatIndex16, uint32_t(words.size()),
                                SceneObjectSubsetBuilder::kBufferAccess, words.data());
    if (!pCopy)
        return refuse("no index buffer for the copies");
    subset.m_pIndexBuffer = pCopy;
    // Both starts are now zero because the new buffers hold nothing but this subset, and DrawBatch
    // passes zeros for them.
    subset.m_nBaseVertex = 0;
    subset.m_nFirstIndex = 0;
    return true;
}

// Expects m_pMesh to be set. The subset number travels as the last argument and comes back as
// dwSubset in DrawQueuedItem.
void CGarbageFacing::SubmitSubsets(RenderList& list)
{
    const int nLevel = m_pMesh->m_iMainDetailLevel;
    if (nLevel < 0 || uint32_t(nLevel) >= m_pMesh->m_aLevels.GetSize())
        return;
    for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(nLevel)].m_aSubsets) {
        if (dwSubset >= m_aClones.GetSize())
            continue;
        const SceneObjectSubset& subset = m_aClones[dwSubset].subset;
        SubmitDraw(list, subset.m_pMaterial, 0, subset.m_aTextures, subset.m_aStreams, subset.m_pIndexBuffer, this,
                   CRootObject::Current(), 0, dwSubset);
    }
}

// Gathers enabled units from last to first and draws whenever n matrices are ready, then draws the
// remainder. Ten units with four clones give batches of 4, 4 and 2.
void CGarbageFacing::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    if (!pEffect || !g_pAPI3D || dwSubset >= m_aClones.GetSize())
        return;
    const CloneSubset& clone = m_aClones[dwSubset];
    if (!clone.bReplicated) {
        DrawEach(clone, *pEffect);
        return;
    }
    const uint32_t n = clone.nClones;
    uint32_t k = 0;
    for (uint32_t u = m_units.GetSize(); u-- > 0;) {
        const CSwarmUnit& unit = *m_units[u];
        if (!unit.IsEnabled())
            continue;
        // m_aBatch is shared by the subsets and only grows, so it may be longer than n. Growth can
        // happen only before the first matrix of this draw is stored.
        if (m_aBatch.GetSize() < n)
            m_aBatch.SetSize(n);
        m_aBatch[k++] = unit.GetWorldMatrix();
        if (k == n) {
            DrawBatch(clone, *pEffect, k);
            k = 0;
        }
    }
    if (k > 0)
        DrawBatch(clone, *pEffect, k);
}

// The clones lie one after another in both buffers, so the first nPieces copies can be drawn by
// scaling the counts: 2 pieces of 12 triangles draw 24. Matrices left in m_aBatch beyond nPieces
// belong to no drawn vertex.
void CGarbageFacing::DrawBatch(const CloneSubset& clone, API3DEffect& effect, uint32_t nPieces)
{
    const SceneObjectSubset& subset = clone.subset;
    // The batch matrices already hold full world placements, so any other world transform would be
    // applied on top of them.
    SetWorldTransform(float4x3::Identity());
    SemanticValues values;
    values.pSkinTransforms = &m_aBatch;
    effect.ApplySemanticValues(values);
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), 0, 0,
                                   nPieces * uint32_t(subset.m_nVertexCount), 0,
                                   nPieces * uint32_t(subset.m_nTriangleCount));
}

void CGarbageFacing::DrawEach(const CloneSubset& clone, API3DEffect& effect)
{
    const SceneObjectSubset& subset = clone.subset;
    for (uint32_t u = m_units.GetSize(); u-- > 0;) {
        const CSwarmUnit& unit = *m_units[u];
        if (!unit.IsEnabled())
            continue;
        if (m_aBatch.IsEmpty())
            m_aBatch.SetSize(1);
        // A clone effect places piece 0 by the first matrix, a plain one by
        // the world transform: one of the two must be the identity.
        m_aBatch[0] = float4x3::Identity();
        SetWorldTransform(unit.GetWorldMatrix());
        SemanticValues values;
        values.pSkinTransforms = &m_aBatch;
        effect.ApplySemanticValues(values);
        // Uses the subset's own base vertex and first index, where DrawBatch can rely on zeros.
        g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), subset.m_nBaseVertex, 0,
                                       uint32_t(subset.m_nVertexCount), uint32_t(subset.m_nFirstIndex),
                                       uint32_t(subset.m_nTriangleCount));
    }
}
