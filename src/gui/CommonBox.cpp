#include "gui/CommonBox.h"

#include "gui/WidgetFactory.h"

namespace Gui {

RefPtr<CommonBox> CommonBox::create()
{
    return adoptNew(new CommonBox);
}

void CommonBox::init()
{
    VBox::init();
    row = HBox::create();
}

void CommonBox::addItem(Widget* pChild, float rowPad1, float columnPad1, float rowPad2, float columnPad2)
{
    row->packEnd(pChild, false, Shrink, rowPad1, rowPad2);
    // Packing moves a widget that has a parent, so the row ends up last.
    packEnd(row.Get(), false, Shrink, columnPad1, columnPad2);
}

void CommonBox::clear()
{
    row->clear();
    if (row->parentContainer() == this)
        row->unparent();
}

} // namespace Gui
