// The island forests of the built game data on the real drawing path: the
// shipped rock's two tree kinds, their impostor pictures drawn for the
// camera, the trees they add to the picture, and branches too big to draw.
#include "IslandSceneFixture.h"

#include "environment/IslandTrees.h"
#include "environment/TreeImpostor.h"
#include "environment/TreeLayerDraw.h"
#include "environment/TreeMesh.h"
#include "render/API3DTexture.h"
#include "scene/XMesh.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kReadOnlyLock = 0x10000000;

class IslandTreesGl : public environmenttest::IslandScene {
protected:
    // The texels of a texture with a clear alpha byte nowhere near zero.
    static uint32_t CountOpaqueTexels(const RefPtr<API3DBaseTexture>& pTexture)
    {
        API3DTexture* p = pTexture ? pTexture->AsTexture() : nullptr;
        API3DLevelDesc desc;
        API3DLockedRect locked;
        if (!p || !pTexture->GetLevelDesc(0, desc) || !p->LockRect(0, locked, nullptr, kReadOnlyLock))
            return 0;
        uint32_t n = 0;
        for (uint32_t y = 0; y < desc.Height; ++y) {
            const uint8_t* pRow = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
            for (uint32_t x = 0; x < desc.Width; ++x)
                n += pRow[x * 4 + 3] > 128 ? 1 : 0;
        }
        p->UnlockRect(0);
        return n;
    }
    // A branch file of one subset with the given number of corners.
    void WriteBranch(const std::string& name, uint32_t nVertices) const
    {
        XMesh mesh;
        XLevel& level = *mesh.m_aLevels.AddNew();
        level.m_sName = "MAIN";
        XSubset& subset = *level.m_aSubsets.AddNew();
        subset.m_sName = "branch";
        subset.m_sMaterial = "lit";
        subset.m_aTextures.Add(StringA("branch1.dds"));
        XVertexStream& stream = *subset.m_aStreams.AddNew();
        stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
        stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
        stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
        for (uint32_t v = 0; v < nVertices; ++v) {
            const uint32_t at = stream.m_aData.GetSize();
            stream.m_aData.SetSize(at + stream.m_wStride, true);
            const float afVertex[8] = {float(v % 7), float(v % 11), float(v % 3), 0, 1, 0, 0, 0};
            std::memcpy(stream.m_aData.GetData() + at, afVertex, sizeof(afVertex));
        }
        subset.m_nVertexCount = nVertices;
        for (uint32_t i = 0; i + 2 < nVertices && subset.m_aIndices.GetSize() < 384; ++i)
            subset.m_aIndices.Add(i);
        ASSERT_TRUE(mesh.SaveToFile(StringA((GameData() / "ENVIRONMENTS/LAND/Items" / name).string().c_str())));
    }
};

} // namespace

// Two kinds on the rock's top, each a child of the island registered with
// the environment, standing on the ground measured when the island loaded.
TEST_F(IslandTreesGl, TheShippedRockGrowsTwoKindsOfTreesOnItsTop)
{
    UseOcean();
    CIslandObject* pIsland = Place("Rock.xml", {0, 0, 0});
    IslandTrees* pTrees = pIsland->GetTreeLayer();
    ASSERT_NE(pTrees, nullptr);
    const TreeField& field = pTrees->GetField();
    EXPECT_EQ(field.GetPatchCountU(), 5);
    EXPECT_EQ(field.GetPatchCountV(), 5);
    uint32_t nTrees[2] = {};
    for (int layer = 0; layer < 2; ++layer) {
        TreeLayerDraw* pLayer = pTrees->GetLayer(layer);
        ASSERT_NE(pLayer, nullptr);
        EXPECT_EQ(pLayer->GetParent(), pIsland);
        ASSERT_NE(pLayer->GetImpostor(), nullptr);
        EXPECT_TRUE(pLayer->GetImpostor()->HasPass());
        EXPECT_NE(pLayer->GetImpostor()->GetTexture(), nullptr) << "the branch mesh's own texture";
        EXPECT_EQ(m_pEnvironment->GetTreeLayer(uint32_t(layer)), pLayer->GetImpostor());
        for (int32_t j = 0; j < 5; ++j)
            for (int32_t i = 0; i < 5; ++i) {
                const TREEPATCH& patch = field.GetPatch(layer, i, j);
                nTrees[layer] += patch.Count();
                if (patch.Count() > 0)
                    EXPECT_NEAR(patch.fLowest, 40.0f, 0.2f) << "on the flat top";
            }
    }
    EXPECT_GT(nTrees[0], 50u);
    EXPECT_GT(nTrees[1], 50u);
    pIsland->Release();
    EXPECT_EQ(m_pEnvironment->GetTreeLayerCount(), 0u) << "the impostors leave with their island";
}

// Seen from the side above the sea, the impostors are drawn for the camera,
// the visible trees are uploaded and the forest shows over the island; a
// camera that sees none of them leaves both kinds with nothing to draw.
TEST_F(IslandTreesGl, TheForestShowsOverTheIslandAndNothingInViewUploadsNothing)
{
    UseOcean();
    std::string text = testsupport::readFile(GameData() / "ENVIRONMENTS/ISLANDS/Rock.xml");
    const std::string trees = "<trees_patch_size val=\"20\"/>";
    ASSERT_NE(text.find(trees), std::string::npos);
    text.erase(text.find(trees), trees.size());
    WriteEnvironment("ISLANDS/Bare.xml", text);

    m_camera.SetLookAt({0, 90, -220}, {0, 40, 0}, {0, 1, 0});
    CIslandObject* pBare = Place("Bare.xml", {0, 0, 0});
    EXPECT_EQ(pBare->GetTreeLayer(), nullptr);
    const dxut::BmpImage bare = DrawFrame();
    pBare->Release();

    CIslandObject* pIsland = Place("Rock.xml", {0, 0, 0});
    const dxut::BmpImage forest = DrawFrame();
    IslandTrees* pTrees = pIsland->GetTreeLayer();
    ASSERT_NE(pTrees, nullptr);
    for (int layer = 0; layer < 2; ++layer) {
        EXPECT_GT(pTrees->GetLayer(layer)->GetInstanceCount(), 0u);
        EXPECT_GT(CountOpaqueTexels(pTrees->GetLayer(layer)->GetImpostor()->GetImpostorTexture()), 200u)
            << "the branch is drawn into the impostor";
    }
    // Over the top of the hill, where the trees stand.
    int nChanged = 0;
    for (float x = -45.0f; x <= 45.0f; x += 5.0f)
        for (float y = 42.0f; y <= 52.0f; y += 2.0f)
            nChanged += PixelAt(forest, {x, y, 0}) != PixelAt(bare, {x, y, 0}) ? 1 : 0;
    EXPECT_GT(nChanged, 20);

    // Turned away, no patch is in view: nothing is left to draw.
    m_camera.SetLookAt({0, 90, -220}, {0, 90, -400}, {0, 1, 0});
    DrawFrame();
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ(pTrees->GetLayer(layer)->GetInstanceCount(), 0u);
}

// A branch over 256 corners makes no impostor picture, yet the layer stays
// registered and draws its quads.
TEST_F(IslandTreesGl, ABranchTooBigForTheImpostorMakesNoPassButStaysRegistered)
{
    UseOcean();
    struct Case {
        const char* pszFile;
        uint32_t nVertices;
        bool bPass;
    };
    const Case cases[] = {{"Fits.vq", 256, true}, {"TooBig.vq", 257, false}};
    for (const Case& c : cases) {
        WriteBranch(c.pszFile, c.nVertices);
        TreeLayerDraw layer;
        layer.Init(StringA((std::string("ENVIRONMENTS/LAND/Items/") + c.pszFile).c_str()), StringA());
        ASSERT_NE(layer.GetImpostor(), nullptr);
        EXPECT_EQ(layer.GetImpostor()->HasPass(), c.bPass) << c.pszFile;
        EXPECT_EQ(layer.GetImpostor()->GetMesh() != nullptr, c.bPass) << c.pszFile;
        EXPECT_NE(layer.GetImpostor()->GetTexture(), nullptr) << c.pszFile << ": the texture loads either way";
        EXPECT_EQ(m_pEnvironment->GetTreeLayerCount(), 1u) << c.pszFile;
    }
    EXPECT_EQ(m_pEnvironment->GetTreeLayerCount(), 0u);
}
