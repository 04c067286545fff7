// The radar screen's drawing: while its cockpit holds the focus every mark
// queues one draw per object of its type (the own vessel, the other
// vessels, the land's boxes), each a quad the mark's material lays on the
// screen from the range, the bearing and the turn it is given.
#include "naval/CNavalCockpitRadar.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "naval/CNavalObject.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "scene/SceneObjectSubset.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"
#include "world/WorldObjectRegistry.h"

#include <numbers>

namespace navalradardraw {

// One corner as the vertex stream reads it. SubmitMarks passes this struct's size as the stride,
// so a new field changes the stream's layout as well.
struct QuadVertex {
    float3 position;
    float2 uv;
};

// A unit square lying in the XZ plane, centred on the origin. The v coordinate runs against z: 1
// at z = -0.5 and 0 at z = 0.5.
constexpr QuadVertex kQuad[4] = {
    {{-0.5f, 0.0f, -0.5f}, {0.0f, 1.0f}},
    {{-0.5f, 0.0f, 0.5f}, {0.0f, 0.0f}},
    {{0.5f, 0.0f, 0.5f}, {1.0f, 0.0f}},
    {{0.5f, 0.0f, -0.5f}, {1.0f, 1.0f}},
};
// Two triangles sharing the diagonal 0-2. The index count in CreateBuffers and the 4 vertices and
// 2 triangles in DrawQueuedItem must change together with this table.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

} // namespace navalradardraw

void CNavalCockpit::CDevice::CRadar::CreateBuffers()
{
    if (!g_pAPI3D)
        return;
    g_pAPI3D->CreateVertexBuffer(m_pQuadVertices, sizeof(navalradardraw::kQuad), SceneObjectSubsetBuilder::kBufferAccess,
                                 navalradardraw::kQuad);
    g_pAPI3D->CreateIndexBuffer(m_pQuadIndices, API3DIndexBuffer::kFormatIndex16, 6,
                                SceneObjectSubsetBuilder::kBufferAccess, navalradardraw::kQuadIndices);
}

void CNavalCockpit::CDevice::CRadar::SubmitMarks(RenderList& list, CAbstract3DObject* pRoot)
{
    // The buffers are made on first use. If creation fails they stay null, nothing is queued, and
    // the next call tries again.
    if (!m_pQuadVertices || !m_pQuadIndices)
        CreateBuffers();
    CNavalObject* pOwn = m_pDevice && m_pDevice->GetCockpit() ? m_pDevice->GetCockpit()->GetOwner() : nullptr;
    if (!m_pQuadVertices || !m_pQuadIndices || !pOwn)
        return;
    VertexStreamSlot slot;
    slot.pBuffer = m_pQuadVertices;
    slot.dwStride = sizeof(navalradardraw::QuadVertex);
    auto* pSceneRoot = dynamic_cast<CRootObject*>(pRoot);
    for (CRadarObject* pMark : GetRadarObjects()) {
        // The list belongs to the mark because DrawQueuedItem reads it after this function has
        // returned. It is rebuilt on every submission, so no target of an earlier frame stays
        // behind.
        std::vector<CRadarObject::Target>& targets = pMark->Targets();
        targets.clear();
        const char* pszType = pMark->GetMarkedType();
        // The types are compared by address, not by text, so a mark must hold the very same type
        // constant.
        if (pszType == TYPEID) {
            targets.push_back({pOwn->GetPosition(), pOwn->GetWorldMatrixRelative().Rotation(), 0.0f});
        } else if (pszType == WorldTypeIds::kNaval) {
            for (CAbstractInteractiveObject* pObject : WorldObjectRegistry::GetList(WorldObjectRegistry::kSea))
                if (pObject && pObject != pOwn && pObject->GetTypeId() == WorldTypeIds::kNaval)
                    targets.push_back({pObject->GetPosition(), pObject->GetWorldMatrixRelative().Rotation(), 0.0f});
        } else if (const IEnvironment* pEnvironment = CurrentFrame().pEnvironment) {
            float3 vcCentre;
            float fRadius = 0.0f;
            // The number of boxes is not known beforehand: the index climbs until GetLandBox
            // refuses one. Only land targets carry a radius; vessels pass 0.
            for (uint32_t i = 0; pEnvironment->GetLandBox(i, vcCentre, fRadius); ++i)
                targets.push_back({vcCentre, float3x3::Identity(), fRadius});
        }
        TextureRefArray textures;
        textures.Add(pMark->GetTexture());
        // The target's index goes with the draw, and DrawQueuedItem uses it to find the same
        // target again.
        for (uint32_t i = 0; i < targets.size(); ++i)
            SubmitDrawStream(list, pMark->GetMaterial(), textures, m_pQuadIndices, pMark, pSceneRoot, i, 0, 0, slot);
    }
}

void CNavalCockpit::CDevice::CRadar::CRadarObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect,
                                                                  uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwSubset;
    CNavalObject* pOwn = m_pRadar->GetDevice()->GetCockpit()->GetOwner();
    // The index is checked again at draw time, since the list may have been refilled with fewer
    // targets after the draw was queued.
    if (!pEffect || !g_pAPI3D || dwWord >= m_targets.size() || !pOwn)
        return;
    const Target& target = m_targets[dwWord];
    Mark mark;
    // The own vessel's mark depends on the time and the radar period alone. The others are placed
    // relative to the own vessel, and a target MarkOf refuses is not drawn.
    if (m_pszMarkedType == TYPEID)
        mark = OwnMark(CurrentFrame().fGameTime, m_pRadar->m_fRadarPeriod);
    else if (!MarkOf(pOwn->GetWorldMatrix(), target.vcPosition, target.mRotation, target.fRadius,
                     m_pRadar->m_fRadarDistance, mark))
        return;
    const float4x3 screen = m_pRadar->ScreenFrame();
    // The period is handed over multiplied by two pi: a period of 3 becomes about 18.85.
    const float fPeriod = m_pRadar->m_fRadarPeriod * 2.0f * std::numbers::pi_v<float>;
    pEffect->SetValueBySemantic("SS_OBJECT_POSITION", &mark.position, 2);
    pEffect->SetValueBySemantic("SS_RADAR_LOCATOR", screen.Data(), 12);
    pEffect->SetValueBySemantic("SS_SCREEN_RADIUS", &m_pRadar->m_fRadarDisplayRadius, 1);
    pEffect->SetValueBySemantic("SS_RADAR_DISTANCE", &mark.fDistance, 1);
    pEffect->SetValueBySemantic("SS_OBJECT_RADIUS", &mark.fObjectRadius, 1);
    pEffect->SetValueBySemantic("SS_OBJECT_ROTATE_ANGLE", &mark.fAngle, 1);
    pEffect->SetValueBySemantic("SS_RADAR_PERIOD", &fPeriod, 1);
    pEffect->SetValueBySemantic("SS_SCALE", &m_scale, 2);
    SemanticValues values;
    pEffect->ApplySemanticValues(values);
    // The commit stands after the last value and before the draw, so that this quad uses its own
    // mark's values and not those of the mark drawn before it.
    pEffect->CommitChanges();
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(SceneObjectSubset::kTriangleList), 0, 0, 4, 0, 2);
    ++m_dwDrawn;
}
