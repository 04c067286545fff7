#pragma once
// A skinned bar showing a value within a range by the length of its
// indicator: horizontal bars fill from the left and may carry a centred
// text, vertical ones fill from the bottom.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;

class ProgressBar : public Bin {
public:
    static constexpr const char* kDefaultFamily = "ProgressBar";

    ~ProgressBar() override;

    // The family's sprites F + ".Horizontal" or ".Vertical" + ".Background"
    // and + ".Progress.Icon"; an empty family means "ProgressBar".
    void applySkin(const StringA& family);
    // The range becomes 0..max(maximum, 0) and the value is kept within it.
    void setRange(float maximum);
    // Clamped into the range; only a change moves the indicator.
    void setValue(float newValue);
    // Horizontal bars only: shows the label with the text over the bar.
    void setText(const StringA& text);
    // Lays the indicator out again (after the inner area changed size).
    void refresh();

    uint32_t getOrientation() const noexcept { return orientation; }
    float getValue() const noexcept { return value; }
    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }
    const StringA& getFamily() const noexcept { return family; }
    Image* getBackground() const noexcept { return background.Get(); }
    Image* getIndicator() const noexcept { return indicator.Get(); }
    Label* getLabel() const noexcept { return text.Get(); }
    GenericContainer* getInnerArea() const noexcept { return inner.Get(); }

    void init() override;

protected:
    // 0 horizontal, 1 vertical.
    explicit ProgressBar(uint32_t orientation) noexcept : orientation(orientation) {}

private:
    void updateIndicator();

    uint32_t orientation;
    StringA family;
    RefPtr<Image> background;
    RefPtr<Image> indicator;
    RefPtr<Label> text;
    RefPtr<GenericContainer> inner;
    sigc::connection innerSizeConnection;
    float value = 0.0f;
    float previousValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
};

class HProgressBar : public ProgressBar {
public:
    static RefPtr<HProgressBar> create();

protected:
    HProgressBar() noexcept : ProgressBar(0) {}
};

class VProgressBar : public ProgressBar {
public:
    static RefPtr<VProgressBar> create();

protected:
    VProgressBar() noexcept : ProgressBar(1) {}
};

} // namespace Gui
