#pragma once
#include "gui/BarTrack.h"
#include "gui/Bin.h"
#include "gui/Image.h"

#include <cstdint>

namespace Gui {

// A plain slider: a groove and a knob whose value snaps to multiples of a
// step counted from 0, then stays within the range.
class SliderBar : public Bin {
public:
    sigc::signal<void()> signalValueChange;

    ~SliderBar() override;

    virtual void onValueChange();
    virtual void onSliderPress();

    void setValue(float newValue);
    // The value is neither clamped nor signalled.
    void setRange(float newMin, float newMax);
    // 0 or less turns snapping off; the value is not snapped again.
    void setStep(float newStep) noexcept { step = newStep; }
    void setFamily(const StringA& name);
    bool isSliderVisible() const;
    void setSliderVisible(bool flag);

    float getValue() const noexcept { return value; }
    float getRangeMin() const noexcept { return rangeMin; }
    float getRangeMax() const noexcept { return rangeMax; }
    float getStep() const noexcept { return step; }
    const StringA& getFamily() const noexcept { return family; }
    uint32_t getOrientation() const noexcept { return m_bar.orientation(); }
    Button* knob() const noexcept { return m_bar.button.Get(); }
    GenericContainer* track() const noexcept { return m_bar.track.Get(); }

    void init() override;

protected:
    explicit SliderBar(uint32_t orientation) : m_bar(orientation) {}

private:
    void moveKnob();

    StringA family;
    RefPtr<Image> background;
    BarTrack m_bar;
    float value = 0.0f;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    float step = 0.1f;
    sigc::connection knobSizeConnection;
};

class HSliderBar : public SliderBar {
public:
    static RefPtr<HSliderBar> create();

protected:
    HSliderBar() : SliderBar(0) {}
};

class VSliderBar : public SliderBar {
public:
    static RefPtr<VSliderBar> create();

protected:
    VSliderBar() : SliderBar(1) {}
};

} // namespace Gui
