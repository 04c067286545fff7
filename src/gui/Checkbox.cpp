/*
 * Puts a toggle button and an optional label into one row and lets the label act for the toggle.
 * init() builds the row and the toggle, so it has to run before setFamily, isDown or setLabel.
 * setLabel ties three of the label's signals to the toggle, and dropLabel or the destructor cuts
 * them.
 */
#include "gui/Checkbox.h"

#include "gui/Box.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"

namespace Gui {

Checkbox::~Checkbox()
{
    // The label may outlive the check box.
    labelEnterConnection.disconnect();
    labelLeaveConnection.disconnect();
    labelPressConnection.disconnect();
}

RefPtr<Checkbox> Checkbox::create()
{
    return adoptNew(new Checkbox);
}

void Checkbox::init()
{
    Container::init();
    box = HBox::create();
    toggle = ToggleButton::create();
    box->packEnd(toggle.Get(), false, Box::Shrink, 0.0f, 0.0f);
    setChild(box.Get());
}

void Checkbox::setFamily(const StringA& name)
{
    toggle->setFamily(name.IsEmpty() ? StringA("Checkbox") : name);
}

bool Checkbox::isDown() const
{
    return toggle->isDown();
}

void Checkbox::dropLabel()
{
    if (label)
        label->unparent();
    labelEnterConnection.disconnect();
    labelLeaveConnection.disconnect();
    labelPressConnection.disconnect();
}

void Checkbox::setLabel(Widget* pLabel, float spacing, bool atEnd)
{
    // Held before dropLabel runs, so passing the label already shown does not lose it while it
    // leaves the row.
    RefPtr<Widget> incoming(pLabel);
    dropLabel();
    label = incoming;
    if (!label)
        return;
    if (atEnd)
        box->packEnd(label.Get(), true, Box::Expand, spacing, 0.0f);
    else
        box->packStart(label.Get(), true, Box::Expand, spacing, 0.0f);
    // The handlers below keep a plain pointer, so their connections must end before the toggle
    // does.
    ToggleButton* pToggle = toggle.Get();
    labelEnterConnection = label->signalMouseEnter.connect([pToggle] { pToggle->signalMouseEnter.emit(); });
    labelLeaveConnection = label->signalMouseLeave.connect([pToggle] { pToggle->signalMouseLeave.emit(); });
    labelPressConnection = label->signalLButtonPress.connect([pToggle] { pToggle->signalClick.emit(); });
}

} // namespace Gui
