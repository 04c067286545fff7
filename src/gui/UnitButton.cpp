#include "gui/UnitButton.h"

#include "gui/WidgetFactory.h"

namespace Gui {

UnitButton::~UnitButton() = default;

RefPtr<UnitButton> UnitButton::create()
{
    return adoptNew(new UnitButton);
}

} // namespace Gui
