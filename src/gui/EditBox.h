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

    // Emitted when the box loses the focus.
    sigc::signal<void()> signalEditFinished;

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

    const StringA& getText() const noexcept { return text; }
    const StringA& getDisplayText() const noexcept { return displayText; }
    void setCaretPos(uint32_t position = kCaretAtEnd);
    uint32_t getCaretPos() const noexcept { return caretPos; }
    void setMaxCharCount(uint32_t count);
    uint32_t getMaxCharCount() const noexcept { return maxChars; }
    void setPasswordMode(bool mode);
    bool getPasswordMode() const noexcept { return passwordMode; }
    // With accept the listed characters are the only ones typed; without it
    // they are the ones refused. An empty list accepts everything.
    void setAcceptableSymbols(const StringA& symbols, bool accept);
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    // The client's inset; it takes effect at the next layout.
    void setStrokeWidth(float width) noexcept { strokeWidth = width; }
    float getStrokeWidth() const noexcept { return strokeWidth; }

    Label* getLabel() const noexcept { return label.Get(); }

protected:
    EditBox() = default;

private:
    void updateDisplayText();
    bool accepts(char symbol) const;
    void typeCharacter(char symbol);
    void onVirtual(uint8_t key);
    // Whether the caret lies on a character of the text (not at its end,
    // and not hidden).
    bool caretBeforeCharacter() const noexcept { return caretPos < text.GetLength(); }

    RefPtr<Label> label;
    RefPtr<Image> background;
    RefPtr<GenericContainer> root;
    RefPtr<GenericContainer> frame;
    RefPtr<GenericContainer> client;
    float strokeWidth = 0.0f;
    StringA family{kDefaultFamily};
    char caretChar = '|';
    uint32_t caretPos = 0;
    uint32_t maxChars = 0xFFFFFFFF;
    StringA displayText;
    StringA text;
    bool passwordMode = false;
    bool rejectListed = false;
    StringA acceptableSymbols;
};

} // namespace Gui
