#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "view/RenderToTexturePass.h"

#include <memory>

class API3DBaseTexture;
class ICamera;
class TreeMesh;
class XMesh;

// One tree kind's picture: its branch mesh drawn, for every main camera,
// along that camera's view into a 128 × 128 texture that the kind's quads
// show. A branch that cannot be read, or is too big, leaves no mesh and no
// pass: the quads then show an empty texture.
class TreeImpostor {
public:
    static constexpr uint32_t kSize = 128;
    static constexpr uint32_t kMaxBranchVertices = 256;
    static constexpr uint32_t kMaxBranchIndices = 384;
    static constexpr const char* kEffect = "Environment/ImpostorTex";

    TreeImpostor(const StringA& sBranchFile, const StringA& sLayerTexture);
    ~TreeImpostor();
    TreeImpostor(const TreeImpostor&) = delete;
    TreeImpostor& operator=(const TreeImpostor&) = delete;

    const RefPtr<API3DBaseTexture>& GetTexture() const noexcept { return m_pBranchTexture; }
    // The pass's target, with a reference of its own; none without a pass.
    RefPtr<API3DBaseTexture> GetImpostorTexture() const;
    TreeMesh* GetMesh() const noexcept { return m_pMesh.get(); }
    bool HasPass() const noexcept { return m_pPass != nullptr; }
    // Draws the branch as the camera sees it into the texture.
    void RenderImpostor(ICamera& camera);
    // Whether the first material of the mesh's first object is small enough
    // to draw every frame; its texture name when it has one.
    static bool FitsImpostor(const XMesh& mesh, StringA& sTexture);

private:
    bool LoadBranch(const StringA& sBranchFile, const StringA& sLayerTexture);

    RefPtr<API3DBaseTexture> m_pBranchTexture;
    std::unique_ptr<TreeMesh> m_pMesh;
    std::unique_ptr<RenderToTexturePass> m_pPass;
};
