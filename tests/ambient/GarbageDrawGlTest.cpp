// The garbage facing on the real graphics API (Xvfb) with the generated
// garbage mesh and its clone effect: the back end records every indexed
// draw, and the picture is read back after presenting.
#include "AmbientDrawFixture.h"
#include "AmbientFixture.h"
#include "LogCapture.h"

#include "ambient/CGarbageFacing.h"
#include "render/API3DEffect.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Looks along +x at the origin: screen x is world z / 4, screen y world y / 4.
class GarbageDrawGlTest : public ambienttest::AmbientDrawFixture {
protected:
    static constexpr const char* kMesh = "OBJECTS/ambient/garbage.vq";

    GarbageDrawGlTest() : AmbientDrawFixture(3, ambienttest::AxisViewProjection(2, 1.0f / 4.0f, 1, 1.0f / 4.0f, 0, 20.0f)) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AmbientDrawFixture::SetUp());
        CurrentFrame().fGameTime = 10.0f;
    }
    // Sets the clone count of the mesh's effect before the facing reads it.
    void SetCloneCount(int32_t nCount)
    {
        CSceneObject* pMesh = GetSceneObject(kMesh);
        ASSERT_NE(pMesh, nullptr);
        for (const SceneObjectSubset& subset : pMesh->m_aSubsets) {
            ASSERT_TRUE(subset.m_pMaterial);
            const RefPtr<API3DEffect> pEffect = subset.m_pMaterial->GetEffect(0);
            ASSERT_TRUE(pEffect);
            pEffect->SetIntArrayByName("nClonesCount", &nCount, 1);
        }
        UnrefSceneObject(pMesh);
    }
    // Ten crates at the origin, placed and stepped once.
    CGarbageFacing& PlaceCrates(const char* pszCount)
    {
        const std::string sText =
            std::string("<?xml version=\"1.0\"?><root><m_vecSwarmStorage><clsid>CGarbageSwarm</clsid>"
                        "<m_sName>G</m_sName></m_vecSwarmStorage>"
                        "<m_vecUnitFacing><clsid>CGarbageFacing</clsid><m_sName>g</m_sName><m_sMesh>") +
            kMesh +
            "</m_sMesh></m_vecUnitFacing><m_vecUnitStorage><clsid>CGarbageUnit</clsid><m_sName>c</m_sName>"
            "<m_fPhysRad val=\"0.5\"/></m_vecUnitStorage><m_vecDescStorage><clsid>SSwarmDesc</clsid>"
            "<m_sUnitName>c</m_sUnitName><m_sSwarmName>G</m_sSwarmName><m_sUnitFacingName>g</m_sUnitFacingName>"
            "<m_dwUnitCount val=\"" +
            pszCount + "\"/></m_vecDescStorage></root>";
        XmlDocument doc;
        EXPECT_TRUE(doc.ParseText(sText.c_str()));
        doc.SetTransferMode(EDAX_MODE_FILES);
        CLots& lots = CLots::GetLots();
        lots.LoadXml(doc);
        lots.PutSwarmAtPos("G", "G_0", float3{});
        lots.Update(float4x3::Identity());
        return dynamic_cast<CGarbageFacing&>(*lots.GetFacings()[0]);
    }
    testsupport::LogCapture m_log;
};

TEST_F(GarbageDrawGlTest, TenPiecesWithFourClonesAreDrawnFourFourAndTwoPerSubset)
{
    ASSERT_NO_FATAL_FAILURE(SetCloneCount(4));
    CGarbageFacing& facing = PlaceCrates("10");
    ASSERT_EQ(facing.GetSubsetCount(), 2u);
    const CSceneObject& mesh = *facing.GetMesh();
    std::vector<uint32_t> expected;
    for (uint32_t s : mesh.m_aLevels[uint32_t(mesh.m_iMainDetailLevel)].m_aSubsets) {
        EXPECT_EQ(facing.GetCloneCount(s), 4u) << ::testing::PrintToString(m_log.Lines());
        const uint32_t nTriangles = uint32_t(mesh.m_aSubsets[s].m_nTriangleCount);
        for (uint32_t nPieces : {4u, 4u, 2u})
            expected.push_back(nPieces * nTriangles);
    }
    const dxut::BmpImage shown = DrawFrame();
    std::vector<uint32_t> drawn = m_pRecorder->primitives;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    // The crates at the origin cover the middle; the corners keep the clear.
    EXPECT_NE(shown.PixelRgb(shown.width / 2, shown.height / 2), 0u);
    EXPECT_EQ(shown.PixelRgb(1, 1), 0u);
}

TEST_F(GarbageDrawGlTest, DisabledPiecesAreNotDrawn)
{
    ASSERT_NO_FATAL_FAILURE(SetCloneCount(4));
    PlaceCrates("6");
    CLots::GetLots().DisableSwarm("G_0");
    const dxut::BmpImage shown = DrawFrame();
    EXPECT_TRUE(m_pRecorder->primitives.empty());
    EXPECT_EQ(shown.PixelRgb(shown.width / 2, shown.height / 2), 0u);
}

} // namespace
