// The mode-3 sea's reach above the calm level near the camera, and the
// surface pass of the frame's sea patches.
#include "water/Sea3Object.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/CAPID3D.h"
#include "water/HeightDesigner.h"
#include "water/HeightSnapshot.h"
#include "water/Sea3Helper.h"
#include "water/SeaGridValues.h"
#include "water/SeaProjector.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sea3objectdraw {

constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kBeginFlags = 6;

// Whether point n lies within the width of a trail segment's line, in the
// stretch from one length before the segment to one after it.
bool NearSegment(const float2& n, const float2& p, const float2& q, float fWidth)
{
    const float2 d = q - p;
    const float len2 = d.x * d.x + d.y * d.y;
    // Two points at nearly the same place give no direction, and dividing by their length would
    // blow up, so such a pair never matches.
    if (len2 < 1e-6f)
        return false;
    const float2 np = n - p;
    // t runs from 0 at p to 1 at q; the cross product over the length is the distance from the
    // line. With p (0,0), q (10,0), n (15,2) and width 3, t is 1.5 and the distance 20 / 10 = 2,
    // so n matches although it lies past q.
    const float t = (np.x * d.x + np.y * d.y) / len2;
    if (t < -1.0f || t > 2.0f)
        return false;
    const float cross = np.x * d.y - np.y * d.x;
    return std::fabs(cross) / std::sqrt(len2) < fWidth;
}

} // namespace sea3objectdraw

void CSea3Object::GetUpperSeaLevel(const ICamera& camera, float& level) const
{
    // The margin of 2 applies even when there is no water object. A level of 1, one trail of 0.5
    // and one source of 0.3 in reach give 3.8.
    level += 2.0f;
    const float3 eye = camera.GetEyePosition();
    const float3 look = Normalize(camera.GetLookVector());
    const float nearDist = CameraNearDistance(camera);
    // The tested point lies on the ground plane: n.y holds world z, and a steep look shortens the
    // step because its y part is dropped.
    const float2 n(eye.x + look.x * nearDist, eye.z + look.z * nearDist);
    const CWaterObject* pWater = GetWater();
    if (!pWater)
        return;
    for (const WAVE_TRAIL& trail : pWater->m_lstWaveTrails) {
        const WAVE_TRAIL::POINT* pPrev = nullptr;
        for (const WAVE_TRAIL::POINT& point : trail.lstPoints) {
            if (pPrev && sea3objectdraw::NearSegment(n, pPrev->vcPos, point.vcPos, trail.fWidth)) {
                level += trail.fHeightAmplitude;
                // Leaving at the first matching segment counts a trail once, even where it bends
                // back over the point; separate trails still add up.
                break;
            }
            pPrev = &point;
        }
    }
    HeightSnapshot& snapshot = m_LevelSnapshot;
    pWater->MakeHeightSnapshot(snapshot, CurrentFrame().fGameTime);
    ARRAY<float4>& circles = m_LevelCircles;
    circles.SetSize(0);
    circles.Add(float4(n.x, 0.0f, n.y, GetSeaProperties().look.fHeightFadeDist.y));
    pWater->CollectWaveSourcesNear(snapshot, circles);
    for (const WaveSource& source : snapshot.aWaveSources) {
        const float dx = source.x - n.x, dz = source.z - n.y;
        // A source adds its full amplitude anywhere inside its radius, without falloff, and
        // overlapping sources sum.
        if (dx * dx + dz * dz <= source.fRadius * source.fRadius)
            level += source.fAmplitude;
    }
}

void CSea3Object::BindPatchHeights(API3DEffect& effect)
{
    if (HeightDesigner* pDesigner = m_pHelper->GetDesigner())
        pDesigner->BindHeightTexture(effect);
}

void CSea3Object::DrawSurfacePatches(const ICamera& camera)
{
    (void)camera;
    std::vector<SEA_PATCH*>& order = m_SurfaceOrder;
    m_pHelper->CollectPatches(SEA_PATCH::kSurfacePass, 2, order);
    if (order.empty())
        return;
    const SeaGridValues& grid = SeaGrid();
    const SEA_PROJECTOR& proj = SeaProjector();
    g_pAPI3D->SetIndexBuffer(m_pHelper->GetPatchIB());
    // This flag must agree with the index buffer bound just above, or the first patch could draw
    // with the wrong indices.
    bool bGridBound = false;
    RefPtr<API3DEffect> pInUse;
    for (SEA_PATCH* p : order) {
        SEA_PATCH_PASS& pass = p->passes[2];
        RefPtr<API3DEffect> pEffect = pass.pMaterial->GetEffect(0);
        if (!pEffect)
            continue;
        // Consecutive patches with the same effect share one Begin and the frame-wide values; the
        // technique has to be picked before Begin.
        if (pEffect != pInUse) {
            if (pInUse) {
                pInUse->EndPass();
                pInUse->End();
            }
            pInUse = pEffect;
            uint32_t nPasses = 0;
            PreparePatchEffect(*pInUse);
            g_pAPI3D->SetVertexDeclaration(pInUse->m_pDecl);
            pInUse->Begin(&nPasses, sea3objectdraw::kBeginFlags);
            pInUse->BeginPass(0);
            BindPatchHeights(*pInUse);
            SetCommonValues(*pInUse);
            pInUse->SetValueBySemantic("SS_HORIZON_PROJ_MX", &proj.vcHorizonProj, 4);
            pInUse->SetValueBySemantic("SS_PROJ_MX", &proj.mxProj, 9);
            // The argument words stay zero for every pass that builds
            // surface patches: no lights reach them.
            pInUse->ApplySemanticValues(SemanticValues());
        }
        // A patch with as many triangles as the grid covers all of it, so it draws from the grid's
        // own index buffer, starting at 0.
        const bool bWhole = p->nTriangles == grid.nGridTriangles;
        if (bWhole)
            p->dwFirstIndex = 0;
        if (bWhole != bGridBound) {
            g_pAPI3D->SetIndexBuffer(bWhole ? m_pHelper->GetGridIB() : m_pHelper->GetPatchIB());
            bGridBound = bWhole;
        }
        CSea3Helper::ApplyPassValues(*pInUse, pass);
        g_pAPI3D->DrawIndexedPrimitive(sea3objectdraw::kTriangleList, 0, 0, m_nVertices, p->dwFirstIndex,
                                       p->nTriangles);
    }
    if (pInUse) {
        pInUse->EndPass();
        pInUse->End();
    }
}
