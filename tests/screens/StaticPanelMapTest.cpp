// The minimap maximised and back: the scene drawn by the main camera into a
// texture that the map's frame shows, the framework's scene input, the info
// bars, the edge arrows; and the info bars switched by scripts.
#include "GroupsFixture.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/TextureView.h"
#include "render/CAPID3D.h"
#include "render/RenderTargetSet.h"
#include "screens/ObjectInfoBar.h"
#include "view/CMainCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace screenstest;

// The framework side that keeps the scene-input flag.
class SceneInputFramework : public GroupsFramework {
public:
    // Only the last value set is kept, and nothing is passed on to the base, so a test reads here
    // what the panel asked of the framework last. The flag starts as true, so a false seen after
    // maximising can only come from a call.
    void setSceneInput(bool flag) override { input = flag; }
    bool sceneInput() const override { return input; }
    bool input = true;
};

// The base fixture has its own camera and framework. This one puts a second camera and the
// recording framework in their place for the length of a test and hands both back before the base
// takes itself down.
class StaticPanelMapTest : public GroupOrdersTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base's SetUp would only leave that function. The wrapper ends
        // this one too, so the lines below never work with a screen or a root that was not made.
        ASSERT_NO_FATAL_FAILURE(GroupOrdersTest::SetUp());
        m_sceneFramework.screen = m_screen.Get();
        m_sceneFramework.pCursor = m_cursor.Get();
        Gui::ScreensHost::setFramework(&m_sceneFramework);
        m_main = std::make_unique<CMainCamera>(2);
        m_main->SetProjection(1.0f, 4.0f / 3.0f, 1.0f, 20000.0f);
        m_main->SetLookAt({0.0f, 10.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        m_pRoot->SetCamera(m_main.get());
    }
    void TearDown() override
    {
        // The argument runs against the name: false maximises the map and true restores it. A test
        // that an ASSERT ended halfway leaves the map maximised, and it is restored here while the
        // camera and the framework it was maximised with still exist.
        if (m_panel->m_bMapMaximised)
            m_panel->setMapMaximised(true);
        // The root was given a bare pointer to the test's camera, so it gets the base's camera
        // back before the next line destroys that one.
        m_pRoot->SetCamera(m_camera.get());
        m_main.reset();
        Gui::ScreensHost::setFramework(&m_groupsFramework);
        GroupOrdersTest::TearDown();
    }
    // The camera's picture, one colour all over.
    void PaintPicture(const float4& colour)
    {
        const RenderTargetSet& targets = m_main->GetSceneTargets();
        ASSERT_GT(targets.GetTargetCount(), 0u);
        m_pApi->SetRenderTarget(targets, false);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &colour, 1.0f, 0, 0, nullptr);
        // Without this the HUD drawn next would go into the camera's texture instead of the screen
        // that is read back.
        m_pApi->SetRenderTarget(m_pApi->m_DefaultTargets, true);
    }
    dxut::BmpImage ShowHud()
    {
        // The scene itself is not drawn here, so the camera's colour can reach the screen only
        // through a widget that shows its texture.
        Begin();
        m_hud->render(*m_pRenderer);
        return FlushAndShow();
    }

    SceneInputFramework m_sceneFramework;
    std::unique_ptr<CMainCamera> m_main;
};

TEST_F(StaticPanelMapTest, MaximisingDrawsTheSceneIntoTheFrameAndRestoringGivesItBack)
{
    Gui::TextureView& view = *m_panel->m_pMapView;
    // The widths of the targets the camera is given on the way.
    std::vector<uint32_t> widths;
    // Connected before maximising so that the very first set of targets is heard. A set without
    // targets is recorded as width 0.
    sigc::connection heard = m_main->m_sigTargetsChanged.connect(
        [&](CCamera*, const RenderTargetSet& targets, const RenderTargetSet&) {
            widths.push_back(targets.GetTargetCount() > 0 ? targets.GetTargetDesc(0).Width : 0u);
        });
    m_panel->setMapMaximised(false);
    EXPECT_TRUE(m_panel->m_bMapMaximised);
    EXPECT_FALSE(m_sceneFramework.input) << "the scene takes no input behind the map";
    ASSERT_TRUE(m_main->RendersIntoTexture());
    const RenderTargetSet& targets = m_main->GetSceneTargets();
    ASSERT_GT(targets.GetTargetCount(), 0u);
    const API3DLevelDesc& desc = targets.GetTargetDesc(0);
    const float2 size = view.getSizeRequest();
    // The size request is in percent of the back buffer, and the cast cuts the fraction off: 45
    // percent of 1023 pixels is 460.35, so the target is 460 wide.
    EXPECT_EQ(desc.Width, uint32_t(size.x / 100.0f * float(g_pAPI3D->m_nBackBufferWidth)));
    EXPECT_EQ(desc.Height, uint32_t(size.y / 100.0f * float(g_pAPI3D->m_nBackBufferHeight)));
    // Made at that size at once: no full-screen target made and replaced.
    EXPECT_EQ(widths, std::vector<uint32_t>{desc.Width});
    // The slot writes to a local vector and the camera outlives this test body, so it must be cut
    // off before the vector goes. Restoring further down also changes the targets.
    heard.disconnect();
    EXPECT_EQ(view.getTexture(), targets.GetTarget(0));
    EXPECT_TRUE(view.visibleFlag());
    EXPECT_FALSE(m_hud->getOverlayLayer()->visibleFlag());

    // What the camera drew shows in the frame, opaque.
    PaintPicture(float4(1.0f, 0.0f, 0.0f, 0.0f));
    dxut::BmpImage shown = ShowHud();
    // The picture was cleared to red with alpha 0. Blending by that alpha would let what lies
    // behind show through, so pure red in the middle means the view ignores it.
    EXPECT_EQ(At(shown, Inside(view, {0.5f, 0.5f})), 0xFF0000u);

    // Twice maximised stays maximised.
    m_panel->setMapMaximised(false);
    EXPECT_TRUE(m_panel->m_bMapMaximised);
    EXPECT_TRUE(m_main->RendersIntoTexture());
    // While maximised the map hangs directly in the HUD; restored, it is a child of its box in the
    // panel.
    EXPECT_EQ(m_panel->m_pMap->parentContainer(), m_hud.Get());

    m_panel->setMapMaximised(true);
    EXPECT_FALSE(m_panel->m_bMapMaximised);
    EXPECT_TRUE(m_sceneFramework.input);
    EXPECT_FALSE(m_main->RendersIntoTexture()) << "the camera draws at the screen's size again";
    EXPECT_FALSE(view.visibleFlag());
    EXPECT_FALSE(view.getTexture());
    EXPECT_TRUE(m_hud->getOverlayLayer()->visibleFlag());
    EXPECT_EQ(m_panel->m_pMap->parentContainer(), m_panel->m_pMapBox.Get());
    // Restoring again puts the map back into its frame again.
    m_panel->m_pMap->unparent();
    // The flag already says restored while the map has no parent, so the call must not return
    // early on the flag: it has to attach the map regardless.
    m_panel->setMapMaximised(true);
    EXPECT_EQ(m_panel->m_pMap->parentContainer(), m_panel->m_pMapBox.Get());
}

TEST_F(StaticPanelMapTest, MaximisingTakesTheEdgeArrowsAwayAndRestoringLetsTheCameraGo)
{
    CNavalObject* pFollowed = Vessel("followed");
    pFollowed->SetPosition({40.0f, 0.0f, 70.0f});
    // The pointer is read again after the map is restored, so the policy has to stay alive on the
    // camera until then.
    auto* pTactic = new CCameraPolicy_Tactic(0.0f);
    pTactic->m_target.SetObject(pFollowed, m_pRoot);
    m_main->PushPolicy(pTactic, 0.0f);
    // Arrows on the screen's edge and on the map's frame.
    m_hud->addChildAnchored(m_hud->getArrow(2), Gui::_PIVOT::MiddleRight, 0.0f, false);
    // One arrow sits in the HUD and one in the map's box, so the loop below covers both kinds of
    // parent as well as the two arrows placed nowhere by this test.
    m_panel->m_pMapBox->addChildAnchored(m_hud->getArrow(0), Gui::_PIVOT::MiddleLeft, 99.0f, false);
    m_panel->setMapMaximised(false);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(m_hud->getArrow(k)->parentContainer(), nullptr) << k;
    m_panel->setMapMaximised(true);
    // The vessel still exists at this point, so the empty target comes from the restore and not
    // from the object going away.
    EXPECT_EQ(pTactic->m_target.m_object.Get(), nullptr) << "the tactical camera follows nothing";
}

TEST_F(StaticPanelMapTest, TheScriptsSwitchTheInfoBars)
{
    // Two bars, because the switch has to reach each bar in the overlay layer and not just the
    // first it finds.
    RefPtr<Gui::ObjectInfoBar> bars[2] = {Gui::ObjectInfoBar::create(), Gui::ObjectInfoBar::create()};
    for (const RefPtr<Gui::ObjectInfoBar>& bar : bars) {
        bar->setEnabled(true);
        m_hud->getOverlayLayer()->addChildAnchored(bar.Get(), Gui::_PIVOT::Center, 0.0f, false);
    }
    Gui::Hud3p::showInfoBars(*m_hud, false);
    for (const RefPtr<Gui::ObjectInfoBar>& bar : bars) {
        EXPECT_FALSE(bar->isEnabled());
        EXPECT_FALSE(bar->visibleFlag());
    }
    EXPECT_EQ(manager().getHovered(), nullptr);
    Gui::Hud3p::showInfoBars(*m_hud, true);
    for (const RefPtr<Gui::ObjectInfoBar>& bar : bars) {
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(bar->visibleFlag());
    }
}

} // namespace
