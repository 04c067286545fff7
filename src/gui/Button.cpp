/*
 * Combines a background image, a stroke and a user widget into a clickable button with three
 * looks. The bin's single child is an inner container holding the image, and the user widget is
 * placed above it. setFamily works out the part names for each look and setState shows them, so
 * the image must exist before either runs. A press sets the Active look and waits for the root's
 * release signal, which decides whether signalClick is emitted.
 */
#include "gui/Button.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/InterfaceSound.h"
#include "gui/Skin.h"
#include "gui/StretchingContainer.h"
#include "gui/TooltipWnd.h"
#include "gui/WidgetFactory.h"

namespace Gui {

Button::~Button()
{
    releaseConnection.disconnect();
}

RefPtr<Button> Button::create()
{
    return adoptNew(new Button);
}

void Button::init()
{
    blinkPeriod = 0.0f;
    blinkLastSwitch = 0.0f;
    blinkState = BLINKING_STATE::None;
    pressed = false;
    state = STATE::Normal;
    soundSample = SoundEngineDetails::SampleNone;
    Container::init();
    contents = StretchingContainer::create();
    bgImage = Image::create();
    // Below the content widget, which lies on layer 0.
    contents->addChild(bgImage.Get(), -1.0f);
    // Named explicitly because the button's own setChild would put the widget inside contents.
    Bin::setChild(contents.Get());
    setFamily(StringA());
    // Connected here, so it runs before click handlers that are connected later.
    signalClick.connect(sigc::mem_fun(*this, &Button::onClick));
}

StringA Button::spritePart(const char* suffix, const StringA& fallBack) const
{
    const StringA part = family + suffix;
    return Skin::getInstance().hasSprite(part.View()) ? part : fallBack;
}

StringA Button::strokePart(const char* suffix, const StringA& fallBack) const
{
    const StringA part = family + suffix;
    return Skin::getInstance().hasFamily(part.View()) ? part : fallBack;
}

void Button::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA("Button") : name;
    spriteNormal = family + ".Normal";
    // A missing look falls back to the normal one: a family "Ok" with only "Ok.Normal" and
    // "Ok.Hover" shows "Ok.Normal" when active.
    spriteHover = spritePart(".Hover", spriteNormal);
    spriteActive = spritePart(".Active", spriteNormal);
    strokeNormal = strokePart(".Stroke.Normal", family + ".Stroke");
    strokeHover = strokePart(".Stroke.Hover", strokeNormal);
    strokeActive = strokePart(".Stroke.Active", strokeNormal);
    // Applies the current state again, so that the new names show at once.
    setState(state);
}

void Button::showParts(const StringA& sprite, const StringA& stroke)
{
    bgImage->setBitmap(sprite, true);
    setStrokeFamily(stroke, true);
}

void Button::setState(STATE newState)
{
    switch (newState) {
    case STATE::Normal:
        showParts(spriteNormal, strokeNormal);
        break;
    case STATE::Hover:
        showParts(spriteHover, strokeHover);
        break;
    case STATE::Active:
        showParts(spriteActive, strokeActive);
        break;
    }
    state = newState;
}

void Button::setChild(Widget* pWidget)
{
    // Keeps the widget alive when it is already the user child and is unparented below.
    RefPtr<Widget> incoming(pWidget);
    if (userChild)
        userChild->unparent();
    userChild = incoming;
    placeUserChild();
}

void Button::placeUserChild()
{
    if (userChild && contents)
        contents->addChild(userChild.Get(), 0.0f);
}

void Button::setTooltipText(const StringA& text)
{
    createTooltip();
    TooltipWnd* pWindow = getTooltipWnd();
    pWindow->setLabelText(text);
    pWindow->setLook(TooltipWnd::kDefaultLook, TooltipWnd::kDefaultLook);
}

void Button::setBlinking(BLINKING_STATE blinking, float period)
{
    blinkState = blinking;
    // Turning blinking off leaves the last period as it was.
    if (blinking != BLINKING_STATE::None)
        blinkPeriod = period;
}

void Button::onLButtonPress()
{
    if (RefPtr<Widget> under = childAt(cursorPosition()))
        under->send(WidgetEvent::LButtonPress);
    // While set, entering or leaving with the mouse does not change the look.
    pressed = true;
    setState(STATE::Active);
    setFocus();
    // Dropping any earlier connection first leaves at most one, so one release cannot click twice.
    releaseConnection.disconnect();
    // The root is used so that a release outside the button is noticed too.
    if (RefPtr<Container> root = owner())
        releaseConnection = root->signalLButtonRelease.connect(sigc::mem_fun(*this, &Button::onRootLButtonRelease));
}

void Button::onLButtonRelease()
{
    if (RefPtr<Widget> under = childAt(cursorPosition()))
        under->send(WidgetEvent::LButtonRelease);
}

void Button::onRootLButtonRelease()
{
    // A click handler may let go of the last other reference.
    RefPtr<Button> keep(this);
    // Only a release over the button is a click; moving off before letting go cancels it.
    if (CheckPointIn(cursorPosition())) {
        signalClick.emit();
        // Set after the handlers, which therefore still see the Active state unless they change
        // it.
        setState(STATE::Hover);
    } else {
        setState(STATE::Normal);
    }
    pressed = false;
    releaseConnection.disconnect();
}

void Button::onClick()
{
    stopBlinking();
    playInterfaceSound(soundSample);
}

void Button::onMouseEnter()
{
    if (tooltip)
        showTooltip();
    if (!pressed)
        setState(STATE::Hover);
}

void Button::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    if (!pressed)
        setState(STATE::Normal);
}

void Button::updateBlink()
{
    if (blinkState == BLINKING_STATE::None)
        return;
    const float now = CurrentFrame().fGameTime;
    // Blinking follows game time. With a period of 0.5 and a last switch at 10.0, the look changes
    // on the first render after 10.5.
    if (now <= blinkLastSwitch + blinkPeriod)
        return;
    const STATE look = blinkState == BLINKING_STATE::Hover ? STATE::Hover : STATE::Active;
    // Alternates between the blinking look and Normal; a button in the third look goes to the
    // blinking one first.
    setState(state != look ? look : STATE::Normal);
    blinkLastSwitch = now;
}

void Button::render(Renderer& renderer)
{
    updateBlink();
    Bin::render(renderer);
}

void Button::Transfer(EdaxArchive& ar)
{
    // Bin's version is passed over, so the inner container is not recorded as the "cell"; the
    // family and the user widget are enough to restore the button.
    Widget::Transfer(ar);
    RecordField(ar, family, "family");
    RefPtr<Widget> previous = userChild;
    RecordField(ar, userChild, "user_widget");
    const bool readFromFile = ar.Has(EDAX_DATA) && ar.Has(EDAX_READ);
    const bool shownInEditor = ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE);
    if (!readFromFile && !shownInEditor)
        return;
    // A widget read in place of the old one takes its place in the button.
    if (previous && previous != userChild && previous->parentContainer() == contents.Get())
        previous->unparent();
    // The fields were filled directly, so the widget still has to be put into contents and the
    // part names worked out again.
    placeUserChild();
    setFamily(family);
}

void Button::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    Bin::scriptSignals(signals);
    signals.push_back(&signalClick);
}

} // namespace Gui
