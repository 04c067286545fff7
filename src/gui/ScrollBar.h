#pragma once
#include "gui/BarTrack.h"
#include "gui/Bin.h"
#include "gui/Image.h"

#include <cstdint>

namespace Gui {

// Where a view stands within a longer content: two arrow buttons and a track
// with a draggable thumb whose length shows the visible part of the range.
// The value always lies within the range after any setter and is signalled
// only when it changes.
class ScrollBar : public Bin {
public:
    // Ranges no wider than this place the thumb at the start.
    static constexpr float kRangeTolerance = 1.1920929e-07f;

    sigc::signal<void()> SignalScroll;

    ~ScrollBar() override;

    virtual void onScroll();
    virtual void stepBack();
    virtual void stepForward();
    virtual void onSliderPress();

    void setValue(float newValue);
    void setRange(float newMin, float newMax);
    // The visible part of the range; never more than the range's width.
    void setScale(float newScale);
    void setIncrement(float newIncrement) noexcept { increment = newIncrement; }
    void setFamily(const StringA& name);

    float getValue() const noexcept { return value; }
    float getRangeMin() const noexcept { return rangeMin; }
    float getRangeMax() const noexcept { return rangeMax; }
    float getScale() const noexcept { return scale; }
    float getIncrement() const noexcept { return increment; }
    const StringA& getFamily() const noexcept { return family; }
    uint32_t getOrientation() const noexcept { return m_bar.orientation(); }

    Button* firstButton() const noexcept { return first.Get(); }
    Button* secondButton() const noexcept { return second.Get(); }
    Button* thumb() const noexcept { return m_bar.button.Get(); }
    GenericContainer* track() const noexcept { return m_bar.track.Get(); }

    void onSizeChange() override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void init() override;
    void Transfer(EdaxArchive& ar) override;

protected:
    explicit ScrollBar(uint32_t orientation) : m_bar(orientation) {}

private:
    void moveThumb();
    void rescale() { setScale(scale); }
    void squareParts();

    StringA family;
    RefPtr<Image> background;
    RefPtr<Button> first;
    RefPtr<Image> firstIcon;
    RefPtr<Button> second;
    RefPtr<Image> secondIcon;
    RefPtr<Image> thumbIcon;
    BarTrack m_bar;
    float value = 0.0f;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    float scale = 0.1f;
    float increment = 0.1f;
    sigc::connection thumbSizeConnection;
};

class HScrollBar : public ScrollBar {
public:
    static RefPtr<HScrollBar> create();

protected:
    HScrollBar() : ScrollBar(0) {}
};

class VScrollBar : public ScrollBar {
public:
    static RefPtr<VScrollBar> create();

protected:
    VScrollBar() : ScrollBar(1) {}
};

// The back buffer's width over its height (1 without a device): the factor
// that makes a height as long on screen as the same width.
float ScreenAspect();

} // namespace Gui
