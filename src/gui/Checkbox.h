#pragma once
#include "gui/Bin.h"

namespace Gui {

class HBox;
class ToggleButton;

// A toggle button in a row with an optional label. The label answers for
// the toggle: the cursor entering or leaving it reaches the toggle's
// signals, and a press on it clicks the toggle.
class Checkbox : public Bin {
public:
    ~Checkbox() override;
    static RefPtr<Checkbox> create();

    // The toggle's family; empty means "Checkbox".
    virtual void setFamily(const StringA& name);
    void init() override;

    bool isDown() const;
    // The label stands before the toggle unless atEnd, spacing away from
    // its neighbour; null removes it.
    void setLabel(Widget* pLabel, float spacing = 0.0f, bool atEnd = false);
    Widget* getLabel() const noexcept { return label.Get(); }
    ToggleButton* getToggleButton() const noexcept { return toggle.Get(); }

protected:
    Checkbox() = default;

private:
    void dropLabel();

    RefPtr<HBox> box;
    RefPtr<ToggleButton> toggle;
    RefPtr<Widget> label;
    sigc::connection labelEnterConnection;
    sigc::connection labelLeaveConnection;
    sigc::connection labelPressConnection;
};

} // namespace Gui
