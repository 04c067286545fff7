#pragma once
#include "gui/Bin.h"
#include "sound/SoundSample.h"

#include <cstdint>

namespace Gui {

class Image;
class StretchingContainer;

// A push button: a skinned background and frame for each look, an optional
// content widget over the background, a click signal, an optional click
// sound and an optional blink between a look and the normal one.
// A press is followed to its release wherever the cursor goes: the button
// listens to its root widget's release, so a release outside it ends the
// press without a click.
class Button : public Bin {
public:
    enum class STATE : int32_t {
        Normal = 0,
        Hover = 1,
        Active = 2, // pressed
    };
    // The look a blinking button alternates with Normal.
    enum class BLINKING_STATE : int32_t {
        None = 0,
        Hover = 1,
        Active = 2,
    };

    static constexpr float kDefaultBlinkPeriod = 0.7f;

    // Emitted when a press is released over the button; the button's own
    // onClick is connected first and runs before every other handler.
    sigc::signal<void()> signalClick;

    ~Button() override;
    static RefPtr<Button> create();

    // Virtual operations, in the order the button classes keep.
    // The skin parts of every look from a family; empty means "Button".
    virtual void setFamily(const StringA& name);
    virtual void onRootLButtonRelease();
    virtual void onClick();
    // Shows the parts of the look and stores it; a value that is no look
    // is stored and changes no part.
    virtual void setState(STATE newState);

    void render(Renderer& renderer) override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void onLButtonPress() override;
    void onLButtonRelease() override;
    void onDoubleClick() override {}
    void onMouseEnter() override;
    void onMouseLeave() override;
    void init() override;

    const StringA& getFamily() const noexcept { return family; }
    STATE getState() const noexcept { return state; }
    void reset() { setState(STATE::Normal); }
    bool isPressed() const noexcept { return pressed; }

    // The content widget over the background; the previous one leaves it.
    void setChild(Widget* pWidget);
    Widget* getChild() const noexcept { return userChild.Get(); }
    using Container::getChild;

    void setBlinking(BLINKING_STATE blinking, float period = kDefaultBlinkPeriod);
    bool isBlinked() const noexcept { return blinkState != BLINKING_STATE::None; }
    BLINKING_STATE getBlinkState() const noexcept { return blinkState; }
    float getBlinkPeriod() const noexcept { return blinkPeriod; }

    // A fresh tooltip window showing `text` as it stands: no tooltip record
    // is looked up and the text is not wrapped. Every call assembles it.
    void setTooltipText(const StringA& text);

    // The interface sound played on every click; SampleNone plays none.
    void setSoundSample(SoundEngineDetails::SOUND_SAMPLE sample) noexcept { soundSample = sample; }
    SoundEngineDetails::SOUND_SAMPLE getSoundSample() const noexcept { return soundSample; }

    // The background image and the frame family the current look shows.
    Image* backgroundImage() const noexcept { return bgImage.Get(); }

    void Transfer(EdaxArchive& ar) override;

protected:
    Button() = default;

    // Shows one look's background sprite and frame family.
    void showParts(const StringA& sprite, const StringA& stroke);
    // The family's part with the suffix when the skin has that sprite or
    // frame group, else the fall-back.
    StringA spritePart(const char* suffix, const StringA& fallBack) const;
    StringA strokePart(const char* suffix, const StringA& fallBack) const;

    StringA family;
    float blinkPeriod = 0.0f;
    float blinkLastSwitch = 0.0f;
    BLINKING_STATE blinkState = BLINKING_STATE::None;
    STATE state = STATE::Normal;
    SoundEngineDetails::SOUND_SAMPLE soundSample = SoundEngineDetails::SampleNone;
    RefPtr<Widget> userChild;
    RefPtr<Image> bgImage;
    RefPtr<StretchingContainer> contents;
    StringA spriteNormal;
    StringA spriteHover;
    StringA spriteActive;
    StringA strokeNormal;
    StringA strokeHover;
    StringA strokeActive;
    bool pressed = false;
    sigc::connection releaseConnection;

private:
    void updateBlink();
    void placeUserChild();
};

} // namespace Gui
