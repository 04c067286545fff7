// The leaf widgets from scripts: images and animations, labels, buttons and
// their states, check boxes and scroll bars.
#include "gui/AnimatedImage.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Image.h"
#include "gui/InterfaceSound.h"
#include "gui/Label.h"
#include "gui/ScrollBar.h"
#include "gui/ToggleButton.h"

#include "GuiScriptFixture.h"

#include <vector>

namespace {

using scripttest::RunIn;

// Drives the leaf widgets' Python bindings and checks their results from both sides. The widget
// tests create engine objects in C++, put them into the script namespace with Give, run Python
// asserts on them through RunIn, and then read the same objects in C++. The blocks of one test
// share the namespace, so a later block builds on what an earlier one set, and the order of the
// blocks matters. The first test looks at the module itself and needs no widget.
class GuiLeafBindingsTest : public scripttest::GuiScriptFixture {};

TEST_F(GuiLeafBindingsTest, TheLeafWidgetsComeBetweenTheContainersInOrder) {
    // vars() of a module keeps the order in which names were defined, so filtering it by the
    // expected names and comparing with the same list checks two things at once: that each name
    // exists, and that it was registered in this sequence. The RuntimeError checks show that
    // scripts can't construct these widgets themselves; they have to be handed one.
    RunIn(m_ns, "order = ['VBox', 'Image', 'AnimatedImage', 'Label', 'ButtonState', 'Blinking', 'Button',\n"
                "         'ToggleButton', 'Checkbox', 'ScrollBar', 'HScrollBar', 'VScrollBar', 'ListData', 'ListBox',\n"
                "         'ComboBox', 'WinScrollPolicy', 'TableBox', 'EditBox', 'PBar']\n"
                "assert [name for name in vars(_hud) if name in order] == order\n"
                "for cls in (_hud.HScrollBar, _hud.VScrollBar):\n"
                "    assert not [m for m in vars(cls) if not m.startswith('_')], 'no methods of their own'\n"
                "for cls in (_hud.Button, _hud.Checkbox, _hud.ScrollBar, _hud.ListBox, _hud.ComboBox, _hud.EditBox):\n"
                "    assert issubclass(cls, _hud.Bin) and raises(RuntimeError, cls)\n"
                "assert issubclass(_hud.ToggleButton, _hud.Button) and not issubclass(_hud.ListData, _hud.Widget)\n");
}

TEST_F(GuiLeafBindingsTest, ImagesTakeOpaqueColoursAndKeepTheirSizeOnlyWhenAsked) {
    RefPtr<Gui::Image> pImage = Gui::Image::create();
    RefPtr<Gui::AnimatedImage> pAnimation = Gui::AnimatedImage::create();
    // The casts give both pointers one type, which the braced list needs before the loop can
    // deduce its element. The 10 by 10 rectangle is the known size that the script below expects
    // to find untouched.
    for (Gui::Widget* pWidget : {static_cast<Gui::Widget*>(pImage.Get()), static_cast<Gui::Widget*>(pAnimation.Get())})
        pWidget->setRect({0.0f, 0.0f, 10.0f, 10.0f});
    Give("image", pImage.Get());
    Give("anim", pAnimation.Get());
    // A float3 colour is clamped per channel and gets full alpha: (2, 0.5, -1) becomes (1, 0.5,
    // 0), which packs to 0xFFFF7F00, with 0.5 * 255 = 127.5 cut down to 0x7F. The packed integer
    // form is refused by the image, while the animation takes it further down. Passing False to
    // setBitmap changes the bitmap name and leaves the size alone.
    RunIn(m_ns, "assert type(image) is _hud.Image and type(anim) is _hud.AnimatedImage\n"
                "assert raises(RuntimeError, _hud.Image) and raises(RuntimeError, _hud.AnimatedImage)\n"
                "image.setColor(float3(2, 0.5, -1))\n"
                "assert raises(TypeError, lambda: image.setColor(0xFF000000)), 'images take only a float3'\n"
                "anim.setColor(float3(0, 0, 1))\n"
                "for shown in (image, anim):\n"
                "    shown.setBitmap('BlinkImage', False)\n"
                "    assert shown.getBitmap() == 'BlinkImage'\n"
                "    s = shown.size()\n"
                "    assert (s.x, s.y) == (10, 10), 'no resize asked'\n");
    EXPECT_EQ(pImage->getColor(), 0xFFFF7F00u);
    EXPECT_EQ(pAnimation->getColor(), 0xFF0000FFu);
    pImage->setRect({0.0f, 0.0f, 10.0f, 10.0f});
    pAnimation->setRect({0.0f, 0.0f, 10.0f, 10.0f});
    // Without its second argument setBitmap resizes the widget, so the size has to match what
    // recalcDesiredSize reports. The integer colour carries its own alpha, here 0x80, unlike the
    // float3 form, which set 0xFF.
    RunIn(m_ns, "for shown in (image, anim):\n"
                "    shown.setBitmap('GreenSprite')\n"
                "    want, got = shown.recalcDesiredSize(), shown.size()\n"
                "    assert shown.getBitmap() == 'GreenSprite' and (got.x, got.y) == (want.x, want.y)\n"
                "anim.setColor(0x80112233)\n");
    EXPECT_EQ(pImage->size(), pImage->recalcDesiredSize());
    EXPECT_EQ(pAnimation->getColor(), 0x80112233u);
    // The two values lie just outside an unsigned 32-bit number, one below 0 and one above 2 ** 32
    // - 1. The conversion fails before the setter runs, so the colour from the previous block has
    // to survive.
    RunIn(m_ns, "assert raises(OverflowError, lambda: anim.setColor(-1))\n"
                "assert raises(OverflowError, lambda: anim.setColor(2 ** 32))\n");
    EXPECT_EQ(pAnimation->getColor(), 0x80112233u);
}

TEST_F(GuiLeafBindingsTest, AnAnimationStopsAtItsStartedFrameOrWhereItIs) {
    RefPtr<Gui::AnimatedImage> pAnimation = Gui::AnimatedImage::create();
    Give("anim", pAnimation.Get());
    // A started frame of -1 means none is set, so stop() leaves the animation on frame 5; with a
    // started frame of 3 it goes back from 5 to 3. The 3 stays in force after the loop, which
    // gives the pause check its point: pause() keeps frame 6 where stop() would have returned to
    // 3. The last two lines are refused by the argument conversion, 2 ** 31 being one more than a
    // signed 32-bit frame can hold.
    RunIn(m_ns, "assert anim.getStartedFrame() == -1 and not anim.getPlay()\n"
                "for started, kept in ((-1, 5), (3, 3)):\n"
                "    anim.setFrame(5)\n"
                "    anim.setStartedFrame(started)\n"
                "    anim.play()\n"
                "    assert anim.getPlay()\n"
                "    anim.stop()\n"
                "    assert not anim.getPlay() and anim.getFrame() == kept, (started, anim.getFrame())\n"
                "anim.setFrame(6)\n"
                "anim.reversPlay()\n"
                "assert anim.getPlay()\n"
                "anim.pause()\n"
                "assert not anim.getPlay() and anim.getFrame() == 6, 'a pause keeps the frame'\n"
                "anim.setEndFrame(9)\n"
                "anim.setStopFrame(4)\n"
                "assert (anim.getEndFrame(), anim.getStopFrame(), anim.getStartedFrame()) == (9, 4, 3)\n"
                "anim.setFPS(12)\n"
                "anim.setStopAndHide(True)\n"
                "anim.setStopTimer(2)\n"
                "anim.rotate(1.5)\n"
                "assert raises(OverflowError, lambda: anim.setFrame(2 ** 31))\n"
                "assert raises(TypeError, lambda: anim.setFrame(1.5))\n");
    // Neither the setters that follow the pause nor the two refused setFrame calls may move the
    // frame.
    EXPECT_EQ(pAnimation->getFrame(), 6);
}

TEST_F(GuiLeafBindingsTest, LabelsKeepTheirTextColourAndStyle) {
    RefPtr<Gui::Label> pLabel = Gui::Label::create();
    Give("label", pLabel.Get());
    // The label takes its colour as a packed number with alpha first, so 0xFF00FF00 is opaque
    // green. That value doesn't fit a signed 32-bit integer, so the binding has to take it as
    // unsigned.
    RunIn(m_ns, "assert type(label) is _hud.Label and label.getText() == ''\n"
                "label.setText('Fire at will')\n"
                "label.setColor(0xFF00FF00)\n"
                "label.setStyle('Title')\n"
                "assert label.getText() == 'Fire at will' and label.getStyle() == 'Title'\n");
    EXPECT_STREQ(pLabel->getText().c_str(), "Fire at will");
    EXPECT_EQ(pLabel->getColor(), 0xFF00FF00u);
    EXPECT_STREQ(pLabel->getStyle().c_str(), "Title");
}

// The sound hook in the next test captures nothing, so it reaches its record through this
// function. The vector lives as long as the process, and a test has to clear it before counting.
std::vector<int>& PlayedSamples() {
    static std::vector<int> s_played;
    return s_played;
}

TEST_F(GuiLeafBindingsTest, ButtonsHaveFamiliesStatesContentBlinkingAndAClickSound) {
    RefPtr<Gui::Button> pButton = Gui::Button::create();
    RefPtr<Gui::Label> pContent = Gui::Label::create();
    Give("button", pButton.Get());
    Give("content", pContent.Get());
    // Blinking has a member called None, which is a Python keyword, so "Blinking.None" wouldn't
    // compile and getattr is used instead. blinkEnable is called here without a period, and the
    // C++ check below expects its default of 0.7.
    RunIn(m_ns, "from _hud import ButtonState, Blinking\n"
                "from _sound import SoundSample\n"
                "assert type(button) is _hud.Button and isinstance(button, _hud.Bin)\n"
                "assert [int(v) for v in (ButtonState.Normal, ButtonState.Hover, ButtonState.Active)] == [0, 1, 2]\n"
                "assert [int(getattr(Blinking, n)) for n in ('None', 'Hover', 'Active')] == [0, 1, 2]\n"
                "assert button.getFamily() == 'Button' and button.getState() == ButtonState.Normal\n"
                "button.setFamily('NewMenu.BigButton')\n"
                "assert button.getFamily() == 'NewMenu.BigButton'\n"
                "button.setFamily('')\n"
                "assert button.getFamily() == 'Button', 'empty means the default family'\n"
                "assert button.getChild() is None\n"
                "button.setChild(content)\n"
                "assert type(button.getChild()) is _hud.Label\n"
                "button.blinkEnable(Blinking.Hover)\n"
                "assert button.isBlinked()\n");
    EXPECT_EQ(pButton->getChild(), pContent.Get());
    EXPECT_FLOAT_EQ(pButton->getBlinkPeriod(), 0.7f);
    // A period of 2.0 is passed together with the state that turns blinking off. It has to be
    // ignored, so that the period still reads 0.7 afterwards.
    RunIn(m_ns, "button.blinkEnable(getattr(Blinking, 'None'), 2.0)\n"
                "assert not button.isBlinked()\n");
    EXPECT_FLOAT_EQ(pButton->getBlinkPeriod(), 0.7f) << "switching off keeps the period";
    // Blinking is switched on with a valid period first, so the NaN call that follows has
    // something to spoil: state Active and period 2.0 must both outlast the ValueError. The click
    // handler stores the button's child, which later shows that it ran and could use the button
    // from inside the signal.
    RunIn(m_ns, "button.blinkEnable(Blinking.Active, 2.0)\n"
                "assert raises(ValueError, lambda: button.blinkEnable(Blinking.Active, float('nan')))\n"
                "assert raises(TypeError, lambda: button.setSoundSample(3)), 'only the enumeration'\n"
                "button.setSoundSample(SoundSample.Sample10)\n"
                "clicks = []\n"
                "button.signalClick.connect(lambda: clicks.append(button.getChild()))\n");
    EXPECT_EQ(pButton->getBlinkState(), Gui::Button::BLINKING_STATE::Active);
    EXPECT_FLOAT_EQ(pButton->getBlinkPeriod(), 2.0f);
    EXPECT_EQ(pButton->getSoundSample(), SoundEngineDetails::Sample10);

    PlayedSamples().clear();
    // The hook is shared by the whole interface, not owned by this button. The old one is kept and
    // put back straight after the click, before anything is checked.
    const Gui::InterfaceSoundHook previous = Gui::interfaceSoundHook();
    Gui::setInterfaceSoundHook([](int nSample) { PlayedSamples().push_back(nSample); });
    // One emission has to do two things: play the button's sample through the hook, and call the
    // script's handler. Both records are then expected to hold exactly one entry.
    pButton->signalClick.emit();
    Gui::setInterfaceSoundHook(previous);
    EXPECT_EQ(PlayedSamples(), std::vector<int>{int(SoundEngineDetails::Sample10)});
    RunIn(m_ns, "assert len(clicks) == 1 and type(clicks[0]) is _hud.Label\n"
                "button.setChild(None)\n"
                "assert button.getChild() is None\n"
                "button.reset()\n"
                "assert button.getState() == ButtonState.Normal\n");
    EXPECT_EQ(pContent->parentContainer(), nullptr) << "the old content leaves";
}

TEST_F(GuiLeafBindingsTest, ACheckboxLabelTogglesTheBoxUntilItIsReplaced) {
    RefPtr<Gui::Checkbox> pBox = Gui::Checkbox::create();
    RefPtr<Gui::Label> pLabel = Gui::Label::create();
    RefPtr<Gui::Label> pOther = Gui::Label::create();
    RefPtr<Gui::ToggleButton> pToggle = Gui::ToggleButton::create();
    Give("box", pBox.Get());
    Give("label", pLabel.Get());
    Give("other", pOther.Get());
    Give("toggle", pToggle.Get());
    // The presses trace the toggle: the first on "label" puts the box down, one on the replaced
    // "label" leaves it down, and one on "other" brings it up again. The box and its inner toggle
    // button must agree on the state. An infinite number is refused with a ValueError, and None
    // takes the label away.
    RunIn(m_ns, "assert type(box) is _hud.Checkbox and box.getLabel() is None\n"
                "assert type(box.getToggleButton()) is _hud.ToggleButton\n"
                "assert isinstance(toggle, _hud.Button)\n"
                "toggle.setDown(True)\n"
                "assert toggle.isDown()\n"
                "box.setLabel(label, 1.0, False)\n"
                "assert type(box.getLabel()) is _hud.Label and not box.isDown()\n"
                "label.signalLButtonPress.emit()\n"
                "assert box.isDown() and box.getToggleButton().isDown()\n"
                "box.setLabel(other, 0.0, True)\n"
                "label.signalLButtonPress.emit()\n"
                "assert box.isDown(), 'a replaced label no longer toggles'\n"
                "other.signalLButtonPress.emit()\n"
                "assert not box.isDown()\n"
                "box.setFamily('')\n"
                "assert box.getToggleButton().getFamily() == 'Checkbox'\n"
                "assert raises(ValueError, lambda: box.setLabel(label, float('inf'), False))\n"
                "box.setLabel(None, 0.0, False)\n"
                "assert box.getLabel() is None\n");
    // "label" left its container when "other" replaced it, and the refused setLabel call must not
    // have put it back. "other" left when the label was set to None.
    EXPECT_EQ(pLabel->parentContainer(), nullptr);
    EXPECT_EQ(pOther->parentContainer(), nullptr);
}

TEST_F(GuiLeafBindingsTest, AScrollBarKeepsItsValueInItsRangeAndSignalsOnlyChanges) {
    RefPtr<Gui::HScrollBar> pBar = Gui::HScrollBar::create();
    RefPtr<Gui::VScrollBar> pUpright = Gui::VScrollBar::create();
    Give("bar", pBar.Get());
    Give("upright", pUpright.Get());
    // A reversed range collapses onto its minimum: setRange(10, 5) gives 10 to 10, which moves the
    // value to 10 and makes the first entry in "seen". That range has no width, so a scale of 3 is
    // cut to 0. Widening to 0..100 keeps the value and stays silent, the second 50 is no change,
    // and 500 is clamped to 100, hence [10, 50, 100]. The handler reads the bar itself, so the new
    // value must be stored before the signal goes out.
    RunIn(m_ns, "assert type(bar) is _hud.HScrollBar and type(upright) is _hud.VScrollBar\n"
                "assert isinstance(upright, _hud.ScrollBar) and isinstance(bar, _hud.Bin)\n"
                "seen = []\n"
                "bar.SignalScroll.connect(lambda: seen.append(bar.getValue()))\n"
                "bar.setRange(10, 5)\n"
                "assert (bar.getRangeMin(), bar.getRangeMax(), bar.getValue()) == (10, 10, 10)\n"
                "bar.setScale(3)\n"
                "assert bar.getScale() == 0, 'no wider than the range'\n"
                "bar.setRange(0, 100)\n"
                "bar.setValue(50)\n"
                "bar.setValue(50)\n"
                "bar.setValue(500)\n"
                "assert seen == [10, 50, 100], seen\n"
                "bar.setScale(30)\n"
                "bar.setIncrement(5)\n"
                "assert (bar.getScale(), bar.getIncrement()) == (30, 5)\n"
                "for call in (lambda: bar.setValue(float('nan')), lambda: bar.setRange(0, float('inf')),\n"
                "             lambda: bar.setScale(float('nan')), lambda: bar.setIncrement(float('-inf'))):\n"
                "    assert raises(ValueError, call)\n"
                "assert (bar.getValue(), bar.getRangeMax(), bar.getScale()) == (100, 100, 30)\n"
                "bar.setFamily('')\n"
                "upright.setFamily('')\n"
                "assert bar.getFamily() == 'ScrollBar' and upright.getFamily() == 'ScrollBar'\n");
    // The value is still the clamped 100, since the calls with NaN and infinity were refused
    // before they reached the bar.
    EXPECT_FLOAT_EQ(pBar->getValue(), 100.0f);
}

} // namespace
