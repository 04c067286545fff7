// The in-game screen's children and layers, its big pause and game-speed
// text, and its hint messages counted down in real time.
#include "ScreenFixture.h"

#include "gui/Label.h"
#include "gui/PBar2.h"
#include "screens/Hud.h"
#include "screens/ReelScreen.h"

#include <gtest/gtest.h>

namespace {

using screenstest::ScreenFixture;

// Calls the in-game screen directly from C++ and checks where its texts, bars and hints end up.
// Time passes only through Run and Frame, so a change that the screen makes during its frame
// logic, such as moving the big text or dropping a hint that ran out, becomes visible after such a
// call and not before. Positions are in units of a hundredth of the screen, with the origin in the
// top left corner.
class IngameScreenTest : public ScreenFixture {
protected:
    // Returns -100 for a widget that is not a child of the screen. The layers expected here lie
    // between 0.1 and 4, so a missing widget cannot pass for a placed one.
    float LayerOf(const Gui::Widget& widget) const
    {
        const Gui::GenericContainer::Cell* pCell = m_screen->findCell(&widget);
        return pCell ? pCell->depth : -100.0f;
    }
    // Takes the middle of the rectangle, not position(), because position() is the point the pivot
    // refers to and changes its meaning with the pivot.
    static float2 Centre(const Gui::Widget& widget)
    {
        return widget.windowRect().center();
    }
};

TEST_F(IngameScreenTest, InitPlacesEachChildOnItsLayerAndHidesIt)
{
    const struct {
        const char* name;
        const Gui::Widget& widget;
        float layer;
    } rows[] = {
        {"big text", m_screen->getBigText(), 0.1f},
        {"hint line", m_screen->getHintLabel(), 0.2f},
        {"respawn bar", m_screen->getRespawnBar(), 4.0f},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(LayerOf(row.widget), row.layer) << row.name;
        EXPECT_FALSE(row.widget.visibleFlag()) << row.name;
        EXPECT_FALSE(row.widget.isPickable()) << row.name;
    }
    // The other widgets are attached and hidden from the start, while the reel is not attached at
    // all until it runs.
    EXPECT_EQ(m_screen->getReelScreen().parentContainer(), nullptr) << "the reel joins only with a reel";
    // The bar is 80 wide and 3.2 high around (50, 73), so it reaches from 10 to 90 across and from
    // 71.4 to 74.6 down.
    const Gui::Rect bar = m_screen->getRespawnBar().windowRect();
    EXPECT_FLOAT_EQ(bar.center().x, 50.0f);
    EXPECT_FLOAT_EQ(bar.center().y, 73.0f);
    EXPECT_NEAR(bar.width(), 80.0f, 1e-4f);
    EXPECT_NEAR(bar.height(), 3.2f, 1e-4f);
    EXPECT_FLOAT_EQ(m_screen->getRespawnBar().getScaler(), 0.0f);
    // The big text draws with a private copy of the skin's style, whose
    // scale it may change without touching anybody else's text.
    EXPECT_EQ(m_screen->getBigText().paragraphStyle(), &m_screen->getBigTextStyle());
    // The label has no style name because it draws with the style object itself.
    EXPECT_TRUE(m_screen->getBigText().getStyle().IsEmpty());
    EXPECT_EQ(m_screen->getBinocular().savedMode, 4);
    EXPECT_STREQ(m_screen->getBinocular().info->getText().c_str(), "o_O");
}

TEST_F(IngameScreenTest, SpeedTextsByState)
{
    // The state is not the speed factor: state 2 shows x2 but state 3 shows x4. State 1 is normal
    // speed and shows nothing, and the hint line belongs to the pause alone.
    const struct {
        int32_t state;
        bool bigShown;
        const char* text;
        uint32_t color;
        bool hintShown;
    } rows[] = {
        {0, true, "Pause", 0xFFFFFFFF, true},
        {1, false, nullptr, 0, false},
        {2, true, "Game speed x2", 0xFFF3D87A, false},
        {3, true, "Game speed x4", 0xFFF3D87A, false},
    };
    // The rows run in order on one screen, so state 1 has to hide what the pause showed, and state
    // 2 has to show the text again in its own colour.
    for (const auto& row : rows) {
        m_screen->showSpeedText(row.state);
        const Gui::Label& big = m_screen->getBigText();
        EXPECT_EQ(big.visibleFlag(), row.bigShown) << row.state;
        EXPECT_EQ(m_screen->getHintLabel().visibleFlag(), row.hintShown) << row.state;
        if (!row.bigShown)
            continue;
        EXPECT_STREQ(big.getText().c_str(), row.text) << row.state;
        EXPECT_EQ(big.getColor(), row.color) << row.state;
        EXPECT_EQ(big.getPivot(), Gui::_PIVOT::Center) << row.state;
        EXPECT_FLOAT_EQ(Centre(big).x, 50.0f) << row.state;
        EXPECT_FLOAT_EQ(Centre(big).y, 50.0f) << row.state;
        // Full size, as opposed to the 0.75 the text shrinks to in the corner.
        EXPECT_FLOAT_EQ(m_screen->getBigTextStyle().scale, 1.0f) << row.state;
    }
}

TEST_F(IngameScreenTest, ThePauseHintStandsUnderThePauseText)
{
    m_screen->showSpeedText(0);
    const Gui::Rect big = m_screen->getBigText().windowRect();
    const Gui::Label& hint = m_screen->getHintLabel();
    EXPECT_EQ(hint.getPivot(), Gui::_PIVOT::TopCenter);
    EXPECT_FLOAT_EQ(hint.position().x, big.center().x);
    // The text's lower edge is half its height below its centre, so 1.5 heights leaves a gap of
    // one full text height above the hint.
    EXPECT_FLOAT_EQ(hint.position().y, big.center().y + 1.5f * big.height());
    EXPECT_STREQ(hint.getText().c_str(), "Press \"Pause\" to continue");
}

// A game-speed text shrinks into the top right corner after a second and a
// half of real time, also while the game stands still.
TEST_F(IngameScreenTest, AGameSpeedTextMovesToTheCornerAfterOneAndAHalfRealSeconds)
{
    // The second pass starts with the text still in the corner from the first. Finding it centred
    // after 1.4 seconds shows that a new call restarts both the place and the countdown.
    for (bool paused : {false, true}) {
        if (paused)
            m_pRoot->Pause();
        m_screen->showSpeedText(2);
        // 1.4 and then 1.6 seconds in total enclose the limit of 1.5 without landing on it, where
        // rounding of the steps could decide.
        Run(1.4f, 0.1f, 0.0f);
        EXPECT_EQ(m_screen->getBigText().getPivot(), Gui::_PIVOT::Center) << paused;
        Run(0.2f, 0.1f, 0.0f);
        const Gui::Label& big = m_screen->getBigText();
        EXPECT_EQ(big.getPivot(), Gui::_PIVOT::TopRight) << paused;
        // With the top right pivot, (100, 0) puts the text's own corner exactly on the screen's.
        EXPECT_FLOAT_EQ(big.position().x, 100.0f) << paused;
        EXPECT_FLOAT_EQ(big.position().y, 0.0f) << paused;
        EXPECT_FLOAT_EQ(m_screen->getBigTextStyle().scale, 0.75f) << paused;
        EXPECT_FLOAT_EQ(LayerOf(big), 0.1f) << paused;
        EXPECT_TRUE(big.visibleFlag()) << paused;
    }
}

TEST_F(IngameScreenTest, TheBigTextLeavesForTheBinocularViewAndComesBack)
{
    m_screen->showSpeedText(0);
    m_screen->getContext()->changeHud(Gui::Hud::kBinocular);
    // Changing the mode does not move the text by itself. The screen reacts to it in its next
    // frame.
    Frame(0.1f, 0.1f);
    // The text is taken out of the screen, not just hidden, so coming back has to restore its
    // layer and its place too.
    EXPECT_EQ(m_screen->getBigText().parentContainer(), nullptr);
    m_screen->getContext()->changeHud(Gui::Hud::kThirdPerson);
    Frame(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(LayerOf(m_screen->getBigText()), 0.1f);
    EXPECT_EQ(m_screen->getBigText().getPivot(), Gui::_PIVOT::Center);
}

// The translation of the speed text is a printf format; one whose
// conversions differ from the key's would read arguments never passed.
TEST(SpeedTextFormat, ATranslationWithOtherConversionsFallsBackToTheKey)
{
    // "%%" is no conversion, so the third row is accepted. A missing, additional or different
    // conversion gives the key's text, and so does "%5d", although it would read the same integer.
    // The key reads "Game speed 2", without the x that the screen shows.
    const struct {
        const char* translated;
        const char* shown;
    } rows[] = {
        {"Vitesse %d", "Vitesse 2"},
        {"%d-fach", "2-fach"},
        {"100%% %d", "100% 2"},
        {"Speed %s", "Game speed 2"},
        {"Speed %d %d", "Game speed 2"},
        {"Speed", "Game speed 2"},
        {"Speed %n", "Game speed 2"},
        {"Speed %5d", "Game speed 2"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(Gui::IngameScreen::formatSpeedText(row.translated, 2).c_str(), row.shown) << row.translated;
}

TEST_F(IngameScreenTest, HintMessagesCountDownInRealTimeAndStayWithoutATime)
{
    // The arguments after the text are the style choice, the position, the time, whether the text
    // is centred on the position, whether others are replaced, and the colour. A time of 0 means
    // that the hint stays.
    const int32_t timed = m_screen->showMessage("timed", true, {50.0f, 50.0f}, 1.0f, true, false, 0xFFFFFFFF);
    const int32_t lasting = m_screen->showMessage("lasting", false, {10.0f, 20.0f}, 0.0f, false, false, 0xFF00FF00);
    EXPECT_LT(timed, lasting);
    // A reference to the screen's live list, so the sizes read below follow the changes.
    const auto& hints = m_screen->timedMessages();
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_STREQ(hints[0].label->getStyle().c_str(), "Menu.MainBar.Hints");
    EXPECT_STREQ(hints[1].label->getStyle().c_str(), "Menu.MainBar.LogoTitle");
    EXPECT_FLOAT_EQ(hints[1].label->position().x, 10.0f) << "top-left corner on the position";
    EXPECT_FLOAT_EQ(hints[0].label->windowRect().center().x, 50.0f) << "centre on the position";
    // Remembered so that the end of the test can tell the original label from a replacement.
    const Gui::Label* pLasting = hints[1].label.Get();

    // Paused game time does not hold a hint back.
    m_pRoot->Pause();
    Run(1.2f, 0.1f, 0.0f);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].id, lasting);

    // Neither a reset nor a mission load touches a hint without a time.
    m_screen->reset();
    m_screen->prepareForMission();
    Run(30.0f, 1.0f);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(pLasting->parentContainer(), m_screen.Get());
}

TEST_F(IngameScreenTest, HintIdsAreNeverReusedAndAnUnknownIdChangesNothing)
{
    const int32_t first = m_screen->showMessage("one", true, {50.0f, 50.0f}, 5.0f, true, false, 0xFFFFFFFF);
    const int32_t second = m_screen->showMessage("two", true, {50.0f, 50.0f}, 5.0f, true, true, 0xFFFFFFFF);
    EXPECT_GT(second, first);
    ASSERT_EQ(m_screen->timedMessages().size(), 1u) << "replace-all removes those with time left too";

    // The first id belongs to a removed hint and the other was never given out. Both calls must
    // leave the remaining hint as it is.
    m_screen->changeMessage(first, "changed", false, {0.0f, 0.0f}, 0.0f, false, 0xFF000000);
    m_screen->changeMessage(second + 100, "changed", false, {0.0f, 0.0f}, 0.0f, false, 0xFF000000);
    const Gui::Label& label = *m_screen->timedMessages()[0].label;
    EXPECT_STREQ(label.getText().c_str(), "two");
    EXPECT_EQ(label.getColor(), 0xFFFFFFFFu);

    // The hint had 5 seconds. The new time of 0 cancels the countdown, which the run of 10 seconds
    // then proves.
    m_screen->changeMessage(second, "changed", false, {5.0f, 6.0f}, 0.0f, false, 0xFF000000);
    EXPECT_STREQ(label.getText().c_str(), "changed");
    EXPECT_FLOAT_EQ(label.position().x, 5.0f);
    Run(10.0f, 1.0f);
    EXPECT_EQ(m_screen->timedMessages().size(), 1u) << "changed to stay";

    const int32_t third = m_screen->showMessage("three", true, {50.0f, 50.0f}, 1.0f, true, true, 0xFFFFFFFF);
    EXPECT_GT(third, second);
}

TEST_F(IngameScreenTest, AMissionLoadPreparesTheThirdPersonView)
{
    // Switches on, one by one, what the mission load has to undo: the reel, the big text with its
    // hint, the respawn bar and a system message.
    m_screen->beginReel();
    m_screen->showSpeedText(0);
    m_screen->getRespawnBar().show();
    m_screen->createSysMessage("sys", Gui::TextMessageStyle::defaults());
    m_screen->prepareForMission();
    EXPECT_EQ(m_screen->getHudMode(), Gui::Hud::kThirdPerson);
    EXPECT_TRUE(m_screen->messages().empty());
    EXPECT_FALSE(m_screen->isReelRunning());
    EXPECT_EQ(m_screen->getReelScreen().parentContainer(), nullptr);
    // The casts give the list one element type, since it cannot be deduced from pointers to
    // different widget classes.
    for (const Gui::Widget* pWidget : {static_cast<const Gui::Widget*>(&m_screen->getBigText()),
                                       static_cast<const Gui::Widget*>(&m_screen->getHintLabel()),
                                       static_cast<const Gui::Widget*>(&m_screen->getRespawnBar())})
        EXPECT_FALSE(pWidget->visibleFlag());
}

} // namespace
