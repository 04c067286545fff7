// The main menu as the framework builds and shows it, on the game's own
// skin: where its parts stand, what its buttons lead to, the exit box that
// quitting always goes through, the keys that open and confirm it, and the
// picture it makes.
#include "menu/MainMenu2.h"

#include "TitlePagesFixture.h"

#include "GameDataFolder.h"

#include "config/Dictionary.h"
#include "config/InputSystem.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "menu/MenuButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::MainMenu2;
using titlepages::kBottomBand;
using titlepages::kTopBand;

class MainMenu : public titlepages::TitlePages {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TitlePages::SetUp());
        // The menu holder's arrival shows it.
        Fw().showMainMenu();
        m_pMenu = dynamic_cast<MainMenu2*>(Fw().getRoot());
        ASSERT_NE(m_pMenu, nullptr);
        const char* names[] = {"campaign", "multiplayer", "options", "about", "quit"};
        sigc::signal<void()>* signals[] = {&m_pMenu->signalCampaign, &m_pMenu->signalMultiplayer,
                                           &m_pMenu->signalOptions, &m_pMenu->signalAbout, &m_pMenu->signalQuit};
        for (int i = 0; i < MainMenu2::kButtonCount; ++i)
            signals[i]->connect([this, name = std::string(names[i])] { m_emitted.push_back(name); });
    }
    MainMenu2& Menu() const { return *m_pMenu; }

    MainMenu2* m_pMenu = nullptr;
    std::vector<std::string> m_emitted;
};

TEST_F(MainMenu, ItFillsTheScreenWithItsBandsTitleBuildNumberAndFiveButtons)
{
    EXPECT_TRUE(m_link.mainMenuShown);
    const Gui::Rect page = Menu().globalRect();
    EXPECT_FLOAT_EQ(page.width(), 100.0f);
    EXPECT_FLOAT_EQ(page.height(), 100.0f);

    const Gui::Rect top = Menu().topImage()->globalRect(), bottom = Menu().bottomImage()->globalRect();
    EXPECT_FLOAT_EQ(top.left, 0.0f);
    EXPECT_FLOAT_EQ(top.top, 0.0f);
    EXPECT_FLOAT_EQ(top.width(), 100.0f);
    EXPECT_GT(top.height(), 1.0f) << "the height follows the picture";
    EXPECT_FLOAT_EQ(bottom.width(), 100.0f);
    EXPECT_NEAR(bottom.bottom, 100.0f, 1e-4f);
    EXPECT_GT(bottom.height(), 1.0f);
    EXPECT_LT(bottom.height(), top.height());

    // An empty dictionary: the keys themselves.
    const char* texts[] = {"Campaign", "Multiplayer", "Options", "About", "Quit"};
    for (int i = 0; i < MainMenu2::kButtonCount; ++i) {
        Gui::Button& button = *Menu().button(i);
        const Gui::Rect r = button.globalRect();
        EXPECT_GT(r.width(), 0.0f) << texts[i];
        EXPECT_NEAR((r.left + r.right) * 0.5f, 91.75f, 1e-3f) << texts[i];
        EXPECT_NEAR(r.top, 10.0f + 20.0f * float(i), 1e-3f) << texts[i];
        EXPECT_EQ(button.getFamily(), StringA("NewMenu.BigButton"));
        ASSERT_NE(Gui::MenuButton::label(button), nullptr);
        EXPECT_STREQ(Gui::MenuButton::label(button)->getText().c_str(), texts[i]);
    }
    EXPECT_STREQ(Menu().titleLabel()->getText().c_str(), "MAIN MENU");
    const Gui::Rect title = Menu().titleLabel()->globalRect();
    EXPECT_NEAR(title.top, 2.3f, 1e-3f);
    EXPECT_NEAR(title.left + 0.5f * Menu().titleLabel()->optimalWidth(-1.0f), 81.0f, 1e-3f);
    EXPECT_STREQ(Menu().buildLabel()->getText().c_str(), "build 17345");
    const Gui::Rect build = Menu().buildLabel()->globalRect();
    EXPECT_NEAR(build.right, 100.0f, 1e-3f) << "top-right";
    EXPECT_NEAR(build.top, 0.0f, 1e-3f);
    EXPECT_FALSE(Menu().isExitBoxOpen());
    EXPECT_FALSE(Menu().exitBox().box->visibleFlag());
}

// The dictionary's text of the build number is a data file's: only a text
// with exactly one number in it is used.
TEST(MainMenuBuildText, TheTranslationIsUsedOnlyWhenItHoldsOneNumber)
{
    const struct {
        const char* translation; // null: no record
        const char* shown;
    } cases[] = {
        {nullptr, "build 17345"},
        {"Version %d", "Version 17345"},
        {"%d%% built", "17345% built"},
        {"build %s", "build 17345"},
        {"%d and %d", "build 17345"},
        {"build %n", "build 17345"},
        {"build", "build 17345"},
    };
    for (const auto& c : cases) {
        testsupport::GameDataFolder data;
        std::string records = "<record><id>Campaign</id><value>Kampagne</value></record>";
        if (c.translation)
            records += std::string("<record><id>build %d</id><value>") + c.translation + "</value></record>";
        data.Write("LOCALE/en/dictionary.xml", "<?xml version=\"1.0\"?>\n<dictionary>" + records + "</dictionary>");
        Gui::Dictionary::DestroyInstance();
        ASSERT_STREQ(Gui::Dictionary::Instance().Translate("Campaign").c_str(), "Kampagne");
        EXPECT_STREQ(MainMenu2::buildText().c_str(), c.shown) << (c.translation ? c.translation : "none");
    }
    Gui::Dictionary::DestroyInstance();
}

// Each of the first four buttons emits its own signal, which the framework
// takes to its page; the quit button only opens the exit box.
TEST_F(MainMenu, EachButtonEmitsItsSignalAndQuitOnlyOpensTheExitBox)
{
    buttontest::ClickSounds sounds;
    const char* expected[] = {"campaign", "multiplayer", "options", "about"};
    for (int i = 0; i < 4; ++i) {
        Fw().showMainMenu();
        m_emitted.clear();
        sounds.samples.clear();
        Click(*Menu().button(i));
        EXPECT_EQ(m_emitted, std::vector<std::string>{expected[i]});
        EXPECT_EQ(sounds.samples, std::vector<int>{MainMenu2::kClickUp}) << expected[i];
        EXPECT_NE(Fw().getRoot(), &Menu()) << expected[i] << " leaves the main menu";
        EXPECT_FALSE(m_link.mainMenuShown) << expected[i];
    }
    // The options page is shown outside a mission: dialogs take the input.
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetDialogInputDisabled(false);

    Fw().showMainMenu();
    m_emitted.clear();
    sounds.samples.clear();
    Click(*Menu().button(4));
    EXPECT_TRUE(m_emitted.empty()) << "quitting asks first";
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(Menu().isExitBoxOpen());
    EXPECT_TRUE(Menu().exitBox().box->visibleFlag());
    EXPECT_EQ(Fw().modalLayers().size(), 1u);
    EXPECT_EQ(sounds.samples, std::vector<int>{MainMenu2::kClickUp}) << "the box's click alone";
    EXPECT_STREQ(Menu().exitBox().text->getText().c_str(), "Exit?");

    // NO closes the box and its layer; YES quits.
    Click(*Menu().exitBox().no);
    EXPECT_FALSE(Menu().isExitBoxOpen());
    EXPECT_TRUE(Fw().modalLayers().empty());
    EXPECT_EQ(m_quits, 0);
    Click(*Menu().button(4));
    Click(*Menu().exitBox().yes);
    EXPECT_EQ(m_emitted, std::vector<std::string>{"quit"});
    EXPECT_EQ(m_quits, 1) << "the framework's quit request follows";
}

// While the box is open its layer takes every click: the buttons under it
// cannot be reached.
TEST_F(MainMenu, TheOpenExitBoxTakesThePointerFromTheButtonsUnderIt)
{
    Menu().showExitBox();
    for (int i = 0; i < 4; ++i)
        Click(*Menu().button(i));
    EXPECT_TRUE(m_emitted.empty());
    EXPECT_EQ(Fw().getRoot(), &Menu());
    Menu().hideExitBox();
    Click(*Menu().button(3));
    EXPECT_EQ(m_emitted, std::vector<std::string>{"about"});
}

TEST_F(MainMenu, EscapeTogglesTheExitBoxAndEnterQuitsOnlyWhileItIsOpen)
{
    constexpr int kEnter = 13, kEscape = 27;
    const struct {
        const char* name;
        std::vector<int> keys;
        bool open;
        int quits;
    } cases[] = {
        {"Escape opens", {kEscape}, true, 0},
        {"a second Escape closes", {kEscape, kEscape}, false, 0},
        {"Enter with the box closed", {kEnter}, false, 0},
        {"Escape, then Enter quits", {kEscape, kEnter}, true, 1},
        {"open, closed, Enter", {kEscape, kEscape, kEnter}, false, 0},
        {"other characters", {'q', ' ', 'y', 10}, false, 0},
        {"three times", {kEscape, kEscape, kEscape}, true, 0},
    };
    for (const auto& c : cases) {
        Fw().showMainMenu();
        m_quits = 0;
        for (int key : c.keys)
            Type(key);
        EXPECT_EQ(Menu().isExitBoxOpen(), c.open) << c.name;
        EXPECT_EQ(Fw().modalLayers().size(), c.open ? 1u : 0u) << c.name;
        EXPECT_EQ(m_quits, c.quits) << c.name;
    }
}

TEST_F(MainMenu, KeysTypedWhileAnotherPageIsCurrentAreNotTheMenus)
{
    RefPtr<Gui::Widget> other = Gui::Widget::create();
    for (Gui::Widget* pPage : {other.Get(), static_cast<Gui::Widget*>(nullptr)}) {
        Fw().showScreen(pPage);
        Type(27);
        EXPECT_FALSE(Menu().isExitBoxOpen());
        EXPECT_TRUE(Fw().modalLayers().empty());
    }
    // Nor does Enter quit through a box left open when the page changed.
    Fw().showMainMenu();
    Type(27);
    ASSERT_TRUE(Menu().isExitBoxOpen());
    Fw().showScreen(other.Get());
    Type(13);
    EXPECT_EQ(m_quits, 0);
}

TEST_F(MainMenu, ThePictureShowsTheBandsAndTheButtonsOverTheScene)
{
    dxut::BmpImage shown = Frame();
    EXPECT_EQ(At(shown, {5.0f, 5.0f}), kTopBand);
    EXPECT_EQ(At(shown, {5.0f, 99.0f}), kBottomBand);
    EXPECT_EQ(At(shown, {40.0f, 50.0f}), 0x000000u) << "the scene shows in the middle";
    for (int i = 0; i < MainMenu2::kButtonCount; ++i)
        EXPECT_GT(CountIn(shown, *Menu().button(i), titlepages::kBigButton), 0) << i;

    // The open box darkens the page and shows its own buttons.
    Menu().showExitBox();
    shown = Frame();
    EXPECT_NE(At(shown, {5.0f, 5.0f}), kTopBand) << "darkened";
    EXPECT_GT(CountIn(shown, *Menu().exitBox().yes, titlepages::kBigButton), 0);
}

} // namespace
