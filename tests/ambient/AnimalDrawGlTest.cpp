// The shipped bird and dolphin on the real graphics API (Xvfb): the
// facings find their animations in the generated meshes, and a bird is
// drawn through its bone palette, its wings where its fly animation puts
// them.
#include "AmbientDrawFixture.h"
#include "AmbientFixture.h"

#include "ambient/CBirdUnit.h"
#include "ambient/CBirdsFacing.h"
#include "ambient/CDolphinFacing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks along +z at the origin from behind: screen x is world x / 0.8,
// screen y world y / 0.8, so a bird's span fills most of the width.
class AnimalDrawGlTest : public ambienttest::AmbientDrawFixture {
protected:
    AnimalDrawGlTest() : AmbientDrawFixture(3, ambienttest::AxisViewProjection(0, 1.0f / 0.8f, 1, 1.0f / 0.8f, 2, 20.0f))
    {
    }

    // Lit pixels in the rows above (or below) the middle row.
    static int LitRows(const dxut::BmpImage& image, bool bAbove)
    {
        int n = 0;
        const int nMiddle = image.height / 2;
        for (int y = 0; y < image.height; ++y) {
            if ((bAbove && y >= nMiddle - 2) || (!bAbove && y <= nMiddle + 2))
                continue;
            for (int x = 0; x < image.width; ++x)
                n += image.PixelRgb(x, y) != 0u;
        }
        return n;
    }
};

TEST_F(AnimalDrawGlTest, TheShippedFacingsFindTheirAnimations)
{
    CLots& lots = CLots::Create("Wildlife");
    const auto* pBirds = dynamic_cast<const CBirdsFacing*>(lots.FindFacing("gull"));
    const auto* pDolphins = dynamic_cast<const CDolphinFacing*>(lots.FindFacing("dolphin"));
    ASSERT_NE(pBirds, nullptr);
    ASSERT_NE(pDolphins, nullptr);
    ASSERT_NE(pBirds->GetMesh(), nullptr);
    ASSERT_NE(pDolphins->GetMesh(), nullptr);
    EXPECT_GE(pBirds->GetFlyAnimation(), 0);
    EXPECT_GE(pBirds->GetHoverAnimation(), 0);
    EXPECT_NE(pBirds->GetFlyAnimation(), pBirds->GetHoverAnimation());
    EXPECT_GE(pDolphins->GetSwimmingAnimation(), 0);
    EXPECT_GE(pDolphins->GetJumpAnimation(), 0);
    EXPECT_GE(pDolphins->GetAcceleratingAnimation(), 0);
    // Names are matched without case; one the mesh lacks is -1.
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<root><m_sName>b</m_sName><m_sMesh>OBJECTS/swarms/bird.vq</m_sMesh>"
                              "<m_sFlyAni>FLY</m_sFlyAni><m_sHoverAni>perch</m_sHoverAni></root>"));
    doc.SetTransferMode(EDAX_MODE_FILES);
    auto* pFacing = new CBirdsFacing;
    pFacing->LoadXml(doc);
    EXPECT_EQ(pFacing->GetFlyAnimation(), pBirds->GetFlyAnimation());
    EXPECT_EQ(pFacing->GetHoverAnimation(), -1);
    pFacing->Release();
}

TEST_F(AnimalDrawGlTest, ABirdIsDrawnWithItsWingsWhereItsFlyAnimationPutsThem)
{
    const std::string sText =
        "<?xml version=\"1.0\"?><root><m_vecSwarmStorage><clsid>CBirdsSwarm</clsid><m_sName>F</m_sName>"
        "</m_vecSwarmStorage><m_vecUnitFacing><clsid>CBirdFacing</clsid><m_sName>b</m_sName>"
        "<m_sMesh>OBJECTS/swarms/bird.vq</m_sMesh><m_sFlyAni>fly</m_sFlyAni></m_vecUnitFacing>"
        "<m_vecUnitStorage><clsid>CBirdUnit</clsid><m_sName>u</m_sName></m_vecUnitStorage>"
        "<m_vecDescStorage><clsid>SSwarmDesc</clsid><m_sUnitName>u</m_sUnitName><m_sSwarmName>F</m_sSwarmName>"
        "<m_sUnitFacingName>b</m_sUnitFacingName><m_dwUnitCount val=\"1\"/></m_vecDescStorage></root>";
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(sText.c_str()));
    doc.SetTransferMode(EDAX_MODE_FILES);
    CLots& lots = CLots::GetLots();
    lots.LoadXml(doc);
    CSwarm* pFlock = lots.PutSwarmAtPos("F", "f", float3{});
    ASSERT_NE(pFlock, nullptr);
    auto& bird = dynamic_cast<CBirdUnit&>(*pFlock->GetUnits()[0]);
    const auto& facing = dynamic_cast<const CBirdsFacing&>(*bird.GetFacing());
    ASSERT_GE(facing.GetFlyAnimation(), 0);
    bird.SetLocalMatrix(float4x3::Identity());
    bird.Update(float4x3::Identity());

    // Wings raised at the start of the beat, lowered at its middle.
    bird.SampleNodes(facing.GetFlyAnimation(), 0.0f);
    bird.ComputeNodeWorlds();
    const dxut::BmpImage up = DrawFrame();
    bird.SampleNodes(facing.GetFlyAnimation(), 0.5f);
    bird.ComputeNodeWorlds();
    const dxut::BmpImage down = DrawFrame();

    EXPECT_NE(up.PixelRgb(up.width / 2, up.height / 2), 0u) << "the body at the middle";
    EXPECT_GT(LitRows(up, true), 2 * LitRows(up, false));
    EXPECT_GT(LitRows(down, false), 2 * LitRows(down, true));

    // Reading another description keeps the placed bird drawn.
    XmlDocument other;
    ASSERT_TRUE(other.ParseText("<?xml version=\"1.0\"?><root><m_vecSwarmStorage><clsid>CSwarm</clsid>"
                                "<m_sName>Other</m_sName></m_vecSwarmStorage></root>"));
    other.SetTransferMode(EDAX_MODE_FILES);
    lots.LoadXml(other);
    ASSERT_EQ(lots.FindFacing("b"), nullptr);
    const dxut::BmpImage still = DrawFrame();
    EXPECT_GT(LitRows(still, false), 2 * LitRows(still, true));

    // A disabled bird is not drawn.
    lots.DisableSwarm("f");
    const dxut::BmpImage hidden = DrawFrame();
    EXPECT_EQ(LitRows(hidden, true) + LitRows(hidden, false), 0);
}

} // namespace
