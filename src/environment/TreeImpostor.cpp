/*
 * Draws one branch mesh into a small texture that stands in for a whole tree kind. The constructor
 * reads the file once to check its size and find its texture, and only a branch that fits gets the
 * mesh and the pass. RenderImpostor then adds the mesh to the pass and renders it, which refreshes
 * the texture GetImpostorTexture returns.
 */
#include "environment/TreeImpostor.h"

#include "core/FileSystem.h"
#include "environment/TreeMesh.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/XMesh.h"

namespace treeimpostor {

constexpr uint32_t kFormatA8R8G8B8 = 21;

} // namespace treeimpostor

TreeImpostor::TreeImpostor(const StringA& sBranchFile, const StringA& sLayerTexture)
{
    if (!LoadBranch(sBranchFile, sLayerTexture))
        return;
    m_pMesh = std::make_unique<TreeMesh>(sBranchFile);
    m_pMesh->SetBranchTexture(m_pBranchTexture);
    m_pPass = std::make_unique<RenderToTexturePass>();
    RenderToTexturePass::Create(*m_pPass, kSize, kSize, treeimpostor::kFormatA8R8G8B8, float4(0.0f, 0.0f, 0.0f, 0.0f),
                                kEffect, StringA());
}

// Defined here because the header only forward-declares TreeMesh, and unique_ptr needs the whole
// type to delete it.
TreeImpostor::~TreeImpostor() = default;

bool TreeImpostor::FitsImpostor(const XMesh& mesh, StringA& sTexture)
{
    sTexture = StringA();
    if (mesh.m_aLevels.GetSize() == 0 || mesh.m_aLevels[0].m_aSubsets.GetSize() == 0)
        return false;
    const XSubset& branch = mesh.m_aLevels[0].m_aSubsets[0];
    if (branch.m_aTextures.GetSize())
        sTexture = branch.m_aTextures[0];
    return branch.m_nVertexCount <= kMaxBranchVertices && branch.m_aIndices.GetSize() <= kMaxBranchIndices;
}

bool TreeImpostor::LoadBranch(const StringA& sBranchFile, const StringA& sLayerTexture)
{
    XMesh mesh;
    if (sBranchFile.IsEmpty() || !mesh.LoadFromFile(sBranchFile))
        return false;
    StringA sTexture;
    const bool bFits = FitsImpostor(mesh, sTexture);
    if (!sLayerTexture.IsEmpty())
        sTexture = sLayerTexture;
    if (g_pAPI3D && !sTexture.IsEmpty()) {
        ScopedSearchPath search(sBranchFile);
        g_pAPI3D->GetTexture(m_pBranchTexture, sTexture, TextureLoadParams());
    }
    // The texture is requested even for a branch that is too big; only the mesh and the pass
    // depend on this result.
    return bFits;
}

RefPtr<API3DBaseTexture> TreeImpostor::GetImpostorTexture() const
{
    if (!m_pPass || m_pPass->targets.GetTargetCount() == 0)
        return RefPtr<API3DBaseTexture>();
    return m_pPass->targets.GetTarget(0);
}

void TreeImpostor::RenderImpostor(ICamera& camera)
{
    if (!m_pPass)
        return;
    if (m_pMesh)
        RenderToTexturePass::AddObject(*m_pPass, m_pMesh.get());
    RenderToTexturePass::Render(*m_pPass, camera);
}
