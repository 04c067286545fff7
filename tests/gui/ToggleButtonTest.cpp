// Toggle buttons and check boxes: the down parts of each look, the flag
// flipped by clicks only, and the check box's label answering for it.
#include "ButtonTestSupport.h"

#include "gui/Checkbox.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"
#include "gui/UnitButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::ToggleButton;
using State = Gui::Button::STATE;
using buttontest::ButtonSkin;
using buttontest::ClickSounds;
using buttontest::LookLetter;
using buttontest::MouseScript;

// Adds nothing to the skin fixture; it gives these tests a suite name of their own.
class Toggles : public ButtonSkin {};

TEST_F(Toggles, WhileDownEachLookTakesItsDownPartsOrFallsBack)
{
    struct Row {
        const char* family;
        const char* sprites[3]; // Normal, Hover, Active
        const char* strokes[3];
    };
    // The first family has a separate part for each look while down. The other two have no down
    // parts, so all three looks must come back to the one Normal sprite and the one plain stroke
    // instead of showing nothing.
    const Row rows[] = {
        {"Button", {"Button.Down", "Button.DownHover", "Button.DownActive"},
         {"Button.Stroke.Down", "Button.Stroke.DownHover", "Button.Stroke.DownActive"}},
        {"OnlyNormal", {"OnlyNormal.Normal", "OnlyNormal.Normal", "OnlyNormal.Normal"},
         {"OnlyNormal.Stroke", "OnlyNormal.Stroke", "OnlyNormal.Stroke"}},
        {"OnlyStroke", {"OnlyStroke.Normal", "OnlyStroke.Normal", "OnlyStroke.Normal"},
         {"OnlyStroke.Stroke", "OnlyStroke.Stroke", "OnlyStroke.Stroke"}},
    };
    const State looks[] = {State::Normal, State::Hover, State::Active};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        // A new toggle for each family, so that no part or state is carried over from the row
        // before.
        RefPtr<ToggleButton> toggle = ToggleButton::create();
        toggle->setFamily(row.family);
        toggle->setDown(true);
        for (int look = 0; look < 3; ++look) {
            toggle->setState(looks[look]);
            EXPECT_STREQ(toggle->backgroundImage()->getBitmap().c_str(), row.sprites[look]);
            EXPECT_STREQ(toggle->getStrokeFamily().c_str(), row.strokes[look]);
        }
    }

    // Up again, the look follows at once.
    RefPtr<ToggleButton> toggle = Gui::UnitButton::create();
    // A unit button comes with its own look; the plain family is back on "".
    toggle->setFamily("");
    toggle->setDown(true);
    toggle->setState(State::Hover);
    EXPECT_FLOAT_EQ(toggle->leftBorderWidth(), buttontest::PartWidth(8));
    // No setState follows, so setDown itself has to apply the hover parts again. The border width
    // is checked as well as the sprite name, because the layout must follow the new part too.
    toggle->setDown(false);
    EXPECT_STREQ(toggle->backgroundImage()->getBitmap().c_str(), "Button.Hover");
    EXPECT_FLOAT_EQ(toggle->leftBorderWidth(), buttontest::PartWidth(3));
}

TEST_F(Toggles, TheCurrentFamilyAgainChangesNothingWhereAPushButtonRebuilds)
{
    RefPtr<ToggleButton> toggle = ToggleButton::create();
    RefPtr<Gui::Button> button = Gui::Button::create();
    // Both buttons get the same treatment. The marker bitmap "elsewhere" is set behind the
    // family's back: if setFamily applies the look again, the marker is overwritten, and if it
    // returns early, the marker stays.
    for (Gui::Button* pButton : {static_cast<Gui::Button*>(toggle.Get()), button.Get()}) {
        pButton->setState(State::Hover);
        pButton->backgroundImage()->setBitmap("elsewhere");
        pButton->setFamily("");
    }
    EXPECT_STREQ(toggle->backgroundImage()->getBitmap().c_str(), "elsewhere") << "no re-apply";
    EXPECT_STREQ(button->backgroundImage()->getBitmap().c_str(), "Button.Hover");
    // A family that differs is applied at once. The toggle is still in its hover state, and this
    // family answers that with its Normal sprite.
    toggle->setFamily("OnlyNormal");
    EXPECT_STREQ(toggle->backgroundImage()->getBitmap().c_str(), "OnlyNormal.Normal");
}

// The recorded sequences of the push button, with the flag after them.
TEST_F(Toggles, OnlyAClickFlipsTheFlagAndItFlipsBeforeLaterHandlers)
{
    struct Row {
        const char* name;
        const char* script;
        const char* looks;
        bool down;
    };
    // The looks hold one letter for each step of the script, read after that step. In "in press
    // out release" the letters are H, A, A, N: the held button stays active while the pointer is
    // outside, and the release there gives no click. A click needs both the press and the release
    // on the button.
    const Row rows[] = {
        {"press and release inside", "in press release", "HAH", true},
        {"press, drag out, release", "in press out release", "HAAN", false},
        {"leave and re-enter while held", "in press out in release", "HAAAH", true},
        {"release over it after a press elsewhere", "out press in release", "NNHH", false},
        {"two clicks", "in press release press release", "HAHAH", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClickSounds sounds;
        MouseScript mouse;
        RefPtr<ToggleButton> toggle = ToggleButton::create();
        std::string seen;
        // This handler is connected after the button was created, so it runs after the toggle's
        // own one and must already see the new flag. Two clicks record "DU"; a row without a click
        // records nothing, and the loop below has nothing to check.
        toggle->signalClick.connect([&] { seen += toggle->isDown() ? 'D' : 'U'; });
        mouse.place(toggle.Get());
        EXPECT_EQ(mouse.run(row.script, [&] { return LookLetter(toggle->getState()); }), row.looks);
        EXPECT_EQ(toggle->isDown(), row.down);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], i % 2 == 0 ? 'D' : 'U') << "the flag flips before later handlers";
        EXPECT_TRUE(sounds.samples.empty()) << "no sample set, no sound";
    }
}

// A check box 40 x 10 at (10, 10): its label fills 30 units, the toggle
// the last 10.
class Checkboxes : public ButtonSkin {
protected:
    // The skin has to be in place before the widgets are created. The label asks for 5 units but
    // is given the weight 1, so it takes what the toggle leaves: 40 - 10 = 30. It then spans x
    // from 10 to 40 and the toggle from 40 to 50, which puts the point "label" at x = 15 on the
    // one and "in" at x = 45 on the other.
    void SetUp() override
    {
        ButtonSkin::SetUp();
        checkbox = Gui::Checkbox::create();
        label = guitest::SizedWidget(5, 10);
        checkbox->getToggleButton()->setSizeRequest(10, 10);
        checkbox->setLabel(label.Get(), 1.0f);
        mouse.place(checkbox.Get(), {10, 10}, {40, 10});
        mouse.points["label"] = {15, 15};
        mouse.points["in"] = {45, 15};
    }

    MouseScript mouse;
    RefPtr<Gui::Checkbox> checkbox;
    // The test's own reference keeps the label alive after the check box has let go of it.
    RefPtr<Gui::Widget> label;
};

TEST_F(Checkboxes, APressOnTheLabelTogglesExactlyOnce)
{
    struct Row {
        const char* script;
        int clicks;
    };
    // The label hands a press on to the toggle, so releasing over either of them counts as one
    // click. A press that starts on the toggle itself follows the push button's rule: released
    // over the label, it is off the button and does not count.
    const Row rows[] = {
        {"label press release", 1},
        {"label press release label press release", 2},
        {"label press in release", 1},
        {"in press release", 1},
        {"in press label release", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        // The check box is shared by the rows, so each one starts with the flag up, and the "out"
        // after the script takes the pointer off both parts.
        checkbox->getToggleButton()->setDown(false);
        int clicks = 0;
        sigc::connection counter = checkbox->getToggleButton()->signalClick.connect([&] { ++clicks; });
        mouse.run(row.script, [] { return ' '; });
        mouse.run("out", [] { return ' '; });
        // The handler refers to a counter local to this pass, so it must be disconnected before
        // the pass ends.
        counter.disconnect();
        EXPECT_EQ(clicks, row.clicks);
        EXPECT_EQ(checkbox->isDown(), row.clicks % 2 == 1);
    }
}

TEST_F(Checkboxes, TheLabelSignalsTheTogglesEnterAndLeaveWithoutChangingItsLook)
{
    ASSERT_EQ(label->parentContainer(), checkbox->getToggleButton()->parentContainer());
    EXPECT_LT(label->globalRect().right, checkbox->getToggleButton()->globalRect().left) << "the label comes first";
    std::string seen;
    Gui::ToggleButton& toggle = *checkbox->getToggleButton();
    toggle.signalMouseEnter.connect([&] { seen += 'E'; });
    toggle.signalMouseLeave.connect([&] { seen += 'L'; });
    // The pointer visits the label first and the toggle second. Each visit gives one enter and one
    // leave on the toggle's signals, hence "ELEL", but the look turns to hover only in the fourth
    // step, over the toggle itself.
    EXPECT_EQ(mouse.run("out label out in out", [&] { return LookLetter(toggle.getState()); }), "NNNHN");
    EXPECT_EQ(seen, "ELEL");

    // Another label takes the place; the old one no longer answers.
    RefPtr<Gui::Widget> other = guitest::SizedWidget(5, 10);
    checkbox->setLabel(other.Get(), 0.0f, true);
    EXPECT_EQ(label->parentContainer(), nullptr);
    seen.clear();
    // The signals are emitted on the old label directly, because the mouse can no longer reach it.
    // A connection left behind by setLabel would show up in the record or in the flag.
    label->signalLButtonPress.emit();
    label->signalMouseEnter.emit();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(checkbox->isDown());
    EXPECT_GT(other->globalRect().left, toggle.globalRect().left) << "at the end";
}

TEST_F(Checkboxes, TheFamilyIsTheTogglesWithCheckboxForEmpty)
{
    checkbox->setFamily("");
    EXPECT_STREQ(checkbox->getToggleButton()->getFamily().c_str(), "Checkbox");
    checkbox->setFamily("OnlyNormal");
    EXPECT_STREQ(checkbox->getToggleButton()->getFamily().c_str(), "OnlyNormal");
}

TEST_F(Toggles, LayoutFilesKnowPushAndToggleButtons)
{
    EXPECT_NE(dynamic_cast<Gui::Button*>(Gui::createWidgetByClass("Gui__Button").Get()), nullptr);
    // A toggle is also a push button, so the cast above would accept either; this one tells the
    // two apart.
    EXPECT_NE(dynamic_cast<ToggleButton*>(Gui::createWidgetByClass("Gui__ToggleButton").Get()), nullptr);
}

} // namespace
