#pragma once
// One text in a paragraph style of the skin. The label lays nothing out
// itself: the renderer measures and draws the text, and the label turns the
// measurements into its size. It shows its own text or a string owned by
// someone else, who rewrites it and asks the label to lay itself out again.

#include "core/StringA.h"
#include "gui/ParagraphStyle.h"
#include "gui/Widget.h"

#include <cstdint>

namespace Gui {

class Label : public Widget {
public:
    // The desired width is this much wider than the measured text.
    static constexpr float kWidthSlack = 0.05f;

    static RefPtr<Label> create();
    // Bound to a string the caller keeps alive as long as the label.
    static RefPtr<Label> createWithText(StringA* pBoundText);

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    float2 recalcDesiredSize() override;
    // The plain init: an unbound label.
    void init() override;
    virtual void setText(const char* pszText);
    virtual void init(StringA* pBoundText);

    const StringA& getText() const noexcept { return text; }
    // The bound string when there is one, else the own text.
    const StringA& shownText() const noexcept { return boundText ? *boundText : text; }
    void setStyle(const StringA& name);
    const StringA& getStyle() const noexcept { return styleName; }
    // A style record of the caller's own, kept alive as long as the label;
    // the style name becomes empty.
    void setParagraphStyle(const ParagraphStyle* pStyle);
    const ParagraphStyle* paragraphStyle() const noexcept { return style; }
    void setColor(uint32_t argb) noexcept { color = argb; }
    uint32_t getColor() const noexcept { return color; }
    float getMinWidth() const noexcept { return minWidth; }
    void setMinWidth(float width) noexcept { minWidth = width; }
    // Takes the optimal size, keeping the pivot point; only while visible.
    void relayout();

    void Transfer(EdaxArchive& ar) override;

protected:
    Label() = default;

private:
    float2 measure(float maxWidth) const;

    StringA text;
    StringA* boundText = nullptr;
    uint32_t color = 0xFFFFFFFF;
    StringA styleName;
    const ParagraphStyle* style = nullptr;
    float minWidth = 0.0f;
};

} // namespace Gui
