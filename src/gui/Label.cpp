/*
 * Shows one text in a paragraph style and sizes itself to it. Changes of text or style go through
 * relayout, which applies the measured size only while the label is visible; a hidden label
 * catches up through the show signal that init connects. The same measuring renderer serves the
 * desired size and the minimum width.
 */
#include "gui/Label.h"

#include "edax/RecordField.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"

#include <cstring>

namespace Gui {

RefPtr<Label> Label::create()
{
    return adoptNew(new Label);
}

RefPtr<Label> Label::createWithText(StringA* pBoundText)
{
    RefPtr<Label> held(new Label);
    held->init(pBoundText);
    return held;
}

void Label::init()
{
    init(nullptr);
}

void Label::init(StringA* pBoundText)
{
    boundText = pBoundText;
    style = &Skin::getInstance().getParagraphStyle("");
    minWidth = 0.0f;
    color = 0xFFFFFFFF;
    signalShow.connect(sigc::mem_fun(*this, &Label::relayout));
    Widget::init();
    setStyle("");
}

float2 Label::measure(float maxWidth) const
{
    return style ? Renderer::measuring().measureText(*style, shownText().View(), maxWidth) : float2();
}

float Label::optimalWidth(float)
{
    return measure(Renderer::kUnlimitedWidth).x + kWidthSlack;
}

float Label::optimalHeight(float width)
{
    return measure(width).y;
}

float2 Label::recalcDesiredSize()
{
    const float requested = getSizeRequest().x;
    // A negative request means no width was asked for, so the text is measured without wrapping.
    const float2 measured = measure(requested < 0.0f ? Renderer::kUnlimitedWidth : requested);
    return {measured.x + kWidthSlack, measured.y};
}

void Label::relayout()
{
    if (visibleFlag())
        applyDesiredSize();
}

void Label::setText(const char* pszText)
{
    // A bound label takes its text from the bound string, so this call changes nothing there.
    if (boundText)
        return;
    const std::string_view next = pszText ? std::string_view(pszText) : std::string_view();
    // An unchanged text returns before any measuring, which keeps repeated calls cheap. Null
    // counts as empty.
    if (next == text.View())
        return;
    text = StringA(next.data(), uint32_t(next.size()));
    minWidth = style ? Renderer::measuring().minTextWidth(*style, text.View()) : 0.0f;
    relayout();
}

void Label::setStyle(const StringA& name)
{
    if (name.View() == styleName.View())
        return;
    styleName = name;
    style = &Skin::getInstance().getParagraphStyle(styleName.View());
    relayout();
}

void Label::setParagraphStyle(const ParagraphStyle* pStyle)
{
    // The name is cleared so that a later setStyle with a non-empty name is not mistaken for the
    // current style.
    styleName = StringA();
    style = pStyle ? pStyle : &Skin::getInstance().getParagraphStyle("");
    minWidth = Renderer::measuring().minTextWidth(*style, text.View());
    relayout();
}

void Label::render(Renderer& renderer)
{
    const StringA& shown = shownText();
    if (shown.IsEmpty() || !style)
        return;
    renderer.drawText(*style, shown.View(), globalRect(), clipRect(), color);
}

void Label::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    RecordField(ar, text, "text");
    RecordField(ar, styleName, "style");
    if ((ar.Has(EDAX_READ) && ar.Has(EDAX_DATA)) || (ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE))) {
        // Only the style's name is recorded, so the pointer and the minimum width are worked out
        // again from it.
        style = &Skin::getInstance().getParagraphStyle(styleName.View());
        minWidth = Renderer::measuring().minTextWidth(*style, text.View());
        relayout();
    }
}

} // namespace Gui
