#pragma once
#include "gui/ToggleButton.h"

namespace Gui {

// The toggle button of the in-game screens, which give it their own set-up.
class UnitButton : public ToggleButton {
public:
    ~UnitButton() override;
    static RefPtr<UnitButton> create();

protected:
    UnitButton() = default;
};

} // namespace Gui
