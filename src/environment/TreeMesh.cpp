/*
 * Draws a branch mesh through a transform of its own instead of the camera's projection. The
 * constructor loads the mesh, and each queued draw rebuilds the matrix from the camera's look and
 * up vectors, stores it in the first subset's only channel, binds the branch texture and leaves
 * the draw to CGameObject. The matrix takes only directions from the camera, so the camera's
 * position does not shift the branch in the picture.
 */
#include "environment/TreeMesh.h"

#include "config/ICamera.h"
#include "render/API3DEffect.h"
#include "scene/CSceneObject.h"
#include "scene/XMesh.h"

TreeMesh::TreeMesh(const StringA& sFileName)
{
    if (!sFileName.IsEmpty()) {
        XMesh mesh;
        if (mesh.LoadFromFile(sFileName))
            if (CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false))
                SetMesh(pObject);
    }
    m_mxWorld = float4x3::Identity();
}

float4x4 TreeMesh::BuildBranchTransform(const float3& vcDirection, const float3& vcUp)
{
    const float3 vcCrown(0.0f, 6.0f, 0.0f);
    const float3 vcEye = vcCrown - vcDirection * 16.0f;
    // A view from the eye looking down its -z: the frame at the eye whose z
    // points back toward it from ahead.
    const float4x3 view = BuildLookAtMatrix(vcEye + vcDirection, vcEye, vcUp);
    float4x4 out;
    for (int r = 0; r < 4; ++r) {
        const float3 row = view.Row(r);
        // Dividing by 6 maps 6 units either side of the crown's centre to -1 and 1, which gives
        // the 12-unit window.
        out.m[r][0] = row.x / 6.0f;
        out.m[r][1] = row.y / 6.0f;
        out.m[r][2] = -row.z / 30.0f - (r == 3 ? 1.0f / 15.0f : 0.0f);
        // This last column keeps w at 1, so there is no perspective.
        out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}

void TreeMesh::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    m_mxWorld = float4x3::Identity();
    if ((camera.GetPassFlags() & 0xF) == 0 || dwParam1 != 0 || m_aSubsets.GetSize() == 0)
        return;
    const float4x4 wvp = BuildBranchTransform(camera.GetLookVector(), camera.GetUpVector());
    ARRAY<NamedFloatArray>& channels = m_aSubsets[0].m_aChannels;
    // The channel is built once and then reused; later draws only rewrite its 16 values, row by
    // row.
    if (channels.GetSize() != 1) {
        channels.SetSize(0);
        channels.AddNew()->m_sName = "WVP_TRANSFORM";
        channels[0].m_Values.SetSize(16);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            channels[0].m_Values[uint32_t(r * 4 + c)] = wvp.m[r][c];
    if (pEffect)
        pEffect->SetTextureParameter(pEffect->GetParameterByName("TEX_0", API3DHANDLE::None()), m_pBranchTexture.Get());
    CGameObject::DrawQueuedItem(camera, pEffect, 0, dwSubset);
}
