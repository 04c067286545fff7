#pragma once
#include "gui/Button.h"

namespace Gui {

// A button with a down flag that flips on every click, and a second set of
// skin parts for each look while down.
class ToggleButton : public Button {
public:
    ~ToggleButton() override;
    static RefPtr<ToggleButton> create();

    // The current family again changes nothing; a new one also takes the
    // down parts, falling back to the normal sprite and the plain frame.
    void setFamily(const StringA& name) override;
    // A click flips the flag after the button's own click work.
    void onClick() override;
    // While down the down parts of the look are shown.
    void setState(STATE newState) override;
    void init() override;

    bool isDown() const noexcept { return down; }
    // The look follows at once.
    void setDown(bool flag);

protected:
    ToggleButton() = default;

    bool down = false;
    StringA spriteDown;
    StringA spriteDownActive;
    StringA spriteDownHover;
    StringA strokeDown;
    StringA strokeDownActive;
    StringA strokeDownHover;
};

} // namespace Gui
