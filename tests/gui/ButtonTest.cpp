// Push buttons: the skin parts of each look with their fall-backs, the
// press followed to its release by recorded mouse sequences, the click with
// its sound, blinking on the game clock, and the layout-file fields.
#include "ButtonTestSupport.h"

#include "gui/Image.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/StretchingContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::Button;
using State = Gui::Button::STATE;
using buttontest::ButtonSkin;
using buttontest::ClickSounds;
using buttontest::MouseScript;

// Gives the suite its own name. The base writes the skin anew before each test and releases the
// loaded one before and after.
class Buttons : public ButtonSkin {};

TEST_F(Buttons, EachLookTakesItsOwnPartsOrFallsBackToTheNormalOnes)
{
    // The columns of sprites and strokes follow the order of looks below, so all three have to be
    // changed together.
    struct Row {
        const char* family;
        const char* expectedFamily;
        const char* sprites[3]; // Normal, Hover, Active
        const char* strokes[3];
    };
    // OnlyStroke has no sprite at all, yet its background is still expected to be named
    // OnlyStroke.Normal: the fall-back forms the name without needing the sprite to exist. Both
    // small families use the plain Stroke frame for every look.
    const Row rows[] = {
        {"", "Button", {"Button.Normal", "Button.Hover", "Button.Active"},
         {"Button.Stroke.Normal", "Button.Stroke.Hover", "Button.Stroke.Active"}},
        {"OnlyNormal", "OnlyNormal", {"OnlyNormal.Normal", "OnlyNormal.Normal", "OnlyNormal.Normal"},
         {"OnlyNormal.Stroke", "OnlyNormal.Stroke", "OnlyNormal.Stroke"}},
        {"OnlyStroke", "OnlyStroke", {"OnlyStroke.Normal", "OnlyStroke.Normal", "OnlyStroke.Normal"},
         {"OnlyStroke.Stroke", "OnlyStroke.Stroke", "OnlyStroke.Stroke"}},
    };
    const State looks[] = {State::Normal, State::Hover, State::Active};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        RefPtr<Button> button = Button::create();
        button->setFamily(row.family);
        EXPECT_STREQ(button->getFamily().c_str(), row.expectedFamily);
        for (int look = 0; look < 3; ++look) {
            button->setState(looks[look]);
            EXPECT_STREQ(button->backgroundImage()->getBitmap().c_str(), row.sprites[look]);
            EXPECT_STREQ(button->getStrokeFamily().c_str(), row.strokes[look]);
        }
    }

    // A family with only its normal sprite still shows that sprite when
    // pressed, and its single frame family borders every look.
    const Gui::Skin& skin = Gui::Skin::getInstance();
    RefPtr<Button> button = Button::create();
    button->setFamily("OnlyNormal");
    button->setState(State::Active);
    // Compares addresses, so it proves which skin entry is shown and not just its name. The next
    // check rules out that the lookup ended at the sprite called none.
    EXPECT_EQ(button->backgroundImage()->getSprite(), &skin.getSprite("OnlyNormal.Normal"));
    EXPECT_NE(button->backgroundImage()->getSprite(), &skin.getSprite("none"));
    // The Left edge is 5 texels wide, which gives (5 - 1) * 100 / 1280 = 0.3125 GUI units.
    EXPECT_FLOAT_EQ(button->leftBorderWidth(), buttontest::PartWidth(5));

    // The full family's frames differ per look.
    button->setFamily("");
    // Edges of 2, 3 and 4 texels give 0.078125, 0.15625 and 0.234375 units, so a frame left over
    // from another look would be noticed.
    const float widths[] = {buttontest::PartWidth(2), buttontest::PartWidth(3), buttontest::PartWidth(4)};
    for (int look = 0; look < 3; ++look) {
        button->setState(looks[look]);
        EXPECT_FLOAT_EQ(button->leftBorderWidth(), widths[look]);
    }
}

TEST_F(Buttons, AStateThatIsNoLookIsStoredAndChangesNoPart)
{
    RefPtr<Button> button = Button::create();
    button->setState(State::Hover);
    // The cast makes a value that is none of the three looks. The state and the drawn parts then
    // disagree, with the parts still those of Hover, until reset brings both back to Normal.
    button->setState(static_cast<State>(7));
    EXPECT_EQ(static_cast<int>(button->getState()), 7);
    EXPECT_STREQ(button->backgroundImage()->getBitmap().c_str(), "Button.Hover");
    EXPECT_STREQ(button->getStrokeFamily().c_str(), "Button.Stroke.Hover");
    button->reset();
    EXPECT_EQ(button->getState(), State::Normal);
    EXPECT_STREQ(button->backgroundImage()->getBitmap().c_str(), "Button.Normal");
}

// Recorded sequences over a button at (10, 10)-(30, 20) in a 100 x 100 root:
// the look after every step, the clicks and the sounds.
TEST_F(Buttons, RecordedMouseSequencesClickOnlyOnAReleaseOverThePressedButton)
{
    struct Row {
        const char* name;
        const char* script; // see MouseScript
        const char* looks;  // the look after each step: N, H, A
        int clicks;
    };
    // One letter per word. A press that began on the button keeps it Active even while the cursor
    // is outside, and only the place of the release decides about the click. In the fourth row the
    // press went to the root outside the button, so entering gives plain Hover and the release
    // counts for nothing.
    const Row rows[] = {
        {"press and release inside", "in press release", "HAH", 1},
        {"press, drag out, release", "in press out release", "HAAN", 0},
        {"leave and re-enter while held", "in press out in out in release", "HAAAAAH", 1},
        {"release over it after a press elsewhere", "out press in release", "NNHH", 0},
        {"two clicks", "in press release press release", "HAHAH", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so the samples start empty and the former hook is back before
        // the next row. Only one recorder may live at a time, because its callback goes through a
        // static pointer.
        ClickSounds sounds;
        MouseScript mouse;
        RefPtr<Button> button = Button::create();
        button->setSoundSample(SoundEngineDetails::Sample08);
        int clicks = 0;
        button->signalClick.connect([&] { ++clicks; });
        mouse.place(button.Get());
        EXPECT_EQ(mouse.run(row.script, [&] { return buttontest::LookLetter(button->getState()); }), row.looks);
        EXPECT_EQ(clicks, row.clicks);
        // Sample08 reaches the hook as 5, so the number in the name is not the value recorded.
        // With no clicks the expected vector is empty, which also proves silence.
        EXPECT_EQ(sounds.samples, std::vector<int>(size_t(row.clicks), 5)) << "one click sound per click";
        EXPECT_FALSE(button->isPressed());
    }
}

TEST_F(Buttons, TheClickPlaysItsSoundBeforeLaterHandlersAndNoneForMinusOne)
{
    ClickSounds sounds;
    RefPtr<Button> button = Button::create();
    std::vector<std::string> order;
    // Runs inside the sound hook, so sounds and handler calls land in one list in the order they
    // happen.
    sounds.onPlay = [&](int sample) { order.push_back("sound " + std::to_string(sample)); };
    button->signalClick.connect([&] { order.push_back("handler"); });
    // Emitting the signal directly leaves out the mouse, so only what is connected to the click is
    // tested.
    button->signalClick.emit();
    EXPECT_TRUE(order == std::vector<std::string>{"handler"}) << "-1 after init: no sound";

    order.clear();
    button->setSoundSample(SoundEngineDetails::Sample10);
    button->signalClick.emit();
    EXPECT_TRUE((order == std::vector<std::string>{"sound 3", "handler"}));

    // The click ends the widget's blink highlight.
    RefPtr<Gui::Image> highlight;
    // Has to be connected before startBlinking, which hands over the highlight through this
    // request. The RefPtr keeps the image alive for the checks below.
    sigc::connection overlay = Gui::overlayRequest().connect(
        [&](Gui::Widget* pImage, float2) { highlight = RefPtr<Gui::Image>(static_cast<Gui::Image*>(pImage)); });
    button->startBlinking();
    // The handler writes to a local by reference, so it is cut off as soon as the image is caught.
    overlay.disconnect();
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->getBlinkOwner(), button.Get());
    button->signalClick.emit();
    EXPECT_EQ(highlight->getBlinkOwner(), nullptr);
    // Two emissions came after Sample10 was set, each recorded as 3. The first emission, before
    // any sample was set, added nothing.
    EXPECT_EQ(sounds.samples, (std::vector<int>{3, 3}));
}

TEST_F(Buttons, BlinkingAlternatesItsLookWithNormalEveryPeriodOfGameTime)
{
    // Saves the whole frame record and restores it at the end, which also covers the real time
    // written directly below.
    buttontest::GameClock clock;
    Gui::Renderer renderer(nullptr);
    RefPtr<Button> button = Button::create();
    button->setBlinking(Button::BLINKING_STATE::Active, 1.0f);
    EXPECT_TRUE(button->isBlinked());
    struct Step {
        float gameTime;
        State look;
    };
    // With a period of 1 second the look flips at 1.1, holds at 1.5 because only 0.4 seconds have
    // passed, and flips again at 2.2, 3.3 and 4.4.
    const Step steps[] = {{0.5f, State::Normal}, {1.1f, State::Active}, {1.5f, State::Active},
                          {2.2f, State::Normal}, {3.3f, State::Active}, {4.4f, State::Normal}};
    CurrentFrame().fRealTime = 100.0f; // the real-time clock plays no part
    for (const Step& step : steps) {
        clock.set(step.gameTime);
        renderer.beginFrame();
        // The flip happens during render; setting the clock alone changes no state.
        button->render(renderer);
        EXPECT_EQ(button->getState(), step.look) << "at " << step.gameTime;
    }
    EXPECT_STREQ(button->backgroundImage()->getBitmap().c_str(), "Button.Normal");

    // Switching it off keeps the period; the look stays where it is.
    button->setBlinking(Button::BLINKING_STATE::None, 5.0f);
    EXPECT_FALSE(button->isBlinked());
    EXPECT_FLOAT_EQ(button->getBlinkPeriod(), 1.0f);
    // This is 5.6 seconds after the last flip, longer than either period, so a blink still running
    // would have shown Active.
    clock.set(10.0f);
    button->render(renderer);
    EXPECT_EQ(button->getState(), State::Normal);

    // Hover blinking from Hover goes to Normal first.
    button->setBlinking(Button::BLINKING_STATE::Hover);
    EXPECT_FLOAT_EQ(button->getBlinkPeriod(), Button::kDefaultBlinkPeriod);
    button->setState(State::Hover);
    clock.set(20.0f);
    button->render(renderer);
    EXPECT_EQ(button->getState(), State::Normal);
    // Half a second after the flip at 20.0 the look must hold, and 0.8 seconds after it must have
    // changed. A different default period can break these two steps.
    clock.set(20.5f);
    button->render(renderer);
    EXPECT_EQ(button->getState(), State::Normal) << "within the period";
    clock.set(20.8f);
    button->render(renderer);
    EXPECT_EQ(button->getState(), State::Hover);
}

TEST_F(Buttons, TheContentWidgetLiesOverTheBackgroundAndIsReplacedWhole)
{
    RefPtr<Button> button = Button::create();
    RefPtr<Gui::Widget> first = Gui::Widget::create();
    RefPtr<Gui::Widget> second = Gui::Widget::create();
    // The button's own child is a layer container, with the background at index 0 and the content
    // widget at index 1. The content is therefore not a direct child of the button.
    auto* pContents = dynamic_cast<Gui::StretchingContainer*>(button->getChildWidget());
    ASSERT_NE(pContents, nullptr);
    ASSERT_EQ(pContents->getNumChilds(), 1u);
    EXPECT_EQ(pContents->getChild(0), button->backgroundImage());

    button->setChild(first.Get());
    ASSERT_EQ(pContents->getNumChilds(), 2u);
    EXPECT_EQ(pContents->getChild(1), first.Get()) << "above the background";
    button->setChild(second.Get());
    EXPECT_EQ(pContents->getNumChilds(), 2u);
    // The local RefPtr keeps the replaced widget alive, so its cleared parent can still be read.
    EXPECT_EQ(first->parentContainer(), nullptr);
    EXPECT_EQ(pContents->getChild(1), second.Get());
    EXPECT_EQ(button->getChild(), second.Get());
}

TEST_F(Buttons, ALayoutFileGivesTheFamilyAndTheContentWidget)
{
    RefPtr<Gui::Widget> widget = Gui::createWidgetByClass("Gui__Button");
    auto* pButton = dynamic_cast<Button*>(widget.Get());
    ASSERT_NE(pButton, nullptr);
    pButton->LoadFromString("<root><right val=\"20\"/><bottom val=\"10\"/><family>OnlyNormal</family>"
                            "<user_widget><clsid>Gui__Label</clsid><text>Go</text></user_widget></root>");
    EXPECT_STREQ(pButton->getFamily().c_str(), "OnlyNormal");
    EXPECT_STREQ(pButton->backgroundImage()->getBitmap().c_str(), "OnlyNormal.Normal");
    ASSERT_NE(pButton->getChild(), nullptr);
    EXPECT_NE(pButton->getChild()->parentContainer(), nullptr) << "the content widget is shown";
    EXPECT_EQ(pButton->getChild()->parentContainer(), pButton->getChildWidget());

    // A second read replaces the content widget.
    Gui::Widget* pOld = pButton->getChild();
    // This text names no family, and the saved text below must still hold OnlyNormal: a field
    // absent from the file keeps its value.
    pButton->LoadFromString("<root><user_widget><clsid>Gui__Image</clsid></user_widget></root>");
    EXPECT_NE(pButton->getChild(), pOld);
    auto* pContents = static_cast<Gui::Container*>(pButton->getChildWidget());
    // A count of 3 would mean that the label from the first read was left in the container.
    EXPECT_EQ(pContents->getNumChilds(), 2u) << "background and the new content only";

    const std::string written = pButton->SaveToString().c_str();
    EXPECT_NE(written.find("<family>OnlyNormal</family>"), std::string::npos) << written;
    EXPECT_NE(written.find("Gui__Image"), std::string::npos) << written;
}

} // namespace
