// The options screen's frame and its VIDEO/AUDIO page as the main menu opens
// them, on the game's own skin, with a profile and launcher settings in a
// temporary user folder and a fake display and adapter: what ACCEPT stores
// and when it asks for a restart, what BACK puts back, the shared message
// box's handlers, Escape, and the page's widgets.
#include "OptionsPagesFixture.h"

#include "menu/MainMenu2.h"

#include "config/DisplayModeLists.h"
#include "config/GameOptions.h"
#include "config/InputSystem.h"
#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/Label.h"
#include "gui/SliderBar.h"
#include "sound/SoundEngine.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace optionspages;
using Gui::COptionsMenu;

// The display enumerates 1024 x 768 twice (two refresh rates) and a mode
// too small to offer.
std::vector<ScreenMode> FakeDisplay()
{
    // A mode's position in this list is the index that the settings store: 1024 x 768 is mode 0
    // with its duplicate at 3, 800 x 600 is 2 and 1280 x 1024 is 4. Reordering the list changes
    // the indexes the resolution test expects.
    return {{1024, 768}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
}

// Launcher settings exist in three places that the tests tell apart: the screen's startupCopy(),
// which the widgets write, Live(), which ACCEPT writes, and the file, read back through a fresh
// StartupSettings. The profile's own options, such as the volumes, are read through Stored().
class OptionsMenuTest : public OptionsPages {
protected:
    void SetUp() override
    {
        // The lists are static and shared by the whole process, so what an earlier test left is
        // dropped first. The fake modes and adapter go in before the base class sets up, since the
        // screen takes its boxes from them when it is built.
        DisplayModeLists::Reset();
        DisplayModeLists::SetModeSource(&FakeDisplay);
        DisplayModeLists::SetDirect3D10Available(true);
        ASSERT_NO_FATAL_FAILURE(OptionsPages::SetUp());
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the base goes first while the fake lists still stand, and the
        // reset then keeps them from reaching tests outside this fixture.
        OptionsPages::TearDown();
        DisplayModeLists::Reset();
    }
    StartupSettings& Live() const { return *m_options.startup; }
    // Writable, as is Live(), so that a test can put values in place before the screen reads them.
    static CGameOptions& Stored() { return CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions; }
    // Picks an entry of a drop box as its list's selection does.
    static void Pick(Gui::DropBox& box, uint32_t entry)
    {
        box.selEntry(entry);
        // Catches a selection that did not take. Though fatal, a failure ends Pick() alone and the
        // test carries on.
        ASSERT_EQ(box.getCurentEntryIdx(), int32_t(entry));
    }
    // Compares with the very object the fixture points to, while the main menu is recognised by
    // its type, as no pointer to it is kept.
    bool ShowsScreen() { return Fw().getRoot() == &Menu(); }
    static bool ShowsMainMenu() { return dynamic_cast<Gui::MainMenu2*>(Fw().getRoot()) != nullptr; }

    // Tells whether the open screen keeps input from the dialogs. Leaving by ACCEPT or by Escape
    // has to lift that again.
    InputSystem m_input;
};

TEST_F(OptionsMenuTest, TheMainMenuOpensTheFrameWithItsTabsAndButtons)
{
    Fw().showMainMenu();
    auto* pMain = dynamic_cast<Gui::MainMenu2*>(Fw().getRoot());
    ASSERT_NE(pMain, nullptr);
    Click(*pMain->button(2));
    // The screen is reached through the main menu's button and not through Open(), so the
    // fixture's pointer has to be set here before Menu() can be used.
    m_pMenu = dynamic_cast<COptionsMenu*>(Fw().getRoot());
    ASSERT_NE(m_pMenu, nullptr) << "OPTIONS opens the options screen";
    EXPECT_TRUE(m_input.IsDialogInputDisabled()) << "the screen keeps the dialogs' keys away";
    EXPECT_EQ(std::string(Menu().titleLabel()->getText().c_str()), "OPTIONS");
    ASSERT_EQ(Menu().tabs()->getTabCount(), 3u);
    const char* titles[] = {"GAME OPTIONS", "VIDEO/AUDIO", "CONTROL"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(Menu().tabs()->getTabLabel(i).c_str()), titles[i]);
    const Gui::Rect back = Menu().backButton()->globalRect(), accept = Menu().acceptButton()->globalRect(),
                    reset = Menu().defaultButton()->globalRect();
    // Positions run from 0 to 100 across the screen: BACK ends 18 from the left edge, ACCEPT
    // begins 18 from the right one, at 82, and DEFAULT is centred on 50.
    EXPECT_FLOAT_EQ(back.right, 18.0f);
    EXPECT_FLOAT_EQ(accept.left, 82.0f);
    EXPECT_NEAR(0.5f * (reset.left + reset.right), 50.0f, 1e-4f);
    for (const Gui::Rect& r : {back, accept, reset})
        EXPECT_FLOAT_EQ(r.top, 91.75f);

    const dxut::BmpImage shown = Frame();
    EXPECT_EQ(At(shown, {50.0f, 1.0f}), titlepages::kTopBand);
    EXPECT_EQ(At(shown, {50.0f, 99.0f}), titlepages::kBottomBand);
    // The tabs show under the band, each as tall as its label: the shown
    // one wears its down picture down to its foot, and a click low on
    // another chooses that one.
    constexpr uint32_t kTabDown = 0xE69628u;
    const Gui::Rect first = Menu().tabs()->getTabButton(0)->globalRect();
    EXPECT_GT(first.height(), 1.5f);
    // The same colour half a unit below the top and half a unit above the foot shows that the
    // picture fills the tab's height.
    EXPECT_EQ(At(shown, {first.left + 1.5f, first.top + 0.5f}), kTabDown);
    EXPECT_EQ(At(shown, {first.left + 1.5f, first.bottom - 0.5f}), kTabDown);
    const Gui::Rect control = Menu().tabs()->getTabButton(COptionsMenu::kControlTab)->globalRect();
    // Only 0.3 above the lower edge, so a tab whose clickable part were shorter than its label
    // would fail here.
    ClickAt({0.5f * (control.left + control.right), control.bottom - 0.3f});
    EXPECT_EQ(Menu().currentTab(), COptionsMenu::kControlTab);
}

TEST_F(OptionsMenuTest, AcceptAsksForARestartOnlyForLauncherFieldsOtherThanBrightness)
{
    struct Case {
        const char* name;
        std::function<void(COptionsMenu&)> change;
        bool bRestart;
    };
    // Each change has to differ from the state its case starts with, or there would be nothing to
    // restart for. Entry 2 of the resolution box is 1280 x 1024, which is mode 4.
    const Case cases[] = {
        {"brightness alone", [](COptionsMenu& menu) { menu.brightnessSlider()->setValue(0.8f); }, false},
        {"the renderer", [](COptionsMenu& menu) { Pick(*menu.videoBox(COptionsMenu::kRendererBox), 1); }, true},
        {"shadows", [](COptionsMenu& menu) { Pick(*menu.videoBox(COptionsMenu::kShadowsBox), 0); }, true},
        {"vertical sync", [](COptionsMenu& menu) { Click(*menu.vsyncBox()->getToggleButton()); }, true},
        {"the resolution", [](COptionsMenu& menu) { Pick(*menu.resolutionBox(), 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turned on so that choosing entry 0, shadows off, is a real change.
        Live().shadowsEnabled = true;
        // Serves twice: the saved file is compared with it, and it is put back at the end of the
        // pass so that one case's change does not carry over into the next.
        const StartupSettings before = Live();
        COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
        c.change(menu);
        Click(*menu.acceptButton());
        // The notice interrupts the accept: the screen remains until OK is clicked, and that click
        // leads to the main menu. Without a notice the ACCEPT click itself leaves.
        EXPECT_EQ(MessageShown(), c.bRestart);
        if (c.bRestart) {
            EXPECT_EQ(MessageText(), COptionsMenu::kRestartText);
            EXPECT_TRUE(ShowsScreen()) << "the screen stays until the notice is closed";
            ClickMessage(COptionsMenu::kOk);
            EXPECT_FALSE(MessageShown());
        } else {
            // The slider's 0.8 less its middle of 0.5 gives a gamma of 0.3.
            EXPECT_NEAR(Live().gamma, 0.3f, 1e-6f);
        }
        EXPECT_TRUE(ShowsMainMenu()) << "a whole-screen accept leaves for the main menu";
        EXPECT_FALSE(m_input.IsDialogInputDisabled());
        // A fresh object reads the file, so the checks below prove the save and not just the
        // values in memory.
        const StartupSettings saved(Link::Folder());
        // Gamma is left out because it may change without a restart; it is compared with Live() on
        // its own.
        const bool bSame = saved.use_dx10 == before.use_dx10 && saved.shadowsEnabled == before.shadowsEnabled &&
                           saved.vsyncEnabled == before.vsyncEnabled &&
                           saved.resolutionModeIndex == before.resolutionModeIndex;
        EXPECT_EQ(bSame, !c.bRestart) << "the launcher file holds the change";
        EXPECT_NEAR(saved.gamma, Live().gamma, 1e-6f);
        Live() = before;
    }
}

TEST_F(OptionsMenuTest, TheResolutionBoxListsEachSizeOnceAndStoresTheModeIndex)
{
    COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
    Gui::DropBox& box = *menu.resolutionBox();
    ASSERT_EQ(box.getEntriesCount(), 3u) << "640 x 480 is dropped, 1024 x 768 listed once";
    // Sorted: 800 x 600 (mode 2), 1024 x 768 (mode 0), 1280 x 1024 (mode 4).
    const uint32_t modeIndexes[] = {2, 0, 4};
    // Entry 1 must give mode 0, the first of the two 1024 x 768 modes, and not 3. Storing the
    // entry number itself would already fail at entry 0, which is mode 2.
    for (uint32_t entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        Pick(box, entry);
        EXPECT_EQ(menu.startupCopy()->resolutionModeIndex, modeIndexes[entry]);
    }
    Live().resolutionModeIndex = 4;
    // Loading runs the mapping the other way: mode 4 has to be found at entry 2.
    menu.loadSettings(false);
    EXPECT_EQ(box.getCurentEntryIdx(), 2) << "the entry of the stored mode is selected";
    // The display has modes 0 to 4, so 7 matches no entry. The box must then move to the first one
    // and not stay on entry 2 from the load before.
    Live().resolutionModeIndex = 7;
    menu.loadSettings(false);
    EXPECT_EQ(box.getCurentEntryIdx(), 0) << "an unknown mode shows the first entry";
}

TEST_F(OptionsMenuTest, VideoBoxesShowAndWriteTheirStoredFields)
{
    // Set before Open(), which loads the boxes from these fields.
    Live().image_quality = 2;
    Live().water_quality = 1;
    Live().texture_detail = 0;
    Live().texture_filtering = 2;
    Live().shadowsEnabled = false;
    COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
    const struct {
        uint32_t box;
        int32_t shown;
        uint32_t picked;
        std::function<uint32_t(const StartupSettings&)> field;
    } boxes[] = {
        {COptionsMenu::kRendererBox, 0, 1, [](const StartupSettings& s) { return uint32_t(s.use_dx10); }},
        {COptionsMenu::kQualityBox, 2, 0, [](const StartupSettings& s) { return s.image_quality; }},
        {COptionsMenu::kFilteringBox, 2, 1, [](const StartupSettings& s) { return s.texture_filtering; }},
        {COptionsMenu::kTexturesBox, 0, 2, [](const StartupSettings& s) { return s.texture_detail; }},
        {COptionsMenu::kShadowsBox, 0, 1, [](const StartupSettings& s) { return uint32_t(s.shadowsEnabled); }},
        {COptionsMenu::kWaterBox, 1, 2, [](const StartupSettings& s) { return s.water_quality; }},
    };
    // Each picked entry differs from the one shown, so after the pick the working copy and Live()
    // must disagree. For the textures 0 is shown and 2 picked: the copy reads 2 while Live() still
    // reads 0.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        Gui::DropBox& box = *menu.videoBox(b.box);
        EXPECT_EQ(box.getCurentEntryIdx(), b.shown);
        Pick(box, b.picked);
        EXPECT_EQ(b.field(*menu.startupCopy()), b.picked);
        EXPECT_EQ(b.field(Live()), uint32_t(b.shown)) << "only ACCEPT stores";
    }
    // SMOOTHING stores the antialiasing mode of its entry, not the entry.
    Gui::DropBox& smoothing = *menu.videoBox(COptionsMenu::kSmoothingBox);
    const auto& modes = DisplayModeLists::AntialiasingModeList();
    ASSERT_EQ(smoothing.getEntriesCount(), modes.size());
    // Needed before size() - 1, which would wrap round for an empty list, and before back().
    ASSERT_FALSE(modes.empty());
    Pick(smoothing, uint32_t(modes.size() - 1));
    EXPECT_EQ(menu.startupCopy()->antialiasing, modes.back().first);
}

TEST_F(OptionsMenuTest, BackPutsThePreviewedVolumesAndBrightnessBack)
{
    // The volume sliders act on this engine as they move, so it has to exist before they are used.
    SoundEngine engine;
    Stored().fMusicVolume = 0.6f;
    COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
    Gui::SliderBar& music = *menu.volumeSlider(COptionsMenu::kMusicVolume);
    music.setValue(0.2f);
    EXPECT_NEAR(engine.GetMusicVolume(), 0.2f, 1e-6f) << "the slider is heard at once";
    menu.brightnessSlider()->setValue(0.9f);
    // Position 0.9 is a gamma of 0.4. It goes to the working copy, and Live() is still 0 after
    // BACK.
    EXPECT_NEAR(menu.startupCopy()->gamma, 0.4f, 1e-6f);

    Click(*menu.backButton());
    // BACK has to undo both the volume already being heard and the slider positions. Brightness
    // returns to 0.5, the position for a gamma of 0.
    EXPECT_NEAR(engine.GetMusicVolume(), 0.6f, 1e-6f) << "BACK restores the stored volume";
    EXPECT_NEAR(music.getValue(), 0.6f, 1e-6f);
    EXPECT_NEAR(menu.brightnessSlider()->getValue(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(Stored().fMusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(Live().gamma, 0.0f);
    EXPECT_TRUE(ShowsMainMenu());

    // Accepted, the volume is the profile's.
    Open(COptionsMenu::kVideoAudioTab);
    // The slider reference from the first opening still holds, as the same screen is shown again.
    music.setValue(0.3f);
    Click(*menu.acceptButton());
    EXPECT_NEAR(Stored().fMusicVolume, 0.3f, 1e-6f);
    EXPECT_NEAR(engine.GetMusicVolume(), 0.3f, 1e-6f);
}

TEST_F(OptionsMenuTest, EachShowingOfTheBoxRunsOnlyItsOwnHandlers)
{
    COptionsMenu& menu = Open(COptionsMenu::kControlTab);
    int declined = 0, accepted = 0;
    // Buttons are asked for first, each with its handler, and showMessageBox() then shows the box
    // with them. Closing the box is up to the handler. This YES just counts its runs, and the
    // count has to stay at 0.
    menu.showMessageButton(COptionsMenu::kYes, [&] { ++declined; });
    menu.showMessageButton(COptionsMenu::kNo, [&] { menu.hideMessageBox(); });
    menu.showMessageBox("first");
    ClickMessage(COptionsMenu::kNo);
    EXPECT_FALSE(MessageShown());
    EXPECT_TRUE(Fw().modalLayers().empty()) << "the box's layers go with it";

    // The second showing gives YES a new handler. Were the first one still attached, the click
    // below would raise declined as well.
    menu.showMessageButton(COptionsMenu::kYes, [&] {
        ++accepted;
        menu.hideMessageBox();
    });
    menu.showMessageBox("second");
    EXPECT_FALSE(menu.messageButton(COptionsMenu::kNo)->visibleFlag()) << "only the buttons asked for show";
    EXPECT_FALSE(menu.messageButton(COptionsMenu::kOk)->visibleFlag());
    ClickMessage(COptionsMenu::kYes);
    EXPECT_EQ(declined, 0) << "the declined question's YES never runs";
    EXPECT_EQ(accepted, 1);

    // DEFAULT twice, declined and then confirmed, resets once.
    Click(*menu.defaultButton());
    EXPECT_EQ(MessageText(), COptionsMenu::kResetText);
    ClickMessage(COptionsMenu::kNo);
    EXPECT_EQ(m_options.reloads, 0);
    Click(*menu.defaultButton());
    ClickMessage(COptionsMenu::kYes);
    // Handlers piled up on YES by the two questions would make this 2.
    EXPECT_EQ(m_options.reloads, 1) << "the default bindings are taken once";
    EXPECT_TRUE(ShowsScreen()) << "a reset accepts its tab only and stays";
}

TEST_F(OptionsMenuTest, DefaultResetsOnlyTheCurrentTab)
{
    // Values away from the defaults on two tabs, so that resetting one tab shows by what stays on
    // the other. They are set once, before the loop, so the mission case has to run first: the
    // main menu case replaces 635 and 2 with 11 and 1.
    Stored().fCameraSpeed = 0.3f;
    Stored().dwComplexity = 635;
    Stored().dwAiComplexity = 2;
    Stored().fMusicVolume = 0.1f;
    Live().use_dx10 = false;
    Live().shadowsEnabled = false;
    struct Case {
        const char* name;
        bool bInGame;
        uint32_t complexity, aiComplexity;
    };
    // A running mission keeps its difficulty.
    for (const Case& c : {Case{"in a mission", true, 635, 2}, Case{"from the main menu", false, 11, 1}}) {
        SCOPED_TRACE(c.name);
        COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab, c.bInGame);
        // Called directly, past the question that the DEFAULT button asks.
        menu.resetDefaults();
        EXPECT_EQ(Stored().dwComplexity, c.complexity);
        EXPECT_EQ(Stored().dwAiComplexity, c.aiComplexity);
        // The camera speed goes back to 0 in a mission too; the difficulty pair is what the
        // mission holds on to.
        EXPECT_FLOAT_EQ(Stored().fCameraSpeed, 0.0f);
        EXPECT_FLOAT_EQ(Stored().fMusicVolume, 0.1f) << "the other tabs are untouched";
        EXPECT_FALSE(Live().shadowsEnabled);
        EXPECT_TRUE(ShowsScreen());
    }

    COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
    menu.resetDefaults();
    EXPECT_TRUE(Live().shadowsEnabled);
    EXPECT_FLOAT_EQ(Stored().fMusicVolume, 0.6f);
    EXPECT_EQ(MessageText(), COptionsMenu::kRestartText) << "shadows need a restart";
    // The same notice ends differently here: after ACCEPT its OK leaves for the main menu, after a
    // reset the screen remains.
    ClickMessage(COptionsMenu::kOk);
    EXPECT_TRUE(ShowsScreen()) << "the notice of a tab's reset only closes the box";
    EXPECT_TRUE(StartupSettings(Link::Folder()).shadowsEnabled) << "the launcher file is written";

    // Again with nothing to restart for: the file is saved all the same.
    Live().gamma = 0.2f;
    // Saving 0.2 first gives the last check its meaning: the file has to go from 0.2 to 0 through
    // the reset, although a change of gamma alone raises no notice.
    ASSERT_TRUE(Live().Save());
    menu.resetDefaults();
    EXPECT_FALSE(MessageShown());
    EXPECT_TRUE(ShowsScreen());
    EXPECT_FLOAT_EQ(StartupSettings(Link::Folder()).gamma, 0.0f);
}

TEST_F(OptionsMenuTest, EscapeIsBackOnlyWhileTheScreenIsCurrent)
{
    COptionsMenu& menu = Open(COptionsMenu::kVideoAudioTab);
    // Makes the main menu current without BACK, then hands the key straight to the options screen,
    // which is no longer shown and must not change what is.
    Fw().showMainMenu();
    menu.onKey(COptionsMenu::kEscapeKey);
    EXPECT_TRUE(ShowsMainMenu());
    Open(COptionsMenu::kVideoAudioTab);
    // An ordinary key must not close the screen, so the Escape that follows is what does.
    Type('a');
    EXPECT_TRUE(ShowsScreen());
    Type(COptionsMenu::kEscapeKey);
    EXPECT_TRUE(ShowsMainMenu()) << "Escape leaves as BACK does";
    EXPECT_FALSE(m_input.IsDialogInputDisabled());

    // With the box open the box goes too, and its question with it.
    Open(COptionsMenu::kVideoAudioTab);
    Click(*menu.defaultButton());
    ASSERT_TRUE(MessageShown());
    Type(COptionsMenu::kEscapeKey);
    EXPECT_FALSE(ShowsScreen());
    EXPECT_FALSE(MessageShown());
    // A hidden YES and no modal layers mean that nothing of the unanswered question is left for
    // the next opening.
    EXPECT_FALSE(menu.messageButton(COptionsMenu::kYes)->visibleFlag());
    EXPECT_TRUE(Fw().modalLayers().empty());
}

TEST_F(OptionsMenuTest, TheVideoGridLeavesOutTheRendererWithoutDirect3D10)
{
    struct Case {
        bool bDx10;
        float qualityY, waterY, vsyncY;
    };
    // One grid row is 6.5 high. Without the renderer box the others checked here move up a row:
    // quality from 27.5 to 21, water from 34 to 27.5 and vertical sync from 40.5 to 34.
    for (const Case& c : {Case{true, 27.5f, 34.0f, 40.5f}, Case{false, 21.0f, 27.5f, 34.0f}}) {
        SCOPED_TRACE(c.bDx10);
        DisplayModeLists::SetDirect3D10Available(c.bDx10);
        // The grid is laid out while the screen is built, so each case creates its own screen
        // after setting the adapter. Positions are taken relative to the page, which keeps the
        // frame's own layout out of the numbers.
        RefPtr<COptionsMenu> menu = COptionsMenu::create();
        Gui::GenericContainer& page = *menu->tabs()->getTabBody(COptionsMenu::kVideoAudioTab);
        EXPECT_EQ(menu->videoBox(COptionsMenu::kRendererBox) != nullptr, c.bDx10);
        const float top = page.globalRect().top;
        // The drop boxes stand 0.1 above their row's position, the check box 0.4 below it.
        EXPECT_NEAR(menu->videoBox(COptionsMenu::kQualityBox)->globalRect().top - top, c.qualityY - 0.1f, 1e-4f);
        EXPECT_NEAR(menu->vsyncBox()->globalRect().top - top, c.vsyncY + 0.4f, 1e-4f);
        // Water quality, the last box, stands in the second column.
        const Gui::Rect water = menu->videoBox(COptionsMenu::kWaterBox)->globalRect();
        EXPECT_NEAR(water.left - page.globalRect().left, 76.0f, 1e-4f);
        EXPECT_NEAR(water.top - top, c.waterY - 0.1f, 1e-4f);
    }
}

TEST_F(OptionsMenuTest, WindowedModeCoversTheBrightnessSlider)
{
    for (const bool bWindowed : {false, true}) {
        SCOPED_TRACE(bWindowed);
        Live().m_bWindowed = bWindowed;
        // The cover is made or left out on creation, so the mode is set first and each case builds
        // a new screen. Outside windowed mode there is no cover object at all, hence the
        // comparison with null.
        RefPtr<COptionsMenu> menu = COptionsMenu::create();
        EXPECT_EQ(menu->brightnessCover() != nullptr, bWindowed);
        if (bWindowed) {
            // All four edges have to match: a smaller cover would leave part of the slider in
            // reach of the mouse, a larger one would lie over its surroundings.
            const Gui::Rect cover = menu->brightnessCover()->globalRect(), slider = menu->brightnessSlider()->globalRect();
            EXPECT_FLOAT_EQ(cover.left, slider.left);
            EXPECT_FLOAT_EQ(cover.top, slider.top);
            EXPECT_FLOAT_EQ(cover.right, slider.right);
            EXPECT_FLOAT_EQ(cover.bottom, slider.bottom);
        }
    }
}

// Every slider of the three pages, as the player sees it on its page, is a
// groove as long as the pages' drop boxes with a knob a small part of it:
// the knob has the groove to travel along and the groove shows beside it.
TEST_F(OptionsMenuTest, EverySliderIsAGrooveItsKnobTravelsAlong)
{
    struct Case {
        int32_t tab;
        const char* name;
        std::function<Gui::SliderBar*(const COptionsMenu&)> slider;
    };
    // The sliders are fetched through functions because the screen to ask is known only after
    // Open() inside the loop.
    const Case cases[] = {
        {COptionsMenu::kGameOptionsTab, "camera speed", [](const COptionsMenu& m) { return m.gameSlider(0); }},
        {COptionsMenu::kGameOptionsTab, "tip delay", [](const COptionsMenu& m) { return m.gameSlider(1); }},
        {COptionsMenu::kVideoAudioTab, "brightness", [](const COptionsMenu& m) { return m.brightnessSlider(); }},
        {COptionsMenu::kVideoAudioTab, "music volume", [](const COptionsMenu& m) { return m.volumeSlider(2); }},
        {COptionsMenu::kControlTab, "mouse sensitivity", [](const COptionsMenu& m) { return m.sensitivitySlider(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionsMenu& menu = Open(c.tab);
        Gui::SliderBar* pSlider = c.slider(menu);
        ASSERT_NE(pSlider, nullptr);
        // The slider's own rectangle is the groove. It is taken once, while the knob's is read
        // afresh after each setValue(), which moves it.
        const Gui::Rect groove = pSlider->globalRect();
        const Gui::Rect knob = pSlider->knob()->globalRect();
        EXPECT_GT(groove.width(), 16.0f);
        // For a groove 20 wide the knob would have to be narrower than 2.
        EXPECT_GT(groove.width(), 10.0f * knob.width());
        EXPECT_NEAR(knob.height(), groove.height(), 0.2f) << "the knob stands over the groove";
        // Taking the ends from the slider itself lets one check serve sliders of different ranges.
        // The knob's outer edge, not its centre, has to meet the groove's end, so that it does not
        // stick out.
        pSlider->setValue(pSlider->getRangeMax());
        EXPECT_NEAR(pSlider->knob()->globalRect().right, groove.right, 0.05f) << "at the groove's end";
        pSlider->setValue(pSlider->getRangeMin());
        EXPECT_NEAR(pSlider->knob()->globalRect().left, groove.left, 0.05f) << "at the groove's start";
    }
}

} // namespace
