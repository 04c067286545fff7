// The first-person HUD and its panels on the in-game screen: the speed,
// health, compass and zoom of the left panel, the weapon panels' kinds,
// counts and bars, the messages panel's slide and blinking icons, the
// torpedo timers, the reset after a mission and the picture on the screen.
#include "ScreenFixture.h"

#include "gui/AnimatedImage.h"
#include "gui/Box.h"
#include "gui/Cursor.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "screens/CommandsPanel.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/LeftPanel.h"
#include "screens/Map.h"
#include "screens/MessagesPanel.h"
#include "screens/TorpedosList.h"
#include "screens/WeaponPanel.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A null label reads as an empty string, the same as a label without text.
std::string Text(const Gui::Label* pLabel)
{
    return pLabel ? pLabel->getText().c_str() : "";
}

// Keeps its own reference to the first-person HUD that the screen's context holds, and reaches
// every panel through it, so tests drive the same objects the screen uses.
class Hud1pTest : public screenstest::ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        m_hud = m_screen->getContext()->m_pHud1p;
        ASSERT_TRUE(m_hud);
    }
    void TearDown() override
    {
        // Released before the base teardown, so this reference does not keep the HUD alive while
        // the screen is taken down.
        m_hud.Reset();
        ScreenFixture::TearDown();
    }
    Gui::LeftPanel& Left() { return *m_hud->getLeftPanel(); }
    Gui::WeaponPanel& Weapon() { return *m_hud->getWeaponPanel(); }
    Gui::MessagesPanel& Messages() { return *m_hud->getMessagesPanel(); }
    Gui::TorpedosList& Torpedoes() { return *m_hud->getTorpedosList(); }
    // One frame of the first-person HUD alone.
    void HudFrame(float realStep, float gameStep) { FrameOf(*m_hud, realStep, gameStep); }

    RefPtr<Gui::Hud1p> m_hud;
};

TEST_F(Hud1pTest, TheSpeedShowsTheRoundedMeanOfTheLastEightSamplesUpToNinetyNine)
{
    // One sample already reads 13, so the mean is over the samples taken so far; dividing by a
    // full eight would give 12.6 / 8, about 1.6, and show 2.
    Left().addSpeedSample(12.6f);
    EXPECT_EQ(Text(Left().getSpeedLabel()), "13");
    for (int i = 0; i < 7; ++i)
        Left().addSpeedSample(12.6f);
    // Eight more of 4: the 12.6 have left the window.
    for (int i = 0; i < 8; ++i)
        Left().addSpeedSample(4.0f);
    // A single 12.6 left in the window would show here: (7 * 4 + 12.6) / 8 is about 5.1, which
    // reads 5.
    EXPECT_EQ(Text(Left().getSpeedLabel()), "4");
    for (int i = 0; i < 8; ++i)
        Left().addSpeedSample(150.0f);
    EXPECT_EQ(Text(Left().getSpeedLabel()), "99");
}

// 2.5 has an exact binary form, so this is a true tie; rounding halves upwards would show 3.
TEST_F(Hud1pTest, AHalfRoundsToTheEvenSpeed)
{
    Left().addSpeedSample(2.5f);
    EXPECT_EQ(Text(Left().getSpeedLabel()), "2");
}

TEST_F(Hud1pTest, HealthIsClampedAndTheCompassFollowsTheHeading)
{
    struct Case {
        float health;
        float shown;
    };
    // NaN has its own case because it compares false with both bounds, so a clamp built on
    // comparisons alone may let it through. It must read as an empty bar.
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.3f, 0.0f}, Case{0.25f, 0.25f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        Left().setHealth(c.health);
        EXPECT_FLOAT_EQ(Left().getHealthBar()->getScaler(), c.shown) << c.health;
    }
    struct Heading {
        float3 direction;
        float angle;
    };
    // The angles are in radians and agree with atan2(x, z): +z is zero, +x a quarter turn and -z a
    // half turn.
    for (const Heading& h : {Heading{{1.0f, 0.0f, 0.0f}, 1.5707964f}, Heading{{0.0f, 0.0f, 1.0f}, 0.0f},
                             Heading{{0.0f, 0.0f, -1.0f}, 3.1415927f}}) {
        m_hud->setCompassDirection(h.direction);
        EXPECT_FLOAT_EQ(Left().getCompassAngle(), h.angle);
        // The stored angle and the widget's rotation are checked apart, since either could change
        // without the other.
        EXPECT_FLOAT_EQ(Left().getCompass()->getRotation(), h.angle);
    }
}

TEST_F(Hud1pTest, TheZoomButtonsChangeTheMapScaleOncePerChangeAndTheMapKeepsItOnReturn)
{
    Gui::Map& map = *m_screen->getMap();
    // The scale checks below read the screen's map while the buttons act through the left panel,
    // so both must refer to the same object.
    ASSERT_EQ(Left().m_pMap.Get(), &map);
    m_screen->getContext()->changeHud(Gui::Hud::kFirstPerson);
    EXPECT_EQ(map.parentContainer(), Left().getMinimapHost()) << "the minimap stands in the radar";
    m_hud->pushButtonX4();
    EXPECT_NEAR(map.getScale(), 1.0f / 6000.0f, 1e-9f);
    EXPECT_EQ(Left().getZoomButton()->getBitmap(), StringA("Hud.LeftPanel.Button_x4"));
    // Sets a scale that neither button uses, as a probe. If the second press applied the zoom
    // again, the scale would jump back to 1/6000.
    map.setScale(1.0f / 3000.0f);
    m_hud->pushButtonX4();
    EXPECT_NEAR(map.getScale(), 1.0f / 3000.0f, 1e-9f) << "a second x4 changes nothing";
    m_screen->getContext()->changeHud(Gui::Hud::kThirdPerson);
    EXPECT_NE(map.parentContainer(), Left().getMinimapHost());
    m_screen->getContext()->changeHud(Gui::Hud::kFirstPerson);
    EXPECT_EQ(Left().getZoomMode(), Gui::LeftPanel::kZoomX4) << "the x4 zoom outlives the view switch";
    // The probe value of 1/3000 is gone: entering the first-person view applies the scale of the
    // remembered mode again.
    EXPECT_NEAR(map.getScale(), 1.0f / 6000.0f, 1e-9f);
    m_hud->pushButtonX1();
    // The x1 scale is four times the x4 one: 1/1500 against 1/6000.
    EXPECT_NEAR(map.getScale(), 1.0f / 1500.0f, 1e-9f);
    EXPECT_EQ(Left().getZoomButton()->getBitmap(), StringA("Hud.LeftPanel.Button_x1"));
}

TEST_F(Hud1pTest, TheWeaponKindsDecideWhatThePanelShows)
{
    Gui::WeaponPanel& panel = Weapon();
    EXPECT_EQ(panel.getRoot()->size(), float2(0.0f, 0.0f)) << "nothing before a kind";
    panel.setWeaponKind(Gui::WeaponPanel::kTorpedoes);
    // The torpedo panel's size serves as the yardstick for the bombs' half height further down.
    const float2 full = panel.getRoot()->size();
    EXPECT_GT(full.x, 0.0f);
    EXPECT_EQ(panel.getHeatFrame()->size(), float2(0.0f, 0.0f)) << "torpedoes have no heat bar";
    EXPECT_GT(panel.getReloadFrame()->size().x, 0.0f);
    EXPECT_EQ(panel.getIcon()->getBitmap(), StringA("Hud.WeaponPanel.Icons.Torpedos"));
    panel.setWeaponKind(Gui::WeaponPanel::kBombs);
    EXPECT_FLOAT_EQ(panel.getRoot()->size().y, full.y / 2.0f) << "bombs show the ammunition row only";
    panel.setWeaponKind(Gui::WeaponPanel::kLightGun);
    EXPECT_GT(panel.getHeatFrame()->size().x, 0.0f);
    const float2 gun = panel.getRoot()->size();
    // Gives the panel a count first, so that the empty labels after kNothing prove a clearing and
    // not just an untouched start.
    panel.setAmmoCount(5, false);
    panel.setWeaponKind(Gui::WeaponPanel::kNothing);
    EXPECT_EQ(Text(panel.getCountLabel()), "");
    EXPECT_EQ(Text(panel.getSlashLabel()), "");
    EXPECT_EQ(panel.getIcon()->getBitmap(), StringA("Hud.MessagesPanel.temp"));
    EXPECT_EQ(panel.getRoot()->size(), gun) << "kind 7 blanks the panel but keeps its size";
    // A number that belongs to no kind used here is still stored and read back unchanged; nothing
    // is checked about what it shows.
    panel.setWeaponKind(42);
    EXPECT_EQ(panel.getWeaponKind(), 42);
    EXPECT_EQ(m_hud->getSecondWeaponPanel()->getRoot()->size(), float2(0.0f, 0.0f))
        << "the second panel stays invisible";
}

TEST_F(Hud1pTest, CountsAndReservesAreCappedAndALoneCountStandsInTheSlash)
{
    struct Case {
        int32_t count;
        bool percent;
        const char* shown;
    };
    // 12345 meets the cap of 9999, the percent sign is appended to the number, and zero is shown
    // as a digit, not as an empty label.
    for (const Case& c : {Case{12345, false, "9999"}, Case{37, true, "37%"}, Case{0, false, "0"}}) {
        m_hud->setAmmoCount(c.count, c.percent);
        EXPECT_EQ(Text(Weapon().getCountLabel()), c.shown);
    }
    m_hud->setAmmoReserve(99999);
    EXPECT_EQ(Text(Weapon().getReserveLabel()), "9999");
    m_hud->setAmmoCount(5, false);
    // A negative reserve means there is none to show. The count then moves into the slash label,
    // leaving the labels on both sides of it empty.
    m_hud->setAmmoReserve(-1);
    EXPECT_EQ(Text(Weapon().getCountLabel()), "");
    EXPECT_EQ(Text(Weapon().getSlashLabel()), "5");
    EXPECT_EQ(Text(Weapon().getReserveLabel()), "");
    // A reserve brings back the slash, but not the count: the 5 that stood in the slash label is
    // overwritten and the count label stays empty.
    m_hud->setAmmoReserve(20);
    EXPECT_EQ(Text(Weapon().getCountLabel()), "");
    EXPECT_EQ(Text(Weapon().getSlashLabel()), "/");
    EXPECT_EQ(Text(Weapon().getReserveLabel()), "20");
}

TEST_F(Hud1pTest, TheReloadBarUncoversItsFillFromTheRight)
{
    Gui::WeaponPanel& panel = Weapon();
    panel.setWeaponKind(Gui::WeaponPanel::kTorpedoes);
    // Both rectangles are taken before any progress is set, so they are the fixed reference for
    // every case.
    const Gui::Rect frame = panel.getReloadFrame()->globalRect();
    const Gui::Rect fill = panel.getReloadFill()->globalRect();
    struct Case {
        float fraction;
        float shownFrom;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.25f, 0.75f}, Case{1.0f, 0.0f}}) {
        panel.setReloadProgress(c.fraction);
        const Gui::Rect window = panel.getReloadWindow()->globalRect();
        // Progress moves the window's left edge: at 0.25 it starts three quarters of the way
        // across, so the last quarter of the bar is open.
        EXPECT_NEAR(window.left, frame.left + c.shownFrom * frame.width(), 1e-4f) << c.fraction;
        // The window's edge moves but the fill must not move with it, or the bar would slide
        // instead of being uncovered.
        const Gui::Rect after = panel.getReloadFill()->globalRect();
        EXPECT_NEAR(after.left, fill.left, 1e-4f) << "the fill keeps its place";
    }
}

TEST_F(Hud1pTest, TorpedoRowsShowOnlyInTheFrameTheyWerePosted)
{
    struct Case {
        int32_t row;
        float seconds;
        bool highlighted;
        const char* text;
        const char* style;
        uint32_t icon;
    };
    // Seconds are cut, not rounded: 75.5 gives 75, shown as 01:15, and 9.2 gives 00:09.
    // Highlighting turns both the text and the icon red, while the plain rows at zero and below
    // take the blue style.
    const Case cases[] = {
        {0, 75.5f, false, "01:15", "Hud.WhiteLabel", 0xFFFFFFFFu},
        {1, 9.2f, true, "00:09", "Hud.RedLabel", 0xFFCC0000u},
        {2, 0.0f, false, "00:00", "Hud.BlueLabel", 0xFFFFFFFFu},
        {3, -5.0f, false, "-00:05", "Hud.BlueLabel", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        m_hud->setTorpedoToList(c.row, c.seconds, c.highlighted);
    // Row 0 was already posted for this frame and the first post wins, so it must still read
    // 01:15. Rows 4 and -1 lie outside 0 to 3 and must add nothing.
    m_hud->setTorpedoToList(0, 3.0f, true);
    m_hud->setTorpedoToList(4, 3.0f, true);
    m_hud->setTorpedoToList(-1, 3.0f, true);
    HudFrame(0.05f, 0.05f);
    EXPECT_EQ(Torpedoes().getBox()->getNumChilds(), 4u);
    for (const Case& c : cases) {
        EXPECT_EQ(Text(Torpedoes().getTime(c.row)), c.text) << c.row;
        EXPECT_EQ(std::string(Torpedoes().getTime(c.row)->getStyle().c_str()), c.style) << c.row;
        EXPECT_EQ(Torpedoes().getIcon(c.row)->getColor(), c.icon) << c.row;
    }
    // Rows 3 and 1 posted: row 1 stands above row 3; nothing else shows.
    m_hud->setTorpedoToList(3, -0.5f, false);
    // Posted after row 3 on purpose: the place in the list follows the row number, not the order
    // of the calls.
    m_hud->setTorpedoToList(1, 12.0f, false);
    HudFrame(0.05f, 0.05f);
    ASSERT_EQ(Torpedoes().getBox()->getNumChilds(), 2u);
    EXPECT_LT(Torpedoes().getRow(1)->windowRect().top, Torpedoes().getRow(3)->windowRect().top);
    EXPECT_EQ(Text(Torpedoes().getTime(3)), "00:00") << "no sign above -1";
    EXPECT_EQ(Text(Torpedoes().getTime(1)), "00:12");
    // Nothing was posted since the last frame, so the list empties. Whoever wants a row to stay
    // has to post it again for every frame.
    HudFrame(0.05f, 0.05f);
    EXPECT_EQ(Torpedoes().getBox()->getNumChilds(), 0u);
    // Times that are no number or out of reach are shown without fault.
    m_hud->setTorpedoToList(0, std::numeric_limits<float>::quiet_NaN(), false);
    // Converting a float that is NaN, infinite or too large to an integer is undefined in C++, so
    // such times need handling before the conversion. Only the presence of the rows is checked,
    // not their text.
    m_hud->setTorpedoToList(1, std::numeric_limits<float>::infinity(), false);
    m_hud->setTorpedoToList(2, -1.0e30f, false);
    HudFrame(0.05f, 0.05f);
    EXPECT_EQ(Torpedoes().getBox()->getNumChilds(), 3u);
}

TEST_F(Hud1pTest, TheMessagesPanelSlidesAtFiftyUnitsARealSecondAndReversesOnANewLine)
{
    Gui::MessagesPanel& panel = Messages();
    const float distance = panel.getOpenX() - panel.getClosedX();
    ASSERT_GT(distance, 0.0f);
    EXPECT_TRUE(panel.isOpen());
    EXPECT_TRUE(panel.isSliding()) << "it opens right after it is built";
    // The game step is zero while the real step is 0.1 s, so the 5 units moved, 50 * 0.1, can only
    // come from real time.
    HudFrame(0.1f, 0.0f);
    EXPECT_NEAR(panel.getSlideX(), panel.getClosedX() + 5.0f, 1e-3f);
    // Starts at 0.1 because one frame has already run, and goes on a little past the time needed.
    // The slide must therefore stop exactly at the open position instead of overshooting.
    for (float t = 0.1f; t < distance / 50.0f + 0.1f; t += 0.1f)
        HudFrame(0.1f, 0.0f);
    EXPECT_FLOAT_EQ(panel.getSlideX(), panel.getOpenX());
    EXPECT_FALSE(panel.isSliding());
    m_hud->toggleMessagesPanel();
    HudFrame(0.1f, 0.0f);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_LT(panel.getSlideX(), panel.getOpenX());
    m_screen->getContext()->addMessage("Torpedo away");
    EXPECT_TRUE(panel.isOpen()) << "a new line opens the panel again";
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(std::string(panel.getLogLabel()->shownText().c_str()).rfind("Torpedo away", 0), 0u)
        << "the log label shows the log itself, newest first";
    // The HUD update's close comes 15 s of game time after the last line.
    for (float t = 0.0f; t < 1.0f; t += 0.1f)
        HudFrame(0.1f, 0.0f);
    // A real second has passed but no game time, so the panel is not idle yet.
    panel.closeWhenIdle(m_screen->getContext()->m_fLastMessageTime);
    EXPECT_TRUE(panel.isOpen());
    // Moves the game clock by hand to just beyond the 15 s limit; no frame is needed, as
    // closeWhenIdle is called directly.
    CurrentFrame().fGameTime += 15.5f;
    panel.closeWhenIdle(m_screen->getContext()->m_fLastMessageTime);
    EXPECT_FALSE(panel.isOpen());
    // The log is reached through the class and not through this screen, so the line is removed
    // here to keep it out of later tests.
    Gui::Hud::clearMessageLog();
}

TEST_F(Hud1pTest, StatusIconsBlinkEveryZeroPointSixGameSecondsAlsoFromTimeZero)
{
    Gui::MessagesPanel& panel = Messages();
    // One colour for each of the three icons, all different, so a mix-up between them would show.
    panel.setStatusColours(0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u);
    EXPECT_EQ(panel.getStatusIcon(0)->getColor(), 0xFFFF0000u);
    // Started at game time 0: it blinks all the same.
    CurrentFrame().fGameTime = 0.0f;
    panel.setStatusBlink(true, false, false);
    // The game steps add up to 0.3, 0.65 and 1.3 s. The icon changes on passing 0.6 and again on
    // passing 1.2, so the three checks see colour, white, colour.
    HudFrame(0.05f, 0.3f);
    EXPECT_EQ(panel.getStatusIcon(0)->getColor(), 0xFFFF0000u);
    HudFrame(0.05f, 0.35f);
    EXPECT_EQ(panel.getStatusIcon(0)->getColor(), 0xFFFFFFFFu) << "white after 0.6 s";
    HudFrame(0.05f, 0.65f);
    EXPECT_EQ(panel.getStatusIcon(0)->getColor(), 0xFFFF0000u) << "and its colour again";
    // Paused, the game clock stands and so does the icon.
    for (int i = 0; i < 20; ++i)
        HudFrame(0.05f, 0.0f);
    // Twenty frames make one real second, longer than a blink phase, so an icon running on real
    // time would have had time to change.
    EXPECT_EQ(panel.getStatusIcon(0)->getColor(), 0xFFFF0000u);
    EXPECT_EQ(panel.getStatusIcon(1)->getColor(), 0xFF00FF00u) << "the others do not blink";
    panel.setStatusBlink(false, false, false);
    // A negative start marks an icon that is not blinking, which is what leaves 0 usable as a real
    // start time.
    EXPECT_LT(panel.getBlinkStart(0), 0.0f);
}

TEST_F(Hud1pTest, CrewCountsAboveNinetyNineShowADash)
{
    // 100 is the first count to turn into a dash and 99 the last to be shown as a number.
    for (const auto& [count, text] : {std::pair{100, "-"}, std::pair{99, "99"}, std::pair{0, "0"}}) {
        m_hud->setCrewCount(count);
        EXPECT_EQ(Text(Messages().getCrewLabel()), text);
    }
}

TEST_F(Hud1pTest, TheResetAfterAMissionClearsThePanelsButNotTheWeapons)
{
    m_hud->setWeaponKind(Gui::WeaponPanel::kTorpedoes);
    m_hud->setAmmoCount(3, false);
    Left().setHealth(0.3f);
    m_hud->setCompassDirection({1.0f, 0.0f, 0.0f});
    m_hud->setCrewCount(12);
    Messages().setUnitName("Elco");
    m_hud->setTorpedoToList(0, 20.0f, false);
    HudFrame(0.05f, 0.05f);
    // The frame above used up the first post. This one is still pending when clear runs, so the
    // empty list at the end proves that waiting rows are dropped too.
    m_hud->setTorpedoToList(0, 20.0f, false);
    m_hud->getCommandsPanel()->show();
    m_hud->clear();
    // The reset value of the health bar is full, not empty.
    EXPECT_FLOAT_EQ(Left().getHealthBar()->getScaler(), 1.0f);
    EXPECT_FLOAT_EQ(Left().getCompassAngle(), 0.0f);
    EXPECT_FALSE(Left().getBoatIcon()->visibleFlag());
    EXPECT_EQ(Text(Messages().getCrewLabel()), "0");
    EXPECT_EQ(Text(Messages().getNameLabel()), "");
    EXPECT_FALSE(m_hud->getCommandsPanel()->visibleFlag());
    // Posted rows reach the list only during a frame, so one has to run before the list is
    // checked.
    HudFrame(0.05f, 0.05f);
    EXPECT_EQ(Torpedoes().getBox()->getNumChilds(), 0u) << "no torpedo row";
    EXPECT_EQ(m_hud->getWeaponPanel()->getWeaponKind(), Gui::WeaponPanel::kTorpedoes);
    EXPECT_EQ(Text(Weapon().getCountLabel()), "3");
}

TEST_F(Hud1pTest, TheStationHidesTheMousePointerUnlessItWasAskedFor)
{
    // The pointer starts out both shown and asked for, so the first frame must leave it alone.
    // Once the request is withdrawn, the next frame must hide it.
    RefPtr<Gui::Cursor> cursor = Gui::Cursor::create();
    cursor->show();
    cursor->requestVisible(true);
    HudFrame(0.05f, 0.05f);
    EXPECT_TRUE(cursor->visibleFlag());
    cursor->requestVisible(false);
    HudFrame(0.05f, 0.05f);
    EXPECT_FALSE(cursor->visibleFlag());
}

TEST_F(Hud1pTest, TheContextsStationsGiveTheWeaponPanelsTheirKinds)
{
    Gui::Hud& context = *m_screen->getContext();
    // The cast picks the overload by static type. A null station is enough throughout, because the
    // kinds asserted here depend on the type of station and not on an object.
    context.setupContext(static_cast<CNavalCabin*>(nullptr));
    EXPECT_EQ(Weapon().getWeaponKind(), Gui::WeaponPanel::kSmoke);
    EXPECT_EQ(m_hud->getSecondWeaponPanel()->getWeaponKind(), Gui::WeaponPanel::kBombs);
    context.setupContext(static_cast<CSearchlightObject*>(nullptr));
    EXPECT_EQ(Weapon().getWeaponKind(), Gui::WeaponPanel::kSearchlight);
    EXPECT_EQ(m_hud->getSecondWeaponPanel()->getWeaponKind(), Gui::WeaponPanel::kNothing);
    context.setupContext(static_cast<CTorpedoSight*>(nullptr));
    EXPECT_EQ(Weapon().getWeaponKind(), Gui::WeaponPanel::kTorpedoes);
    context.setupContext(static_cast<CWeaponObject*>(nullptr));
    EXPECT_EQ(Weapon().getWeaponKind(), Gui::WeaponPanel::kHeavyGun);
    // Comes last, after stations that set other kinds, so kNothing here shows that the earlier
    // kind is replaced.
    context.setupContext(static_cast<CNavalObject*>(nullptr));
    EXPECT_EQ(Weapon().getWeaponKind(), Gui::WeaponPanel::kNothing);
    EXPECT_EQ(m_hud->getSecondWeaponPanel()->getWeaponKind(), Gui::WeaponPanel::kNothing);
}

// The picture: the compass needle turns with the heading and the torpedo
// reload fill shows on its right.
class Hud1pPixels : public Hud1pTest {
protected:
    // Draws the HUD alone, without the rest of the screen, and returns the picture for sampling.
    // It can be called again after a change, as each call begins a new frame.
    dxut::BmpImage Show()
    {
        Begin();
        m_hud->render(*m_pRenderer);
        return FlushAndShow();
    }
    // Takes a pixel as needle when red is above 0xC0 and green below 0x60; blue is ignored. White
    // fails on its green: 0xFFFFFF has 0xFF there.
    static bool Needle(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 0xC0 && (rgb >> 8 & 0xFF) < 0x60; }
};

TEST_F(Hud1pPixels, TheCompassNeedleTurnsWithTheBoatAndTheReloadFillShowsOnTheRight)
{
    // This heading gives angle zero, where the needle points to the top of the card; the first
    // sample is taken there and the second near the right edge.
    m_hud->setCompassDirection({0.0f, 0.0f, 1.0f});
    m_hud->setWeaponKind(Gui::WeaponPanel::kTorpedoes);
    m_hud->setReloadProgress(0.5f);
    dxut::BmpImage shown = Show();
    const Gui::AnimatedImage& compass = *Left().getCompass();
    EXPECT_TRUE(Needle(At(shown, Inside(compass, {0.5f, 0.1f})))) << std::hex << At(shown, Inside(compass, {0.5f, 0.1f}));
    EXPECT_FALSE(Needle(At(shown, Inside(compass, {0.85f, 0.5f}))));
    const Gui::Widget& frame = *Weapon().getReloadFrame();
    // Half progress puts the window's edge at the middle of the bar. The samples at three quarters
    // and one quarter lie well away from that edge, so exact colours can be expected.
    EXPECT_EQ(At(shown, Inside(frame, {0.75f, 0.5f})), 0x20A0F0u) << "the right half shows the fill";
    EXPECT_EQ(At(shown, Inside(frame, {0.25f, 0.5f})), 0x303030u) << "the left half the bar's back";

    m_hud->setCompassDirection({1.0f, 0.0f, 0.0f});
    shown = Show();
    EXPECT_FALSE(Needle(At(shown, Inside(compass, {0.5f, 0.1f}))));
    // A quarter turn puts the needle on a side of the card.
    int nSide = 0;
    // Seven heights from 0.35 to 0.65 are tried near both edges. The bound of 0.66 leaves room for
    // rounding in the repeated additions, so the last height is not lost. One hit on either side
    // is enough, so the direction of the turn is left open.
    for (float y = 0.35f; y < 0.66f; y += 0.05f)
        nSide += Needle(At(shown, Inside(compass, {0.85f, y}))) + Needle(At(shown, Inside(compass, {0.15f, y})));
    EXPECT_GT(nSide, 0) << "heading east the needle stands on a side";
}

} // namespace
