#pragma once
// The older one-line input: a label scrolled inside a clipping window, with
// a separate blinking caret image, the editing keys, and accept and cancel
// signals. Escape brings back the text as it was when the focus came or
// Enter was last pressed.

#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;

class Entry : public Bin {
public:
    static constexpr const char* kDefaultFamily = "Entry";
    // The inner frame's width around the window on every side.
    static constexpr float kInset = 0.3f;
    // The caret shows for this long, then hides for as long.
    static constexpr float kBlinkSeconds = 0.5f;

    sigc::signal<void()> signalAccept;
    sigc::signal<void()> signalCancel;

    ~Entry() override;
    static RefPtr<Entry> create();

    void render(Renderer& renderer) override;
    float optimalHeight(float width) override;
    void onTakeFocus() override;
    void onLooseFocus() override;
    void onLButtonPress() override;
    void onLButtonRelease() override {}
    void onKeyPress(uint32_t code) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void init() override;

    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    // The label's own text is the edited text.
    Label* getLabel() const noexcept { return label.Get(); }
    const StringA& getText() const;
    const StringA& getCommittedText() const noexcept { return committedText; }
    // Shows the text, caret at its end, and keeps it for Escape to bring back.
    void setText(const StringA& newText);
    // Clamped to the text; scrolls the text so that the caret shows.
    void setCaretPos(int32_t position);
    int32_t getCaretPos() const noexcept { return caretPos; }
    Image* getCaret() const noexcept { return caret.Get(); }
    GenericContainer* getTextHolder() const noexcept { return textHolder.Get(); }
    GenericContainer* getWindow() const noexcept { return window.Get(); }

protected:
    Entry() = default;

private:
    // Width of the text's first characters in the label's style.
    float prefixWidth(uint32_t count) const;
    // The character boundary nearest to x, measured from the text's start.
    int32_t boundaryNearest(float x) const;
    void replaceText(const StringA& newText, int32_t newCaret);

    StringA family;
    StringA committedText;
    RefPtr<GenericContainer> textHolder;
    RefPtr<GenericContainer> window;
    RefPtr<Image> background;
    RefPtr<Label> label;
    RefPtr<Image> caret;
    int32_t caretPos = 0;
};

} // namespace Gui
