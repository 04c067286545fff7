/*
 * Edits a one-line text and draws it, caret included, through a label. The text itself is m_sText;
 * updateDisplayText derives m_sDisplayText from it with the same length, and setCaretPos writes
 * that string to the label with the caret character inserted. setText runs these steps in this
 * order, since the caret is clamped against the display text. Keys that change the text end in
 * setText, while a new limit or password mode reruns only the last two steps.
 */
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
    m_nCaretPos = 0;
    m_caretSymbol = '|';
    m_sAcceptableSymbols = "";
    m_pFrame = GenericContainer::create();
    m_pStroke = GenericContainer::create();
    m_pTextArea = GenericContainer::create();
    m_pBgImage = Image::create();
    m_pLabel = Label::create();
    m_pFrame->addChild(m_pBgImage.Get(), {0.0f, 0.0f}, 0.0f, false);
    m_pFrame->addChild(m_pStroke.Get(), {0.0f, 0.0f}, 0.0f, false);
    m_pFrame->addChild(m_pTextArea.Get(), {0.0f, 0.0f}, 0.0f, false);
    m_pTextArea->addChildAnchored(m_pLabel.Get(), _PIVOT::Center, 0.0f, false);
    setChild(m_pFrame.Get());
    // Comes after the parts are made: setFamily skips null parts, so an earlier call would leave
    // them without a skin.
    setFamily("");
}

void EditBox::onSizeChange()
{
    if (!m_pFrame)
        return;
    const float2 extent = size();
    const float s = m_fStrokeWidth;
    m_pFrame->setSizeRequest(extent.x, extent.y);
    m_pBgImage->setSizeRequest(extent.x, extent.y);
    m_pStroke->setSizeRequest(extent.x, extent.y);
    // With a stroke of 0.03, a box of 1.0 by 0.2 gets a text area of 0.94 by 0.14, which the move
    // below puts at (0.03, 0.03).
    m_pTextArea->setSizeRequest(extent.x - 2.0f * s, extent.y - 2.0f * s);
    m_pLabel->setSizeRequest(extent.x - 2.0f * s, extent.y - 2.0f * s);
    m_pFrame->moveChild(m_pTextArea.Get(), {s, s});
}

void EditBox::setFamily(const StringA& name)
{
    m_sFamily = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    if (m_pStroke)
        m_pStroke->setStrokeFamily(m_sFamily + ".Stroke", true);
    if (m_pBgImage)
        m_pBgImage->setBitmap(m_sFamily + ".BgImage", true);
    if (m_pLabel)
        m_pLabel->setStyle(m_sFamily + ".Font");
}

void EditBox::setText(const StringA& newText, uint32_t caret)
{
    if (!m_pLabel)
        return;
    // Neither the length limit nor the symbol filter applies to a text set here; typeCharacter
    // checks both before it calls.
    m_sText = newText;
    updateDisplayText();
    setCaretPos(caret);
}

void EditBox::updateDisplayText()
{
    if (!m_bPasswordMode) {
        m_sDisplayText = m_sText;
        return;
    }
    // One asterisk per character keeps both strings equally long, so a caret position is valid in
    // either.
    m_sDisplayText.SetLength(m_sText.GetLength(), false);
    std::fill_n(m_sDisplayText.GetBuffer(), m_sText.GetLength(), '*');
}

void EditBox::setCaretPos(uint32_t position)
{
    const uint32_t length = m_sDisplayText.GetLength();
    // kNoCaret must escape the clamp or it would turn into the end position; kCaretAtEnd relies on
    // the clamp. In "abc", position 9 becomes 3.
    if (position > length && position != kNoCaret)
        position = length;
    m_nCaretPos = position;
    if (!m_pLabel)
        return;
    // Without the focus the position is still stored, but the text is shown bare. With it, "abc"
    // and position 1 show as "a|bc".
    if (position == kNoCaret || !inFocus()) {
        m_pLabel->setText(m_sDisplayText.c_str());
        return;
    }
    StringA shown = m_sDisplayText.Left(position);
    shown += m_caretSymbol;
    shown += m_sDisplayText.Substr(position);
    m_pLabel->setText(shown.c_str());
}

void EditBox::setMaxCharCount(uint32_t count)
{
    // With "abcdef", the caret at 5 and a limit of 4, the text becomes "abcd" and the caret 4.
    m_nCaretPos = std::min(m_nCaretPos, count);
    m_nMaxCharCount = count;
    if (m_sText.GetLength() > count)
        m_sText = m_sText.Left(count);
    updateDisplayText();
    setCaretPos(m_nCaretPos);
}

void EditBox::setPasswordMode(bool mode)
{
    if (mode == m_bPasswordMode)
        return;
    m_bPasswordMode = mode;
    updateDisplayText();
    setCaretPos(m_nCaretPos);
}

void EditBox::setAcceptableSymbols(const StringA& symbols, bool accept)
{
    m_sAcceptableSymbols = symbols;
    m_bSymbolsExcluded = !accept;
}

bool EditBox::accepts(char symbol) const
{
    if (m_sAcceptableSymbols.IsEmpty())
        return true;
    // Find gives an index, so 0 is a match too. With "0123456789" listed, '7' passes when accept
    // was true (true != false) and is refused when it was false (true != true).
    const bool listed = m_sAcceptableSymbols.Find(symbol) >= 0;
    return listed != m_bSymbolsExcluded;
}

void EditBox::onTakeFocus()
{
    Bin::onTakeFocus();
    setCaretPos(kCaretAtEnd);
}

void EditBox::onLooseFocus()
{
    Bin::onLooseFocus();
    // Writes the label directly, which removes the caret character but leaves m_nCaretPos as it
    // was. Listeners of the signal run after this.
    if (m_pLabel)
        m_pLabel->setText(m_sDisplayText.c_str());
    m_signalEditEnd.emit();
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
    if (!m_pLabel || !inFocus())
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
        if (m_nCaretPos > 0 && m_nCaretPos <= m_sText.GetLength())
            setText(m_sText.Left(m_nCaretPos - 1) + m_sText.Substr(m_nCaretPos), m_nCaretPos - 1);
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
        // The caret stays put while the text closes up: "abcd" with the caret at 1 gives "a" +
        // "cd".
        if (caretBeforeCharacter())
            setText(m_sText.Left(m_nCaretPos) + m_sText.Substr(m_nCaretPos + 1), m_nCaretPos);
        break;
    case keys::kLeft:
        if (m_nCaretPos > 0)
            setCaretPos(m_nCaretPos - 1);
        break;
    case keys::kRight:
        // Needs no bound check, as setCaretPos clamps. From kNoCaret the sum is kCaretAtEnd, so a
        // hidden caret returns at the end.
        setCaretPos(m_nCaretPos + 1);
        break;
    default:
        break;
    }
}

void EditBox::typeCharacter(char symbol)
{
    // A zero byte would end the text where it stands.
    if (symbol == '\0' || m_sText.GetLength() >= m_nMaxCharCount || !accepts(symbol))
        return;
    if (m_nCaretPos > m_sText.GetLength()) {
        // No caret shown: the character has nowhere to go, and the caret
        // comes back at the end.
        setText(m_sText, m_nCaretPos + 1);
        return;
    }
    // Typing 'b' into "ac" with the caret at 1 gives "abc" and caret 2.
    StringA typed = m_sText.Left(m_nCaretPos);
    typed += symbol;
    typed += m_sText.Substr(m_nCaretPos);
    setText(typed, m_nCaretPos + 1);
}

} // namespace Gui
