// An officer built from the shipped type stands on the aft deck of the
// shipped torpedo boat, drawn through the scene graph on the real drawing
// path and read back.
#include "../naval/BroadsideCamera.h"
#include "HumanCrewFixture.h"

#include "crew/HUMAN_MOVER.h"
#include "physics/PhysicsAPI.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class HumanOnDeckTest : public BroadsideSceneTest {
protected:
    void ReleaseServices() override { PhysicsAPI::DestroyInstance(); }

    // The broadside view, which also tells people that they are in sight.
    struct DeckCamera : BroadsideCamera {
        int32_t IsSphereVisibleRelative(const float3&, float) const override { return 0; }
    };

    dxut::BmpImage Draw()
    {
        m_pRoot->UpdateScene();
        DeckCamera camera;
        DrawBroadsideFrame(*m_pApi, *m_pRoot, BroadsideCamera::ViewProjection(kHalfView, 40.0f), camera);
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }

    // Twenty-four metres across the view: the whole boat.
    static constexpr float kHalfView = 12.0f;
    testsupport::LogCapture m_log;
};

constexpr uint32_t kClearBlue = 0x0000FFu;

} // namespace

TEST_F(HumanOnDeckTest, AnOfficerOnTheElcosAftDeckIsDrawnAboveTheDeck)
{
    const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/NAVALS/Elco/def.xml";
    auto* pBoat = new CNavalObject();
    {
        XmlDocument doc(StringA(sPath.c_str()), false);
        pBoat->LoadXml(doc);
    }
    pBoat->SetLocalMatrix(float4x3::Identity());
    m_pRoot->AttachChild(pBoat);
    crewtest::TestCrew crew;
    auto* pOfficer = new CHumanObject("HUMANS/officer", &crew);
    ASSERT_NE(pOfficer->GetMainMesh(), nullptr);
    // Turned a quarter, standing on the aft deck: his mover places him.
    pOfficer->GetMover()->SetPosition(float3{0.0f, 1.0f, -9.0f});
    pOfficer->GetMover()->SetFacing(float3{1.0f, 0.0f, 0.0f});
    pBoat->AttachChild(pOfficer);

    // Below deck he is not drawn.
    const dxut::BmpImage hidden = Draw();
    pOfficer->SetHidden(false);
    const dxut::BmpImage shown = Draw();
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 64);
    // What showing him changed: a small cluster of body pixels above the
    // boat.
    int nChanged = 0, nLeft = 64, nRight = -1, nTop = 64, nBottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (shown.PixelRgb(x, y) != hidden.PixelRgb(x, y)) {
                ++nChanged;
                EXPECT_NE(shown.PixelRgb(x, y), kClearBlue) << x << "," << y;
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
    ASSERT_GE(nChanged, 3) << "his body is drawn";
    EXPECT_LE(nRight - nLeft, 8);
    EXPECT_LE(nBottom - nTop, 8);
    int nDeckBelow = 0;
    for (int x = nLeft; x <= nRight; ++x)
        for (int y = nBottom + 1; y < 64; ++y)
            nDeckBelow += hidden.PixelRgb(x, y) != kClearBlue ? 1 : 0;
    EXPECT_GT(nDeckBelow, 0) << "the boat below him";
}
