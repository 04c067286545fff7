/*
 * Draws every tree of one kind as copies of a single textured quad. Init builds the impostor, the
 * quad and a CPU array; positions are written through GetInstanceArray, and UploadInstances copies
 * them to the dynamic buffer and sets the count. ApplyLights stores the spot lights,
 * AddToRenderCycle queues one draw, and DrawQueuedItem later sets the effect's values and issues
 * it. A count of zero stops both queueing and drawing.
 */
#include "environment/TreeLayerDraw.h"

#include "config/ICamera.h"
#include "environment/EnvironmentObject.h"
#include "environment/TreeImpostor.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "view/CSpotLight.h"
#include "world/CLight.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <cstring>

namespace treelayerdraw {

constexpr uint32_t kIndex32 = 102;
constexpr uint32_t kDynamicAccess = 0x08800000;
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kQuadStride = 32;

// Corner, normal and texture coordinate of the quad's four corners.
constexpr float kQuad[4][8] = {{-6, -6, 0, 0, 0, -1, 0, 1},
                               {6, -6, 0, 0, 0, -1, 1, 1},
                               {-6, 6, 0, 0, 0, -1, 0, 0},
                               {6, 6, 0, 0, 0, -1, 1, 0}};
// Two triangles that share the diagonal between corners 1 and 2.
constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

} // namespace treelayerdraw

TreeLayerDraw::TreeLayerDraw() = default;

TreeLayerDraw::~TreeLayerDraw()
{
    Unregister();
}

void TreeLayerDraw::Unregister()
{
    // Has to run while the impostor is still alive: the environment was given its bare pointer, so
    // Init calls this before replacing m_pImpostor and the destructor before freeing it.
    if (m_bRegistered && m_pImpostor)
        if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
            pEnvironment->RemoveTreeLayer(m_pImpostor.get());
}

void TreeLayerDraw::Init(const StringA& sBranchFile, const StringA& sLayerTexture)
{
    m_dwFeatures = 0;
    Unregister();
    m_bRegistered = true;
    m_pImpostor = std::make_unique<TreeImpostor>(sBranchFile, sLayerTexture);
    CreateBuffers();
    // Three floats per tree match the 12-byte instance stride. The array keeps this size until the
    // next Init, so uploading leaves pointers from GetInstanceArray valid.
    m_instances.assign(size_t(kCapacity) * 3, 0.0f);
    m_nInstances = 0;
    if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
        pEnvironment->AddTreeLayer(m_pImpostor.get());
}

void TreeLayerDraw::CreateBuffers()
{
    using namespace treelayerdraw;
    if (!g_pAPI3D)
        return;
    g_pAPI3D->CreateVertexBuffer(m_pQuadVertices, sizeof(kQuad), CAPID3D::kQuadAccessClass, kQuad);
    g_pAPI3D->CreateIndexBuffer(m_pQuadIndices, kIndex32, 6, CAPID3D::kQuadAccessClass, kQuadIndices);
    m_pMaterial = g_pAPI3D->GetMaterial(kMaterial, nullptr);
    // Created without data; UploadInstances fills it. Stream 0 carries the four 32-byte corners
    // and stream 1 one 12-byte position per tree.
    g_pAPI3D->CreateVertexBuffer(m_pInstanceBuffer, kCapacity * kInstanceStride, kDynamicAccess, nullptr);
    m_aStreams.SetSize(0);
    VertexStreamSlot& quad = *m_aStreams.AddNew();
    quad.pBuffer = m_pQuadVertices;
    quad.nStream = 0;
    quad.dwStride = kQuadStride;
    VertexStreamSlot& trees = *m_aStreams.AddNew();
    trees.pBuffer = m_pInstanceBuffer;
    trees.nStream = 1;
    trees.dwStride = kInstanceStride;
}

void TreeLayerDraw::UploadInstances(uint32_t nCount)
{
    // Before Init the capacity is 0, so any count becomes 0; afterwards a count of 40000 is cut to
    // 32768.
    const uint32_t n = std::min(nCount, GetInstanceCapacity());
    if (n > 0 && m_pInstanceBuffer && g_pAPI3D) {
        void* pData = nullptr;
        // Discarding gives up the old contents, which costs nothing here because every position to
        // be drawn is written again.
        g_pAPI3D->LockVertexBuffer(m_pInstanceBuffer, 0, 0, &pData, treelayerdraw::kLockDiscard);
        if (pData) {
            std::memcpy(pData, m_instances.data(), size_t(n) * kInstanceStride);
            g_pAPI3D->UnlockVertexBuffer(m_pInstanceBuffer, &pData);
        }
    }
    m_nInstances = n;
}

void TreeLayerDraw::ApplyLights(const LightList& lights)
{
    m_aSpotLights.SetSize(0);
    // Cleared first, so the spot-light variant is dropped once the list holds no spot light.
    m_dwFeatures = 0;
    for (CLight* pLight : lights)
        if (pLight && pLight->GetTypeId() == CSpotLight::TYPEID)
            if (const auto* pSpot = dynamic_cast<const API3DSPOTLIGHT*>(&pLight->GetLightRecord())) {
                m_aSpotLights.Add(*pSpot);
                m_dwFeatures |= kSpotLightFeature;
            }
}

int32_t TreeLayerDraw::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    if (m_nInstances == 0 || (camera.GetPassFlags() & 0xF) == 0 || !pList || !m_pImpostor)
        return 0;
    m_aTextures.SetSize(0);
    // Fetched anew for each queued draw; the reference is empty when the impostor has no pass.
    m_aTextures.Add(m_pImpostor->GetImpostorTexture());
    SubmitDraw(*pList, m_pMaterial, m_dwFeatures, m_aTextures, m_aStreams, m_pQuadIndices, this,
               CRootObject::Current(), uint32_t(-1), 0);
    return 0;
}

void TreeLayerDraw::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || m_nInstances == 0)
        return;
    // Instance positions are island-local, so the world matrix has to carry them into the world.
    SetWorldTransform(m_mxWorld);
    pEffect->ApplySemanticValues(SemanticValues());
    const RefPtr<API3DBaseTexture> pImpostor = m_pImpostor ? m_pImpostor->GetImpostorTexture() : nullptr;
    pEffect->SetTextureParameter(pEffect->GetParameterByName("TEX_0", API3DHANDLE::None()), pImpostor.Get());
    SemanticValues values;
    values.pSpotLights = &m_aSpotLights;
    pEffect->ApplySemanticValues(values);
    // Four vertices and two triangles, repeated m_nInstances times.
    g_pAPI3D->DrawIndexedInstanced(treelayerdraw::kTriangleList, m_nInstances, 0, 0, 4, 0, 0, 2);
}
