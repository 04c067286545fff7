/*
 * Shows one kind of land item as separate tree meshes near the camera. Init copies the tree mesh
 * into buffers of its own and sizes the tables by the land's jitter grid, so the land's items have
 * to exist by then. OnCameraMoved lists the cells in reach, AddToRenderCycle queues one draw for
 * the whole set, and DrawQueuedItem walks the lists and issues a draw per tree. The lists hold
 * cell numbers that index the tables, and m_nTreeIndex picks the item kind in both the jitter and
 * the scale grids.
 */
#include "environment/LandTrees.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "environment/LandItem.h"
#include "environment/LandObject.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "scene/XMesh.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace landtrees {

// Post-incremented by the constructor, so three environments built in a row get item kinds 0, 1
// and 2.
std::atomic<uint32_t> g_nConstructed{0};

} // namespace landtrees

CLandTrees::CLandTrees(const StringA& sName)
    : CAbstractLandEnvironment(sName, "landtrees"), m_nTreeIndex(landtrees::g_nConstructed++)
{
}

CLandTrees::~CLandTrees() = default;

void CLandTrees::ResetCounter() noexcept
{
    // Environments already built keep their index; the next one built takes kind 0 again.
    landtrees::g_nConstructed = 0;
}

const CLandItem* CLandTrees::GetItems() const
{
    const CLandObject* pLand = GetLand();
    // Null without a land; each caller tests for it before use.
    return pLand ? &pLand->GetItems() : nullptr;
}

void CLandTrees::Init()
{
    CAbstractLandEnvironment::Init();
    // Zeroed first, so that after a failed load DrawQueuedItem finds no triangles and returns.
    m_nTriangles = m_nVertices = 0;
    std::unique_ptr<XMesh> pMesh = LoadMesh();
    const XSubset* pSubset = nullptr;
    if (pMesh && !pMesh->m_aLevels[0].m_aSubsets.IsEmpty())
        pSubset = &pMesh->m_aLevels[0].m_aSubsets[0];
    if (pSubset && !pSubset->m_aStreams.IsEmpty() && pSubset->m_nVertexCount > 0) {
        LoadTexture(pSubset->m_aTextures.IsEmpty() ? StringA() : pSubset->m_aTextures[0]);
        const XVertexStream& stream = pSubset->m_aStreams[0];
        const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
        const int nTexCoord = stream.FindElementOffset(XVertexStream::TexCoord, 0);
        const uint32_t dwStride = stream.m_wStride;
        // Keeps the copy below inside the stream. With a stride of 32, texture coordinates at
        // offset 24 pass (24 + 8 = 32) and at 28 they are refused. A negative offset means the
        // element is absent: the position is required, the texture coordinates are not.
        const bool bSound = nPosition >= 0 && dwStride > 0 &&
                            size_t(pSubset->m_nVertexCount) * dwStride <= stream.m_aData.GetSize() &&
                            uint32_t(nPosition) + 12 <= dwStride &&
                            (nTexCoord < 0 || uint32_t(nTexCoord) + 8 <= dwStride);
        if (bSound) {
            // Five floats a vertex, position then texture coordinates, make up the 20 bytes of
            // kVertexStride; u and v stay 0 when the mesh has none.
            std::vector<float> vertices(size_t(pSubset->m_nVertexCount) * 5, 0.0f);
            for (uint32_t v = 0; v < pSubset->m_nVertexCount; ++v) {
                const uint8_t* pVertex = stream.m_aData.GetData() + size_t(v) * dwStride;
                std::memcpy(&vertices[size_t(v) * 5], pVertex + nPosition, 12);
                if (nTexCoord >= 0)
                    std::memcpy(&vertices[size_t(v) * 5 + 3], pVertex + nTexCoord, 8);
            }
            std::vector<uint32_t> indices;
            // An incomplete last triangle is dropped: 8 indices give 2 triangles. Indices past the
            // end are clamped to the last vertex; the vertex count is above 0 here, so subtracting
            // 1 cannot wrap.
            for (uint32_t i = 0; i + 2 < pSubset->m_aIndices.GetSize(); i += 3)
                for (uint32_t k = 0; k < 3; ++k)
                    indices.push_back(std::min(pSubset->m_aIndices[i + k], pSubset->m_nVertexCount - 1));
            m_nTriangles = uint32_t(indices.size() / 3);
            m_nVertices = pSubset->m_nVertexCount;
            if (g_pAPI3D && !indices.empty()) {
                g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, uint32_t(vertices.size() * 4), kStaticBuffer,
                                             vertices.data());
                g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, kIndex32, uint32_t(indices.size()), kStaticBuffer,
                                            indices.data());
            }
        }
    }
    const CLandItem* pItems = GetItems();
    const size_t nCells =
        pItems && m_nTreeIndex < pItems->GetJitter().size() ? pItems->GetJitter()[m_nTreeIndex].size() : 0;
    // One table slot per cell and lists reserved to the same length, so that listing trees on a
    // camera move does not have to allocate.
    for (uint32_t k = 0; k < kPatchPlaces; ++k) {
        m_aTables[k].assign(nCells, TreeRecord());
        m_aListed[k].clear();
        m_aListed[k].reserve(nCells);
    }
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__,
                           "%s: trees on item kind %u, %u cells a patch, %u triangles a tree",
                           m_sEnvironmentName.c_str(), m_nTreeIndex, uint32_t(nCells), m_nTriangles);
    m_bVisible = true;
    m_bInitialized = true;
}

void CLandTrees::OnCameraMoved(const float3& vcEye, ICamera& camera)
{
    if (!m_bInitialized)
        return;
    const CLandObject* pLand = GetLand();
    const CLandItem* pItems = GetItems();
    const float fReach = GetReach();
    // The lists keep their old contents on this path; m_bVisible alone stops AddToRenderCycle from
    // queuing them.
    if (camera.IsUnderWater() || !pLand || !pLand->IsNearLand(vcEye, fReach) || !pItems ||
        m_nTreeIndex >= pItems->GetJitter().size()) {
        m_bVisible = false;
        return;
    }
    const float3& o = CurrentFrame().vcOrigin;
    float afGround[4];
    pLand->GetSurfaceAt(afGround, float2(o.x, o.z));
    const float3 vcCameraWorld = camera.GetEyePosition() + float3(o.x, 0.0f, o.z);
    const float hc = vcCameraWorld.y - afGround[3];
    const std::vector<float2>& jitter = pItems->GetJitter()[m_nTreeIndex];
    const std::vector<LandItemPatch*>& patches = pItems->GetCameraPatches();
    for (uint32_t k = 0; k < kPatchPlaces; ++k) {
        m_aListed[k].clear();
        if (k >= patches.size())
            continue;
        const LandItemPatch& patch = *patches[k];
        if (m_nTreeIndex >= patch.aScaleGrids.size())
            continue;
        const std::vector<float>& grid = patch.aScaleGrids[m_nTreeIndex];
        // The patch's grid, the jitter and the tables sized in Init may differ in length; the
        // shortest keeps every index below valid.
        const size_t nCells = std::min({grid.size(), jitter.size(), m_aTables[k].size()});
        for (uint32_t c = 0; c < nCells; ++c) {
            const float s = grid[c];
            // A scale of 0 marks a cell without an item of this kind.
            if (s == 0.0f)
                continue;
            // The tree stands where its item stands: the cell's corner plus
            // the cell's jitter.
            const float2 vcCorner = pItems->GetCellCorner(patch, c);
            const float x = vcCorner.x + jitter[c].x;
            const float z = vcCorner.y + jitter[c].y;
            const float dx = x - o.x;
            const float dy = hc - o.y;
            const float dz = z - o.z;
            // Squares are compared to spare the root: with a reach of 100, offsets of 60 and 80
            // and no height difference give 10000, which is still listed.
            if (dx * dx + dy * dy + dz * dz > fReach * fReach)
                continue;
            pLand->GetSurfaceAt(afGround, float2(x, z));
            const float h = afGround[3];
            // Ground at or below height 0 carries no tree; the negated test also drops a NaN
            // height.
            if (!(h > 0.0f))
                continue;
            // The record goes to the cell's own slot, so slots not listed may hold values of an
            // earlier move. Read the table only through the list.
            m_aListed[k].push_back(c);
            m_aTables[k][c].afValues[0] = x;
            m_aTables[k][c].afValues[1] = z;
            m_aTables[k][c].afValues[2] = h;
            m_aTables[k][c].afValues[3] = s;
        }
    }
    m_bVisible = true;
}

int32_t CLandTrees::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    if (!pList || !m_bInitialized || !m_bVisible || !m_pVertexBuffer || !m_pIndexBuffer || !m_pMaterial)
        return 0;
    VertexStreamSlot slot;
    slot.pBuffer = m_pVertexBuffer;
    slot.dwStride = kVertexStride;
    // One queue entry stands for all the trees; the lists are read when it is drawn.
    SubmitDrawStream(*pList, m_pMaterial, m_aTextures, m_pIndexBuffer, this, CRootObject::Current(), ~0u, 0, 0,
                     slot);
    return 0;
}

void CLandTrees::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || m_nTriangles == 0)
        return;
    pEffect->SetValueBySemantic("SS_MESH_SCALE", &m_vcScale.x, 3);
    pEffect->SetValueBySemantic("SS_DISTANCE", &m_vcDistance.x, 3);
    pEffect->ApplySemanticValues(SemanticValues{});
    const float3& o = CurrentFrame().vcOrigin;
    // The records hold absolute x and z, so the world transform takes the moved origin off again:
    // a tree at x 1010 with the origin at 1000 is drawn at 10.
    float4x3 mxShift = float4x3::Identity();
    mxShift.m[3][0] = -o.x;
    mxShift.m[3][2] = -o.z;
    SetWorldTransform(mxShift);
    const CLandItem* pItems = GetItems();
    const size_t nPlaces = pItems ? std::min<size_t>(kPatchPlaces, pItems->GetCameraPatches().size()) : 0;
    for (uint32_t k = 0; k < nPlaces; ++k)
        for (const uint32_t c : m_aListed[k]) {
            pEffect->SetValueBySemantic("SS_GLOBALPOS", m_aTables[k][c].afValues, 4);
            // The tree's record changes between draws of the same effect, so it has to be
            // committed before each draw.
            pEffect->CommitChanges();
            g_pAPI3D->DrawIndexedPrimitive(kTriangleList, 0, 0, m_nVertices, 0, m_nTriangles);
        }
}
