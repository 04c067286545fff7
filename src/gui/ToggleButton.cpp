/*
 * Keeps a down flag beside the button's own state and puts the down parts over the base look:
 * onClick and setDown change the flag, then pass the present state through setState to redraw.
 */
#include "gui/ToggleButton.h"

#include "gui/WidgetFactory.h"

namespace Gui {

ToggleButton::~ToggleButton() = default;

RefPtr<ToggleButton> ToggleButton::create()
{
    return adoptNew(new ToggleButton);
}

void ToggleButton::init()
{
    down = false;
    Button::init();
}

void ToggleButton::setFamily(const StringA& name)
{
    const StringA newFamily = name.IsEmpty() ? StringA("Button") : name;
    if (newFamily == family)
        return;
    family = newFamily;
    // The plain down sprite is looked up first because it is the fallback of the active and hover
    // ones; the strokes follow the same order.
    spriteDown = spritePart(".Down", family + ".Normal");
    spriteDownActive = spritePart(".DownActive", spriteDown);
    spriteDownHover = spritePart(".DownHover", spriteDown);
    strokeDown = strokePart(".Stroke.Down", family + ".Stroke");
    strokeDownActive = strokePart(".Stroke.DownActive", strokeDown);
    strokeDownHover = strokePart(".Stroke.DownHover", strokeDown);
    Button::setFamily(family);
}

void ToggleButton::setState(STATE newState)
{
    Button::setState(newState);
    // The base has already handled the state, so a button that is not down needs nothing more.
    if (!down)
        return;
    switch (newState) {
    case STATE::Normal:
        showParts(spriteDown, strokeDown);
        break;
    case STATE::Hover:
        showParts(spriteDownHover, strokeDownHover);
        break;
    case STATE::Active:
        showParts(spriteDownActive, strokeDownActive);
        break;
    }
}

void ToggleButton::onClick()
{
    Button::onClick();
    down = !down;
    setState(state);
}

void ToggleButton::setDown(bool flag)
{
    down = flag;
    setState(state);
}

} // namespace Gui
