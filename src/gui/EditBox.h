#pragma once
// The skinned one-line input of the menus and network screens (names,
// passwords, chat): the text shows in a label with a caret character drawn
// into it, typed characters pass a filter and a length limit, and the text
// can be masked. Keys are taken only while the box holds the focus.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;

class EditBox : public Bin {
public:
    // The caret position at which no caret is drawn.
    static constexpr uint32_t kNoCaret = 0xFFFFFFFE;
    // Any position past the text puts the caret at its end.
    static constexpr uint32_t kCaretAtEnd = 0xFFFFFFFF;
    static constexpr const char* kDefaultFamily = "NewMenu.EditBox";

    ~EditBox() override;
    static RefPtr<EditBox> create();

    void onTakeFocus() override;
    void onLooseFocus() override;
    void onLButtonPress() override;
    void onKeyPress(uint32_t code) override;
    void onSizeChange() override;
    void init() override;
    // Every change of the text comes through here; nothing happens while
    // the box has no label.
    virtual void setText(const StringA& newText, uint32_t caret);
    // The script form: the caret goes to the end.
    void setText(const StringA& newText) { setText(newText, kCaretAtEnd); }

    const StringA& getText() const noexcept { return m_sText; }
    const StringA& getDisplayText() const noexcept { return m_sDisplayText; }
    void setCaretPos(uint32_t position = kCaretAtEnd);
    uint32_t getCaretPos() const noexcept { return m_nCaretPos; }
    void setMaxCharCount(uint32_t count);
    uint32_t getMaxCharCount() const noexcept { return m_nMaxCharCount; }
    void setPasswordMode(bool mode);
    bool getPasswordMode() const noexcept { return m_bPasswordMode; }
    // With accept the listed characters are the only ones typed; without it
    // they are the ones refused. An empty list accepts everything.
    void setAcceptableSymbols(const StringA& symbols, bool accept);
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return m_sFamily; }
    // The text area's inset; it takes effect at the next layout.
    void setStrokeWidth(float width) noexcept { m_fStrokeWidth = width; }
    float getStrokeWidth() const noexcept { return m_fStrokeWidth; }

    Label* getLabel() const noexcept { return m_pLabel.Get(); }

protected:
    EditBox() = default;

private:
    void updateDisplayText();
    bool accepts(char symbol) const;
    void typeCharacter(char symbol);
    void onVirtual(uint8_t key);
    // Whether the caret lies on a character of the text (not at its end,
    // and not hidden).
    bool caretBeforeCharacter() const noexcept { return m_nCaretPos < m_sText.GetLength(); }

    RefPtr<Label> m_pLabel;
    RefPtr<Image> m_pBgImage;
    // The box's single child, holding the background, the stroke and the
    // text area.
    RefPtr<GenericContainer> m_pFrame;
    RefPtr<GenericContainer> m_pStroke;
    RefPtr<GenericContainer> m_pTextArea;
    float m_fStrokeWidth = 0.03f;
    StringA m_sFamily;
    // Set by init.
    char m_caretSymbol = '\0';
    uint32_t m_nCaretPos = 0;
    uint32_t m_nMaxCharCount = 0xFFFFFFFF;
    StringA m_sDisplayText;
    StringA m_sText;
    bool m_bPasswordMode = false;
    // When set, the listed symbols are the refused ones.
    bool m_bSymbolsExcluded = false;
    StringA m_sAcceptableSymbols;

public:
    // Emitted when the box loses the focus; declared last, so it goes first.
    sigc::signal<void()> m_signalEditEnd;
};

} // namespace Gui
