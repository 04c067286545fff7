#pragma once
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "world/CGameObject.h"

class API3DBaseTexture;

// A tree's branch mesh as its impostor pass draws it: seen along the
// drawing camera's direction through a 12 × 12 orthographic window centred
// 6 units above the mesh's origin.
class TreeMesh : public CGameObject {
public:
    explicit TreeMesh(const StringA& sFileName);

    void SetBranchTexture(const RefPtr<API3DBaseTexture>& pTexture) { m_pBranchTexture = pTexture; }
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    // The branch's whole transform for a view direction and up vector: eye
    // 16 units back along the direction from the crown's centre (0, 6, 0),
    // then x / 6, y / 6 and depth 16 ± 15 onto 0..1.
    static float4x4 BuildBranchTransform(const float3& vcDirection, const float3& vcUp);

private:
    RefPtr<API3DBaseTexture> m_pBranchTexture;
};
