#pragma once
// The small window a widget shows near the cursor while the cursor rests on
// it: a text of the skin's tooltip table over a background picture, no
// wider than the record allows. Its owner places it on the tooltip layer at
// once and it draws from its due time on. It is never pickable, so clicks
// always reach the widgets under it.

#include "core/StringA.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"

namespace Gui {

class TooltipWnd : public GenericContainer {
public:
    // The offset that means "none": the window then stands above the cursor.
    static constexpr float2 kNoOffset{0.001f, -2003.0f};
    // The look of a tooltip record that names none.
    static constexpr const char* kDefaultLook = "tooltip_default";
    // Added to the text's size on each side in all.
    static constexpr float kMargin = 0.5f;

    ~TooltipWnd() override;
    static RefPtr<TooltipWnd> create();

    void render(Renderer& renderer) override;
    void init() override;

    // Shows the tooltip record of the id, wrapped at the record's width.
    void setText(const StringA& id);
    // Assembles the window around the label's present text in the given
    // look, without a width limit.
    void setLook(const StringA& bitmap, const StringA& style);
    // The label's text as it stands, unwrapped; the window is assembled by
    // setLook.
    void setLabelText(const StringA& labelText);
    // A fixed place on the screen: x is where the window's centre goes, y its
    // top.
    void setOffset(float2 point);

    const StringA& getText() const noexcept { return text; }
    bool hasOffset() const noexcept { return offset.x != kNoOffset.x || offset.y != kNoOffset.y; }
    float2 getOffset() const noexcept { return offset; }
    bool isFixedPosition() const noexcept { return fixedPosition; }
    // Real time in seconds from which the window draws.
    void setDueTime(float seconds) noexcept { dueTime = seconds; }
    float getDueTime() const noexcept { return dueTime; }
    Label* getLabel() const noexcept { return label.Get(); }
    Image* getBackground() const noexcept { return background.Get(); }

protected:
    TooltipWnd() = default;

private:
    // Sizes the window to the label plus the margin, the background
    // stretched under it and the label centred on top.
    void assemble();

    bool fixedPosition = false;
    float2 offset = kNoOffset;
    StringA text;
    RefPtr<Image> background;
    RefPtr<Label> label;
    float dueTime = 0.0f;
};

} // namespace Gui
