/*
 * Plants an island's trees from its vegetation texture and refills the layers' instance arrays
 * with the trees a camera can see. The constructor builds the field first and creates the layers
 * only when that field has a mesh, which is why the update tests for both. An update moves the eye
 * into island space, picks a window of patches around it, has CollectVisible write each layer's
 * array and then uploads the count.
 */
#include "environment/IslandTrees.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "environment/CIslandMesh.h"
#include "environment/CIslandObject.h"
#include "environment/TreeLayerDraw.h"
#include "water/WaterTextures.h"

#include <algorithm>
#include <cmath>

namespace islandtrees {

std::unique_ptr<TreeField> MakeField(CIslandObject& island, float fPatchSize)
{
    const CIslandMesh* pMesh = island.GetIslandMesh();
    // The field is made even without a mesh, so the constructor can ask it HasMesh instead of
    // handling a null pointer.
    auto pField = std::make_unique<TreeField>(fPatchSize, pMesh ? &pMesh->GetVegetationMap() : nullptr);
    if (!pMesh)
        return pField;
    // The map is named beside the island's mesh.
    ScopedSearchPath search(island.GetDesc().mesh_name);
    WaterTexels map;
    // Plant is given a single side length, so a map of 512 by 256 is turned down like an empty or
    // unreadable one.
    if (!ReadWaterTexels(pMesh->GetVegetationTexture(), map) || map.dwWidth == 0 || map.dwWidth != map.dwHeight) {
        pField->ForgetMesh();
        return pField;
    }
    pField->Plant(map.bgra.data(), map.dwWidth,
                  [&island](float x, float z) { return island.GetGroundHeight(x, z); });
    return pField;
}

} // namespace islandtrees

IslandTrees::IslandTrees(CIslandObject& island, float fPatchSize)
    : m_pField(islandtrees::MakeField(island, fPatchSize))
{
    if (!m_pField->HasMesh())
        return;
    for (int n = 0; n < TreeField::kLayers; ++n) {
        auto* pLayer = new TreeLayerDraw();
        pLayer->Init(kBranchFiles[n], island.GetTreeLayerTexture(n));
        island.AttachChild(pLayer);
        m_apLayers[n] = pLayer;
    }
}

uint32_t IslandTrees::CollectVisible(const TreeField& field, int layer, TreeLayerDraw& draw, ICamera& camera,
                                     int32_t i0, int32_t i1, int32_t j0, int32_t j1)
{
    float* pTarget = draw.GetInstanceArray();
    const uint32_t nCapacity = draw.GetInstanceCapacity();
    if (!pTarget)
        return 0;
    const float4x3& mxWorld = draw.GetWorldMatrixRelative();
    uint32_t nCount = 0;
    for (int32_t j = j0; j < j1; ++j)
        for (int32_t i = i0; i < i1; ++i) {
            if (!field.IsInGrid(i, j))
                continue;
            const TREEPATCH& patch = field.GetPatch(layer, i, j);
            const uint32_t n = patch.Count();
            if (n == 0)
                continue;
            const float2 lo = field.PatchOrigin(i, j);
            const float2 hi = field.PatchOrigin(i + 1, j + 1);
            const float3 vcLow(lo.x, patch.fLowest, lo.y);
            const float3 vcHigh(hi.x, patch.fHighest + 12.0f, hi.y);
            const float3 vcHalf = (vcHigh - vcLow) * 0.5f;
            const float3 vcCentre = TransformPoint(vcLow + vcHalf, mxWorld);
            // Half the box's diagonal plus a margin of 40: half extents of 8, 6 and 0 give 10 + 40
            // = 50.
            const float fRadius = std::sqrt(vcHalf.x * vcHalf.x + vcHalf.y * vcHalf.y + vcHalf.z * vcHalf.z) + 40.0f;
            if (camera.IsSphereVisibleRelative(vcCentre, fRadius) != 0)
                continue;
            // The array keeps one place free; the rest of this row is skipped.
            if (nCount + n >= nCapacity)
                break;
            // A tree takes three floats: with 90 trees written, the next patch starts at float
            // 270.
            nCount += field.EmitInstances(pTarget + size_t(nCount) * 3, layer, i, j);
        }
    return nCount;
}

void IslandTrees::UpdateInstances(ICamera& camera)
{
    if (!m_pField || !m_pField->HasMesh() || !m_apLayers[0] || !m_apLayers[1])
        return;
    float4x3 mxIsland = m_apLayers[0]->GetWorldMatrixRelative();
    // The layer's matrix is relative to the frame's origin. Adding the origin back makes it a
    // world matrix, whose inverse can then take the eye into island space.
    mxIsland.SetTranslation(mxIsland.Translation() + CurrentFrame().vcOrigin);
    const float3 vcEye = TransformPoint(camera.GetEyePosition(), InverseAdjugate(mxIsland));
    int32_t pi = 0, pj = 0;
    if (!m_pField->WorldToPatch(vcEye.x, vcEye.z, pi, pj))
        return;
    // The window is cut to the grid: for pi = 100 and 150 patches, i runs from 28 up to but not
    // including 150.
    const int32_t i0 = std::max(pi - kWindow, 0), i1 = std::min(pi + kWindow, m_pField->GetPatchCountU());
    const int32_t j0 = std::max(pj - kWindow, 0), j1 = std::min(pj + kWindow, m_pField->GetPatchCountV());
    for (int n = 0; n < TreeField::kLayers; ++n) {
        // Nothing in view uploads nothing, so no other camera's trees stay.
        const uint32_t nCount = CollectVisible(*m_pField, n, *m_apLayers[n], camera, i0, i1, j0, j1);
        m_apLayers[n]->UploadInstances(nCount);
    }
}
