/*
 * Edits one line of text that slides behind a fixed window, so that the caret stays in view. The
 * label holds the current text, and committedText the one Escape restores. Key edits go through
 * replaceText, which sets the label and then calls setCaretPos; that clamps the position, places
 * the caret image at the measured width of the text before it and scrolls textHolder. Clicks take
 * the reverse way: boundaryNearest searches those widths for the position closest to the cursor.
 */
#include "gui/Entry.h"

#include "config/FrameValues.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/Renderer.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// The text holder has no size limit of its own: the window clips it.
constexpr float kUnbounded = 1.0e12f;

} // namespace

Entry::~Entry() = default;

RefPtr<Entry> Entry::create()
{
    return adoptNew(new Entry);
}

void Entry::init()
{
    caretPos = 0;
    Bin::init();
    RefPtr<StretchingContainer> outer = StretchingContainer::create();
    RefPtr<StretchingContainer> inner = StretchingContainer::create();
    textHolder = GenericContainer::create();
    window = GenericContainer::create();
    background = Image::create();
    label = Label::create();
    caret = Image::create();
    background->setSizeRequest(0.0f, 0.0f);
    textHolder->setSizeRequest(kUnbounded, kUnbounded);
    textHolder->addChildAnchored(label.Get(), _PIVOT::TopLeft, -1.0f, false);
    textHolder->addChildAnchored(caret.Get(), _PIVOT::TopLeft, 0.0f, false);
    inner->setBorderWidth(kInset);
    inner->addChild(window.Get(), 0.0f);
    window->addChildAnchored(textHolder.Get(), _PIVOT::TopLeft, 0.0f, false);
    outer->addChild(background.Get(), 0.0f);
    outer->addChild(inner.Get(), 0.0f);
    // setFamily uses the background, label and caret unchecked, so all three must exist by now.
    setFamily("");
    caret->hide();
    setChild(outer.Get());
}

void Entry::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    background->setBitmap(family + ".Background", true);
    label->setStyle(family + ".Font");
    caret->setBitmap(family + ".Cursor", true);
    setStrokeFamily(family + ".Stroke", true);
    // The caret is as tall as a line of text.
    const ParagraphStyle* pStyle = label->paragraphStyle();
    // The sample has a letter that rises and one that descends, so its height spans the line.
    // Without a style the caret gets no height.
    const float lineHeight = pStyle ? Renderer::measuring().measureText(*pStyle, "fg", Renderer::kUnlimitedWidth).y : 0.0f;
    caret->setSizeRequest(caret->size().x, lineHeight);
    // Stays last: optimalHeight is computed from the caret's height, which has just changed.
    applyDesiredSize();
}

const StringA& Entry::getText() const
{
    return label->getText();
}

float Entry::optimalHeight(float)
{
    // Before init there is no caret, and the height is the two insets alone.
    return (caret ? caret->size().y : 0.0f) + 2.0f * kInset;
}

float Entry::prefixWidth(uint32_t count) const
{
    const ParagraphStyle* pStyle = label->paragraphStyle();
    if (!pStyle)
        return 0.0f;
    // A count past the end is cut to the text's length by substr.
    const std::string_view prefix = getText().View().substr(0, count);
    Renderer& measuring = Renderer::measuring();
    float width = measuring.measureText(*pStyle, prefix, Renderer::kUnlimitedWidth).x;
    // A layout drops a trailing blank; the caret goes past it.
    if (!prefix.empty() && prefix.back() == ' ')
        width += measuring.measureText(*pStyle, " ", Renderer::kUnlimitedWidth).x;
    return width;
}

void Entry::setCaretPos(int32_t position)
{
    const auto length = int32_t(getText().GetLength());
    // Callers may pass one step too far either way, as the arrow keys do.
    caretPos = std::clamp(position, 0, length);
    const float w = prefixWidth(uint32_t(caretPos));
    // The position is relative to the holder, so scrolling moves caret and text together.
    caret->setPosition({textHolder->leftBorderWidth() + w, caret->position().y});

    // Scroll the holder so that the caret lies inside the window.
    const float visible = window->size().x;
    const float holderY = textHolder->position().y;
    float x0 = textHolder->position().x;
    // A caret left of the window is brought to about a quarter of its width, one right of it to
    // three quarters. With visible 4, x0 0 and w 10, x0 becomes 3 - 10 = -7. Going back to w 2
    // gives trunc(1 - 2) = -1, and the caret shows at 1.
    if (x0 + w < 0.0f)
        x0 = std::min(std::trunc(0.25f * visible - w), 0.0f);
    else if (x0 + w > visible)
        x0 = 0.75f * visible - w;
    textHolder->setPosition({x0, holderY});
    // No empty room after the end of a scrolled text.
    const float whole = prefixWidth(uint32_t(length));
    const float rest = std::min(std::trunc(visible - whole), 0.0f);
    // In the example with w 10 at the end of the text, whole is 10 and rest -6. As -6 is greater
    // than -7, the holder moves to -6.2 and the caret shows at 3.8, near the right edge.
    if (rest > x0)
        textHolder->setPosition({rest - 0.2f, holderY});
}

void Entry::replaceText(const StringA& newText, int32_t newCaret)
{
    label->setText(newText.c_str());
    setCaretPos(newCaret);
}

void Entry::setText(const StringA& newText)
{
    // A text set from code counts as committed, so Escape returns to it.
    committedText = newText;
    replaceText(newText, int32_t(newText.GetLength()));
}

void Entry::onKeyPress(uint32_t code)
{
    Bin::onKeyPress(code);
    if (!inFocus())
        return;
    // Refers to the label's own string, so each branch builds its new text in full before
    // replaceText overwrites the label.
    const StringA& text = getText();
    const auto length = int32_t(text.GetLength());
    if (code >= 32 && code <= 127) {
        StringA typed = text.Left(uint32_t(caretPos));
        typed += char(code);
        typed += text.Substr(uint32_t(caretPos));
        replaceText(typed, caretPos + 1);
        return;
    }
    switch (code) {
    case keys::kBackspace:
        // "abc" with the caret at 2 becomes "a" + "c", and the caret 1.
        if (caretPos > 0)
            replaceText(text.Left(uint32_t(caretPos - 1)) + text.Substr(uint32_t(caretPos)), caretPos - 1);
        break;
    case keys::virtualKey(keys::kDelete):
        if (caretPos < length)
            replaceText(text.Left(uint32_t(caretPos)) + text.Substr(uint32_t(caretPos + 1)), caretPos);
        break;
    case keys::virtualKey(keys::kLeft):
        setCaretPos(caretPos - 1);
        break;
    case keys::virtualKey(keys::kRight):
        setCaretPos(caretPos + 1);
        break;
    case keys::virtualKey(keys::kHome):
        setCaretPos(0);
        break;
    case keys::virtualKey(keys::kEnd):
        setCaretPos(length);
        break;
    case keys::kEnter:
        // Committed before the signal, so a handler that calls setText has the last word on what
        // Escape restores.
        committedText = text;
        signalAccept.emit();
        break;
    case keys::virtualKey(keys::kEscape):
        // The old text is back before the signal, so handlers of signalCancel read the restored
        // one.
        replaceText(committedText, int32_t(committedText.GetLength()));
        signalCancel.emit();
        break;
    default:
        break;
    }
}

int32_t Entry::boundaryNearest(float x) const
{
    // Halves the range between lo and hi, relying on widths that grow with the count. With
    // boundaries at 0, 1, 2 and 3 and x 1.7, the range 0..3 shrinks to 1..3 and then 1..2.
    uint32_t lo = 0;
    uint32_t hi = getText().GetLength();
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (x > prefixWidth(mid))
            lo = mid;
        else
            hi = mid;
    }
    // For x 1.7 the distances are 0.7 and 0.3, so 2 wins; a tie goes left. A click before the text
    // gives 0, one past it the length.
    return int32_t(x - prefixWidth(lo) <= prefixWidth(hi) - x ? lo : hi);
}

void Entry::onLButtonPress()
{
    // Must precede setCaretPos below: onTakeFocus puts the caret at the end and would undo the
    // clicked position.
    setFocus();
    if (tooltip)
        hideTooltip();
    // Measured from where the text starts, however far it is scrolled.
    const float x = cursorPosition().x - textHolder->globalRect().left - textHolder->leftBorderWidth();
    setCaretPos(boundaryNearest(x));
}

void Entry::onTakeFocus()
{
    Bin::onTakeFocus();
    caret->show();
    setCaretPos(int32_t(getText().GetLength()));
    // Escape goes back to the text as it stood when the focus came.
    committedText = getText();
}

void Entry::onLooseFocus()
{
    Bin::onLooseFocus();
    // An edit not confirmed with Enter stays in the label; it is neither committed nor undone
    // here.
    caret->hide();
}

void Entry::onMouseEnter()
{
    Bin::onMouseEnter();
    showTooltip();
}

void Entry::onMouseLeave()
{
    Bin::onMouseLeave();
    hideTooltip();
    // The query may yield nothing or a widget that is no Cursor; both are passed over.
    if (RefPtr<Widget> pointer = cursorQuery().Emit())
        if (auto* pCursor = dynamic_cast<Cursor*>(pointer.Get()))
            pCursor->setAppearance(Cursor::Arrow);
}

void Entry::render(Renderer& renderer)
{
    if (inFocus()) {
        // Odd half-seconds of the real-time clock show the caret.
        const auto halves = int64_t(std::ceil(2.0 * double(CurrentFrame().fRealTime)));
        // At 0.2 s the ceiling of 0.4 is 1, odd, and the caret shows; at 0.7 s the ceiling of 1.4
        // is 2, and it hides.
        caret->show(halves % 2 != 0);
    }
    Bin::render(renderer);
}

} // namespace Gui
