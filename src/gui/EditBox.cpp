#include "gui/EditBox.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

EditBox::~EditBox() = default;

RefPtr<EditBox> EditBox::create()
{
    return adoptNew(new EditBox);
}

void EditBox::init()
{
    Bin::init();
    root = GenericContainer::create();
    frame = GenericContainer::create();
    client = GenericContainer::create();
    background = Image::create();
    label = Label::create();
    root->addChild(background.Get(), {0.0f, 0.0f}, 0.0f, false);
    root->addChild(frame.Get(), {0.0f, 0.0f}, 0.0f, false);
    root->addChild(client.Get(), {0.0f, 0.0f}, 0.0f, false);
    client->addChildAnchored(label.Get(), _PIVOT::Center, 0.0f, false);
    setChild(root.Get());
    setFamily("");
}

void EditBox::onSizeChange()
{
    if (!root)
        return;
    const float2 extent = size();
    const float s = strokeWidth;
    root->setSizeRequest(extent.x, extent.y);
    background->setSizeRequest(extent.x, extent.y);
    frame->setSizeRequest(extent.x, extent.y);
    client->setSizeRequest(extent.x - 2.0f * s, extent.y - 2.0f * s);
    label->setSizeRequest(extent.x - 2.0f * s, extent.y - 2.0f * s);
    root->moveChild(client.Get(), {s, s});
}

void EditBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    if (frame)
        frame->setStrokeFamily(family + ".Stroke", true);
    if (background)
        background->setBitmap(family + ".BgImage", true);
    if (label)
        label->setStyle(family + ".Font");
}

void EditBox::setText(const StringA& newText, uint32_t caret)
{
    if (!label)
        return;
    text = newText;
    updateDisplayText();
    setCaretPos(caret);
}

void EditBox::updateDisplayText()
{
    if (!passwordMode) {
        displayText = text;
        return;
    }
    displayText.SetLength(text.GetLength(), false);
    std::fill_n(displayText.GetBuffer(), text.GetLength(), '*');
}

void EditBox::setCaretPos(uint32_t position)
{
    const uint32_t length = displayText.GetLength();
    if (position > length && position != kNoCaret)
        position = length;
    caretPos = position;
    if (!label)
        return;
    if (position == kNoCaret || !inFocus()) {
        label->setText(displayText.c_str());
        return;
    }
    StringA shown = displayText.Left(position);
    shown += caretChar;
    shown += displayText.Substr(position);
    label->setText(shown.c_str());
}

void EditBox::setMaxCharCount(uint32_t count)
{
    caretPos = std::min(caretPos, count);
    maxChars = count;
    if (text.GetLength() > count)
        text = text.Left(count);
    updateDisplayText();
    setCaretPos(caretPos);
}

void EditBox::setPasswordMode(bool mode)
{
    if (mode == passwordMode)
        return;
    passwordMode = mode;
    updateDisplayText();
    setCaretPos(caretPos);
}

void EditBox::setAcceptableSymbols(const StringA& symbols, bool accept)
{
    acceptableSymbols = symbols;
    rejectListed = !accept;
}

bool EditBox::accepts(char symbol) const
{
    if (acceptableSymbols.IsEmpty())
        return true;
    const bool listed = acceptableSymbols.Find(symbol) >= 0;
    return listed != rejectListed;
}

void EditBox::onTakeFocus()
{
    Bin::onTakeFocus();
    setCaretPos(kCaretAtEnd);
}

void EditBox::onLooseFocus()
{
    Bin::onLooseFocus();
    if (label)
        label->setText(displayText.c_str());
    signalEditFinished.emit();
}

void EditBox::onLButtonPress()
{
    // Typed keys belong to the box, not to the game's key commands.
    setCapturesKeyboard(true);
    setFocus();
    if (tooltip)
        hideTooltip();
}

void EditBox::onKeyPress(uint32_t code)
{
    Bin::onKeyPress(code);
    if (!label || !inFocus())
        return;
    const auto key = uint8_t(code & 0xFF);
    if (code & keys::kVirtual) {
        onVirtual(key);
        return;
    }
    switch (key) {
    case keys::kEnter:
        cancelFocus();
        break;
    case keys::kBackspace:
        // Only a caret inside the text or at its end has a character
        // before it; the hidden caret has none.
        if (caretPos > 0 && caretPos <= text.GetLength())
            setText(text.Left(caretPos - 1) + text.Substr(caretPos), caretPos - 1);
        break;
    default:
        typeCharacter(char(key));
        break;
    }
}

void EditBox::onVirtual(uint8_t key)
{
    switch (key) {
    case keys::kEnter:
    case keys::kEscape:
        cancelFocus();
        break;
    case keys::kDelete:
        if (caretBeforeCharacter())
            setText(text.Left(caretPos) + text.Substr(caretPos + 1), caretPos);
        break;
    case keys::kLeft:
        if (caretPos > 0)
            setCaretPos(caretPos - 1);
        break;
    case keys::kRight:
        setCaretPos(caretPos + 1);
        break;
    default:
        break;
    }
}

void EditBox::typeCharacter(char symbol)
{
    // A zero byte would end the text where it stands.
    if (symbol == '\0' || text.GetLength() >= maxChars || !accepts(symbol))
        return;
    if (caretPos > text.GetLength()) {
        // No caret shown: the character has nowhere to go, and the caret
        // comes back at the end.
        setText(text, caretPos + 1);
        return;
    }
    StringA typed = text.Left(caretPos);
    typed += symbol;
    typed += text.Substr(caretPos);
    setText(typed, caretPos + 1);
}

} // namespace Gui
