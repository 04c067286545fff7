// The static panel's layout as its build leaves it, and its game-speed
// buttons stepping the root's clock.
#include "Hud3pFixture.h"

#include "config/Dictionary.h"
#include "gui/Box.h"
#include "gui/TextureView.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/HudSeams.h"
#include "screens/HudUnits.h"
#include "screens/IngameScriptScreens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screenstest::Hud3pFixture;

class StaticPanelLayoutTest : public Hud3pFixture {
protected:
    // Buttons 0 to 3 are the game speeds, 4 to 7 the commands and 8 to 11 the formations.
    Gui::ToggleButton& Button(int32_t k) const { return *m_panel->m_buttons[size_t(k)]; }
    // Which of the four speed buttons are pressed, "P12 4" style: a digit or
    // P where pressed, a blank where not.
    std::string Pressed() const
    {
        // An unpressed button adds a dot, so the result has four characters and 2x alone reads
        // "..2.". Two buttons down at once would both show.
        std::string s;
        const char marks[4] = {'P', '1', '2', '4'};
        for (int32_t k = 0; k < 4; ++k)
            s += Button(k).isDown() ? marks[k] : '.';
        return s;
    }
    // Emits the click signal without the onClick that flips a toggle, so the pressed states read
    // afterwards are those the panel's handlers set.
    void Click(int32_t k) { Button(k).signalClick.emit(); }
};

TEST_F(StaticPanelLayoutTest, RepairCellsStepAlongTheBarAboveTheHealthBar)
{
    // The map box's height serves as the height of the whole bar, and the cells are placed from
    // it.
    const float H = m_panel->m_pMapBox->size().y;
    EXPECT_NEAR(H, m_panel->m_pMapBorder->size().y, 1e-5f);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Gui::StaticPanel::RepairSlot& slot = m_panel->m_repairSlots[size_t(i)];
        ASSERT_EQ(slot.cell->parentContainer(), m_panel->m_pBottomBar.Get());
        // The cells start at 26.65, 29.675 and 32.7. At 2.75 wide that leaves a gap of 0.275
        // between them, and at 3.1 high they end 1.8 above the bottom of the bar.
        EXPECT_NEAR(slot.cell->position().x, 26.65f + float(i) * 3.025f, 1e-4f);
        EXPECT_NEAR(slot.cell->position().y, H - 4.9f, 1e-4f);
        EXPECT_NEAR(slot.cell->size().x, 2.75f, 1e-5f);
        EXPECT_NEAR(slot.cell->size().y, 3.1f, 1e-5f);
        EXPECT_EQ(slot.button->getTooltip(), StringA(("hud3_repair" + std::to_string(i)).c_str()));
        EXPECT_EQ(int(slot.button->getSoundSample()), 7);
        EXPECT_FALSE(slot.button->isDown());
        EXPECT_EQ(slot.status->getBitmap(), StringA("Hud3.StaticPanel.repairGood"));
    }
    EXPECT_NEAR(m_panel->m_pBottomBar->size().x, 100.0f, 1e-5f);
    EXPECT_NEAR(m_panel->m_pBottomBar->size().y, H, 1e-5f);
    EXPECT_NEAR(m_panel->size().y, H, 1e-4f) << "the bar is the panel's height";
    EXPECT_NEAR(m_panel->globalRect().bottom, 100.0f, 1e-4f) << "along the HUD's bottom edge";
}

TEST_F(StaticPanelLayoutTest, TheWeaponRowStandsInTheConsoleAndSlotZeroCountsNoAmmunition)
{
    const Gui::Rect console = m_panel->m_pConsole->globalRect();
    const Gui::Rect row = m_panel->m_pWeaponRow->globalRect();
    EXPECT_NEAR(row.left - console.left, 21.575f, 1e-4f);
    EXPECT_NEAR(row.bottom, console.bottom, 1e-4f);
    EXPECT_EQ(m_panel->m_pConsole->size(), float2(68.0f, 13.38f));
    // A console 68 wide and centred runs from 16 to 84, so its two edges add up to 100.
    EXPECT_NEAR(console.left + console.right, 100.0f, 1e-4f) << "centred on the bar";

    const char* const names[8] = {"attack_all", "lightgun", "flakgun", "heavygun",
                                  "rockets",    "torpedos", "bombs",   "smoke"};
    // The icon numbers do not follow the slot order: slot 1 uses icon 3 and slot 3 uses icon 1.
    // Each list must be read by slot.
    const int sprites[8] = {0, 3, 2, 1, 7, 4, 5, 6};
    ASSERT_EQ(m_panel->m_weaponSlots.GetSize(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Gui::StaticPanel::WeaponSlot& slot = m_panel->m_weaponSlots[i];
        EXPECT_EQ(slot.icon->getBitmap(), StringA(("Hud3.StaticPanel.weapon" + std::to_string(sprites[i])).c_str()));
        EXPECT_EQ(slot.button->getTooltip(), StringA((std::string("hud3_") + names[i]).c_str()));
        EXPECT_EQ(int(slot.button->getSoundSample()), 8);
        EXPECT_EQ(slot.cell->parentContainer(), m_panel->m_pWeaponRow.Get());
        EXPECT_FALSE(slot.background->visibleFlag());
        // Slot 0 has a label object too, but it is not placed in the cell, which is why its cell
        // has three children and the others four.
        const bool labelled = slot.ammoLabel->parentContainer() == slot.cell.Get();
        EXPECT_EQ(labelled, i > 0);
        EXPECT_EQ(slot.cell->getNumChilds(), i > 0 ? 4u : 3u);
    }
    EXPECT_EQ(m_panel->m_pMessageWindow->getFamily(), StringA("Hud3.Wnd"));
    EXPECT_EQ(m_panel->m_pMessageWindow->getVScrollPolicy(), Gui::Window::Always);
    EXPECT_EQ(m_panel->m_pMessageWindow->getHScrollPolicy(), Gui::Window::Never);
}

TEST_F(StaticPanelLayoutTest, CommandButtonsCarryTheirTooltipsSoundsAndFormationIcons)
{
    struct Case {
        const char* tooltip;
        int sound;
        const char* icon;
    };
    // The rows are in button order. The null icons must stay on the first four, because the loop
    // then looks up a time overlay by the same index, and these are the buttons whose faces are
    // text.
    const Case cases[12] = {
        {"hud3_pause", -1, nullptr},
        {"hud3_1x", -1, nullptr},
        {"hud3_2x", 5, nullptr},
        {"hud3_4x", 5, nullptr},
        {"hud3_rerangecrew", 6, "Hud3.StaticPanel.ico01"},
        {"hud3_forward", 6, "Hud3.StaticPanel.ico02"},
        {"hud3_zigzagfolowing", 6, "Hud3.StaticPanel.ico03"},
        {"hud3_retreat", 6, "Hud3.StaticPanel.ico04"},
        {"hud3_angleformation", 6, "Hud3.StaticPanel.ico10"},
        {"hud3_horizontallineformation", 6, "Hud3.StaticPanel.ico09"},
        {"hud3_verticallineformation", 6, "Hud3.StaticPanel.ico11"},
        {"hud3_quadformation", 6, "Hud3.StaticPanel.ico12"},
    };
    for (int32_t k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        EXPECT_EQ(Button(k).getTooltip(), StringA(c.tooltip));
        EXPECT_EQ(int(Button(k).getSoundSample()), c.sound);
        EXPECT_EQ(Button(k).getFamily(), StringA("Hud3.StaticPanel.SimpleButton"));
        if (c.icon) {
            auto* pIcon = dynamic_cast<Gui::Image*>(Button(k).getChild());
            ASSERT_NE(pIcon, nullptr);
            EXPECT_EQ(pIcon->getBitmap(), StringA(c.icon));
        } else {
            EXPECT_NE(m_panel->m_timeOverlays[size_t(k)], nullptr) << "a text face with its cover";
        }
    }
    const Gui::HBox* const rows[3] = {m_panel->m_pTimeRow.Get(), m_panel->m_pCommandRow.Get(),
                                      m_panel->m_pFormationRow.Get()};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(Button(4 * r + j).parentContainer(), rows[r]);
}

TEST_F(StaticPanelLayoutTest, TheMapFrameKeepsItsShapeAndWatchesItsEdges)
{
    const Gui::Sprite& frame = Gui::Skin::getInstance().getSprite("Hud3.map_border_01");
    EXPECT_NEAR(m_panel->m_pMapBorder->size().x, frame.naturalWidth(), 1e-4f);
    // The height alone is multiplied by the aspect scale, which makes up for GUI units being of
    // different size across and down on a wide screen.
    EXPECT_NEAR(m_panel->m_pMapBorder->size().y, frame.naturalHeight() * Gui::HudAspectScale(), 1e-4f);
    EXPECT_FALSE(m_panel->m_pMapView->visibleFlag());
    // The frame, then the four strips at layer 100.
    ASSERT_EQ(m_panel->m_pMapBox->getNumChilds(), 5u);
    const Gui::Rect box = m_panel->m_pMapBox->globalRect();
    // One point a unit inside each edge, in the order left, top, right, bottom, which is also the
    // order of the strips and of the hover flags.
    const float2 probes[4] = {{box.left + 1.0f, 0.5f * (box.top + box.bottom)},
                              {0.5f * (box.left + box.right), box.top + 1.0f},
                              {box.right - 1.0f, 0.5f * (box.top + box.bottom)},
                              {0.5f * (box.left + box.right), box.bottom - 1.0f}};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Child 0 is the frame, so strip k is child k + 1.
        Gui::Widget* pStrip = m_panel->m_pMapBox->getChild(uint32_t(k + 1));
        EXPECT_TRUE(pStrip->globalRect().ptIn(probes[k]));
        pStrip->send(Gui::WidgetEvent::MouseEnter);
        EXPECT_TRUE(m_panel->m_edgeHover[k]);
        pStrip->send(Gui::WidgetEvent::MouseLeave);
        EXPECT_FALSE(m_panel->m_edgeHover[k]);
    }
    // A hidden cursor, or a drag under way, leaves the flags alone.
    m_cursor->hide();
    m_panel->m_pMapBox->getChild(1)->send(Gui::WidgetEvent::MouseEnter);
    EXPECT_FALSE(m_panel->m_edgeHover[0]);
    // The cursor is shown again first, so that the press alone can be what keeps the flag from
    // changing.
    m_cursor->show();
    m_cursor->send(Gui::WidgetEvent::LButtonPress);
    m_panel->m_pMapBox->getChild(1)->send(Gui::WidgetEvent::MouseEnter);
    EXPECT_FALSE(m_panel->m_edgeHover[0]);
}

TEST_F(StaticPanelLayoutTest, SpeedButtonsWalkPauseToFourfoldAndTheStepBack)
{
    EXPECT_EQ(Pressed(), "....") << "built before the screen was the framework's";
    // The first refresh with the framework in place picks up the root's normal speed and presses
    // 1x.
    m_panel->refreshTimeButtons();
    EXPECT_EQ(Pressed(), ".1..");
    struct Step {
        const char* action;
        float scale;
        bool paused;
        const char* pressed;
    };
    // The rows run in order on one clock. Pause pressed twice stays paused, so that button is no
    // toggle. Stepping down goes from 4 to 2 to 1 to the pause, stepping up from the pause goes to
    // 1 and 2, and a step up at 4 stays there.
    const Step steps[] = {
        {"P", 0.0f, true, "P..."},   {"P", 0.0f, true, "P..."},    {"1x", 1.0f, false, ".1.."},
        {"2x", 2.0f, false, "..2."}, {"4x", 4.0f, false, "...4"},  {"down", 2.0f, false, "..2."},
        {"down", 1.0f, false, ".1.."}, {"down", 0.0f, true, "P..."}, {"up", 1.0f, false, ".1.."},
        {"up", 2.0f, false, "..2."}, {"4x", 4.0f, false, "...4"},  {"up", 4.0f, false, "...4"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        const std::string a = step.action;
        if (a == "P")
            Click(0);
        else if (a == "1x")
            Click(1);
        else if (a == "2x")
            Click(2);
        else if (a == "4x")
            Click(3);
        else if (a == "down")
            Gui::Hud::applyTimeScale(*m_panel);
        else
            m_panel->speedUp();
        EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), step.scale);
        EXPECT_EQ(m_pRoot->IsPaused(), step.paused);
        EXPECT_EQ(Pressed(), step.pressed);
    }
}

TEST_F(StaticPanelLayoutTest, TheBigTextNamesTheNewSpeed)
{
    Click(2);
    EXPECT_TRUE(m_screen->getBigText().visibleFlag());
    EXPECT_EQ(m_screen->getBigText().getText(),
              Gui::IngameScreen::formatSpeedText(Gui::Dictionary::Instance().Translate(Gui::IngameScreen::kSpeedTextKey), 2));
    // A scale of no button presses none and shows nothing new.
    m_screen->getBigText().setText("unchanged");
    m_pRoot->SetTimeScale(3.0f);
    m_panel->refreshTimeButtons();
    // No button stands for 3, and the refresh leaves the last one, 2x, pressed.
    EXPECT_EQ(Pressed(), "..2.");
    EXPECT_EQ(m_screen->getBigText().getText(), StringA("unchanged"));
}

TEST_F(StaticPanelLayoutTest, AMissionWithoutSpeedUpCoversTheFastButtons)
{
    // A limit of 1 rules out the 2x and 4x buttons, while pause and normal speed remain uncovered.
    m_pRoot->LimitTimeScale(1.0f);
    m_panel->refreshTimeButtons();
    EXPECT_FALSE(m_panel->m_timeOverlays[0]->visibleFlag());
    EXPECT_FALSE(m_panel->m_timeOverlays[1]->visibleFlag());
    EXPECT_TRUE(m_panel->m_timeOverlays[2]->visibleFlag());
    EXPECT_TRUE(m_panel->m_timeOverlays[3]->visibleFlag());
    m_panel->speedUp();
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    // The signal is emitted on the button itself, whatever covers it, so it is the handler or the
    // root that must keep the scale at 1.
    Click(2);
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    EXPECT_EQ(Pressed(), ".1..");
}

TEST_F(StaticPanelLayoutTest, TheMenuMissionKeepsNormalSpeed)
{
    // In this mission a click on pause neither stops the clock nor sends the client a pause
    // request, and 1x ends up as the pressed button.
    m_client.mission = "menu";
    Click(0);
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    EXPECT_FALSE(m_pRoot->IsPaused());
    EXPECT_EQ(m_client.pauseRequests, 0);
    EXPECT_EQ(Pressed(), ".1..");
}

// The in-game screen current, with an edit box taking the keys or not.
class TypingFramework : public screenstest::TestFrameworkSide {
public:
    bool isIngameScreenCurrent() const override { return true; }
    bool isTextEntryFocused() const override { return typing; }
    bool typing = false;
};

TEST_F(StaticPanelLayoutTest, TheScriptsSpeedButtonsWaitWhileAnEditBoxTakesTheKeys)
{
    TypingFramework side;
    // This object replaces the fixture's framework side, so it needs the screen as well, or the
    // HUD could not be found through it.
    side.screen = m_screen.Get();
    Gui::ScreensHost::setFramework(&side);
    Gui::Hud& context = *m_screen->getContext();
    // 2x is tried first because a press that got through would change the scale from 1 and be
    // seen.
    side.typing = true;
    context.pressGuiTime2x();
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    context.pressGuiTime1x();
    EXPECT_FALSE(m_pRoot->IsPaused());
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);

    side.typing = false;
    context.pressGuiTime2x();
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 2.0f);
    EXPECT_EQ(Pressed(), "..2.");
    context.pressGuiTime1x();
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    EXPECT_EQ(Pressed(), ".1..");
    // The host was given a pointer to a local object, so the fixture's own side goes back before
    // that object ends.
    Gui::ScreensHost::setFramework(&m_framework);
}

TEST_F(StaticPanelLayoutTest, ScriptsStepTheSpeedThroughTheHud)
{
    Gui::IngameScriptScreens seam;
    EXPECT_TRUE(seam.HasHud());
    // The scripts' scale arrives doubled and is halved by the step.
    Gui::Hud::_setTimeScale(*m_pRoot, 2.0f);
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 2.0f);
    EXPECT_EQ(Pressed(), "..2.");
    // Set on the root directly, the scale is not doubled, so the same step takes 2 down to 1.
    m_pRoot->SetTimeScale(2.0f);
    seam.ApplyTimeScaleStep();
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    EXPECT_EQ(Pressed(), ".1..");
    // A slow scale pauses.
    Gui::Hud::_setTimeScale(*m_pRoot, 0.3f);
    EXPECT_TRUE(m_pRoot->IsPaused());
    EXPECT_EQ(Pressed(), "P...");
    // A pause on a paused root leaves it paused and does not start it again.
    Gui::Hud::pause(*m_pRoot);
    EXPECT_TRUE(m_pRoot->IsPaused());
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 0.0f);

    // Without an in-game screen the root takes the scale as it is.
    Gui::ScreensHost::setFramework(nullptr);
    EXPECT_FALSE(seam.HasHud());
    // The root is still paused from above and is started before it is given a new scale.
    m_pRoot->Resume();
    // 3 is a scale no button offers, so getting it back unchanged shows that the panel's steps had
    // no part in it.
    Gui::Hud::_setTimeScale(*m_pRoot, 3.0f);
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 3.0f);
    Gui::ScreensHost::setFramework(&m_framework);
}

// The Pause key of the running game: on the in-game screen the panel's
// speed step takes it, pausing a running game and running a paused one at
// normal speed; on any other screen the client pauses by itself.
TEST_F(StaticPanelLayoutTest, ThePauseKeyStepsTheSpeedOnTheIngameScreenOnly)
{
    struct CurrentScreen : screenstest::TestFrameworkSide {
        bool isIngameScreenCurrent() const override { return current; }
        bool current = true;
    } framework;
    // The screen is set while the current flag varies, so the last part tests a screen that exists
    // but is not in front.
    framework.screen = m_screen.Get();
    Gui::ScreensHost::setFramework(&framework);

    m_pRoot->SetTimeScale(2.0f);
    // The result tells the caller whether the HUD took the key. Unlike a step down, which would go
    // from 2 to 1, this goes straight to the pause, and the next press returns to 1 and not to the
    // former 2.
    EXPECT_TRUE(Gui::HudSeams::PauseFromHud(*m_pRoot));
    EXPECT_TRUE(m_pRoot->IsPaused()) << "from double speed straight to the pause";
    EXPECT_EQ(Pressed(), "P...");
    EXPECT_TRUE(Gui::HudSeams::PauseFromHud(*m_pRoot));
    EXPECT_FALSE(m_pRoot->IsPaused());
    EXPECT_FLOAT_EQ(m_pRoot->GetTimeScale(), 1.0f);
    EXPECT_EQ(Pressed(), ".1..");

    framework.current = false;
    // The count is taken after the earlier presses, so just the call below is measured. It must
    // return false and neither pause the root nor send a request, leaving the pause to the caller.
    const int requests = m_client.pauseRequests;
    EXPECT_FALSE(Gui::HudSeams::PauseFromHud(*m_pRoot));
    EXPECT_FALSE(m_pRoot->IsPaused());
    EXPECT_EQ(m_client.pauseRequests, requests);
    Gui::ScreensHost::setFramework(&m_framework);
}

} // namespace

namespace {

using screenstest::Hud3pFixture;

// Adds nothing to the fixture; it gives the drawn-pixel checks a suite name of their own.
class StaticPanelPixels : public Hud3pFixture {};

TEST_F(StaticPanelPixels, TheBarShowsItsMapFrameWeaponCellsAndTheLitSpeedButton)
{
    // The click comes before the one frame that is drawn, so the picture already holds the new
    // pressed state.
    m_panel->m_buttons[2]->signalClick.emit();
    Begin();
    m_hud->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const Gui::Rect frame = m_panel->m_pMapBorder->globalRect();
    // Just 0.4 units in from the left at half height, the point falls on the frame's border.
    EXPECT_EQ(At(shown, {frame.left + 0.4f, 0.5f * (frame.top + frame.bottom)}), 0xB09040u) << "the map frame's edge";
    EXPECT_NE(At(shown, {0.5f * (frame.left + frame.right), 0.5f * (frame.top + frame.bottom)}), 0xB09040u)
        << "its middle lets the map through";
    struct Cell {
        uint32_t slot;
        uint32_t rgb;
    };
    const Cell cells[] = {{0, 0xE04040u}, {1, 0x40E040u}, {7, 0xA040E0u}};
    for (const Cell& c : cells)
        EXPECT_EQ(At(shown, Inside(*m_panel->m_weaponSlots[c.slot].icon, {0.5f, 0.3f})), c.rgb) << c.slot;
    // Only the 2x button shows the pressed look across its middle row.
    for (int32_t k = 0; k < 4; ++k) {
        int nLit = 0;
        // Ten points from 0.05 to 0.95 of the width are sampled at half height. Three in the
        // pressed colour are enough for the lit button, while the others may not have a single
        // one.
        for (float f = 0.05f; f < 1.0f; f += 0.1f)
            nLit += At(shown, Inside(*m_panel->m_buttons[size_t(k)], {f, 0.5f})) == 0xD0A020u;
        if (k == 2)
            EXPECT_GE(nLit, 3) << k;
        else
            EXPECT_EQ(nLit, 0) << k;
    }
}

} // namespace
