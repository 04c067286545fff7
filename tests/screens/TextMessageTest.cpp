// The scripts' text messages: counted down in game time, blanked or
// deleted when they run out, wrapped by their height on the screen and
// cleared with or without the system messages.
#include "ScreenFixture.h"

#include "gui/Label.h"
#include "screens/TextMessage.h"

#include <gtest/gtest.h>

namespace {

using screenstest::ScreenFixture;

// Drives the messages through the screen that owns them: a test creates one with a style, lets Run
// advance the clock in small steps, then looks at the message's label or at the screen's list. A
// normal message outlives its countdown, so its reference stays in use throughout. A system
// message may be deleted by a Run, so only its id is kept and looked up again.
class TextMessageTest : public ScreenFixture {
protected:
    // Changes nothing but the countdown, in seconds of game time, so every other setting is the
    // default one.
    static Gui::TextMessageStyle Timed(float seconds)
    {
        Gui::TextMessageStyle style = Gui::TextMessageStyle::defaults();
        style.time = seconds;
        return style;
    }
};

TEST_F(TextMessageTest, APausedGameHoldsAMessageAndAFastOneRunsItOut)
{
    Gui::TextMessage& message = m_screen->createMessage("two seconds", Timed(2.0f));
    EXPECT_TRUE(message.label().visibleFlag());
    m_pRoot->Pause();
    // Five seconds is well past the two of the countdown, so a message counted in real time would
    // be blank here.
    Run(5.0f, 0.1f);
    EXPECT_STREQ(message.label().getText().c_str(), "two seconds") << "paused: no game time passes";
    m_pRoot->Resume();
    // Four times the game time: half a second of real time is two of game time.
    Run(0.45f, 0.05f, 4.0f);
    EXPECT_STREQ(message.label().getText().c_str(), "two seconds");
    // So far 0.45 * 4 = 1.8 seconds of game time have passed; this adds 0.4 and crosses the limit
    // at 2.2. The gaps on both sides keep rounding in the steps from deciding the result.
    Run(0.1f, 0.05f, 4.0f);
    EXPECT_TRUE(message.label().getText().IsEmpty());
    ASSERT_EQ(m_screen->messages().size(), 1u) << "a normal message stays, blank";
    EXPECT_EQ(message.label().parentContainer(), m_screen.Get());

    // Shown again by setText, but nothing counts down until a new time.
    message.setText("again");
    // Longer than the first countdown, so a setText that started it again would blank the text.
    Run(5.0f, 0.5f);
    EXPECT_STREQ(message.label().getText().c_str(), "again");
}

TEST_F(TextMessageTest, ASystemMessageIsDeletedWhenItRunsOutAndItsIdFindsNothing)
{
    // The id is copied out at once, because the message itself is gone after its one second.
    const uint32_t id = m_screen->createSysMessage("system", Timed(1.0f)).id();
    const uint32_t lasting = m_screen->createMessage("lasting").id();
    EXPECT_NE(id, lasting);
    Run(1.2f, 0.1f);
    EXPECT_EQ(m_screen->findMessage(id), nullptr);
    ASSERT_NE(m_screen->findMessage(lasting), nullptr);
    m_screen->releaseMessage(id);
    EXPECT_EQ(m_screen->messages().size(), 1u) << "a gone id releases nothing";
    // Ids are never given twice.
    EXPECT_GT(m_screen->createMessage().id(), lasting);
}

TEST_F(TextMessageTest, ClearingAllButSystemMessagesKeepsTheSystemOnesInOrder)
{
    m_screen->createMessage("a");
    const uint32_t sys1 = m_screen->createSysMessage("s1", Timed(0.0f)).id();
    m_screen->createMessage("b", Timed(3.0f));
    const uint32_t sys2 = m_screen->createSysMessage("s2", Timed(9.0f)).id();
    // The kind decides, not the time: the system messages stay with times of 0 and 9, the normal
    // ones go with the default time and with 3.
    m_screen->clearAllMessages(false);
    ASSERT_EQ(m_screen->messages().size(), 2u);
    EXPECT_EQ(m_screen->messages()[0]->id(), sys1);
    EXPECT_EQ(m_screen->messages()[1]->id(), sys2);
    // The screen has five children of its own; each message adds its label.
    EXPECT_EQ(m_screen->getNumChilds(), 5u + 2u) << "the cleared labels left the screen";
    m_screen->clearAllMessages(true);
    EXPECT_TRUE(m_screen->messages().empty());
    EXPECT_EQ(m_screen->getNumChilds(), 5u);
}

TEST_F(TextMessageTest, TheLowerThirdWrapsNarrower)
{
    // The narrow width starts just above 65: 65 itself still gets 90, while 65.5 gets 60.
    const struct {
        float y;
        float width;
    } rows[] = {{70.0f, 60.0f}, {65.0f, 90.0f}, {10.0f, 90.0f}, {65.5f, 60.0f}};
    for (const auto& row : rows) {
        Gui::TextMessageStyle style = Gui::TextMessageStyle::defaults();
        style.position = {50.0f, row.y};
        Gui::TextMessage& message = m_screen->createMessage("wrapped", style);
        EXPECT_FLOAT_EQ(message.label().getSizeRequest().x, row.width) << row.y;
        EXPECT_LT(message.label().getSizeRequest().y, 0.0f) << "height follows the text";
    }
}

TEST_F(TextMessageTest, ACentredMessageKeepsItsCentreWhenItsTextChanges)
{
    Gui::TextMessageStyle style = Gui::TextMessageStyle::defaults();
    style.position = {40.0f, 30.0f};
    Gui::TextMessage& message = m_screen->createMessage("short", style);
    const float narrow = message.label().size().x;
    message.setText("a much longer line of text");
    EXPECT_GT(message.label().size().x, narrow);
    EXPECT_NEAR(message.label().windowRect().center().x, 40.0f, 1e-3f);
    EXPECT_NEAR(message.label().windowRect().center().y, 30.0f, 1e-3f);

    // With false the position is the label's top left corner, no longer its centre.
    message.setPosition({5.0f, 6.0f}, false);
    EXPECT_FLOAT_EQ(message.label().windowRect().left, 5.0f);
    EXPECT_FLOAT_EQ(message.label().windowRect().top, 6.0f);
}

TEST_F(TextMessageTest, AClearedMessageComesBackWithItsNextSetter)
{
    Gui::TextMessage& message = m_screen->createMessage("text", Timed(0.0f));
    // This takes the label off the screen but leaves the message alive, so the reference can still
    // be used below.
    message.clear();
    EXPECT_EQ(message.label().parentContainer(), nullptr);
    EXPECT_TRUE(message.label().getText().IsEmpty());
    message.setTime(3.0f);
    EXPECT_EQ(message.label().parentContainer(), nullptr) << "setTime applies nothing";
    message.setColor(0xFF102030);
    EXPECT_EQ(message.label().parentContainer(), m_screen.Get());
    EXPECT_EQ(message.label().getColor(), 0xFF102030u);
    EXPECT_FALSE(message.label().isPickable());
}

} // namespace
