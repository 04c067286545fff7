#pragma once
// The title page: a top and a bottom band, the title, the build number and
// five buttons (campaign, multiplayer, options, about, quit). It knows no
// other page: each button only emits its signal, which the framework
// connects. Quitting always asks first, in the page's own "Exit?" box.
#include "core/RefPtr.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
#include "sound/SoundSample.h"
#include "menu/MessageBox.h"

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>

namespace Gui {

class Button;
class Image;
class Label;

class MainMenu2 : public GenericContainer, public InputListener {
public:
    static constexpr int32_t kBuildNumber = 17345;
    static constexpr const char* kBuildKey = "build %d";
    static constexpr int32_t kButtonCount = 5;
    // The buttons' dictionary keys, top to bottom.
    static constexpr const char* kButtonKeys[kButtonCount] = {"Campaign", "Multiplayer", "Options", "About", "Quit"};
    // The interface sound of the buttons and of the exit box's opening.
    static constexpr SoundEngineDetails::SOUND_SAMPLE kClickUp = SoundEngineDetails::ClickUp;
    // Where the buttons stand: centred on this x, the first at kFirstButtonY
    // and each next one kButtonStep lower.
    static constexpr float kButtonsCentreX = 91.75f;
    static constexpr float kFirstButtonY = 10.0f;
    static constexpr float kButtonStep = 20.0f;
    // The title is centred on this x, its top at kTitleY.
    static constexpr float kTitleCentreX = 81.0f;
    static constexpr float kTitleY = 2.3f;

    // In the order of the buttons.
    sigc::signal<void()> signalCampaign;
    sigc::signal<void()> signalMultiplayer;
    sigc::signal<void()> signalOptions;
    sigc::signal<void()> signalAbout;
    sigc::signal<void()> signalQuit;

    ~MainMenu2() override;
    static RefPtr<MainMenu2> create();

    // Opens the exit box over the page in a darkened layer of the framework
    // (with a click); hiding the box takes the layer away.
    void showExitBox();
    void hideExitBox();
    // Enter quits while the exit box is open; Escape opens or closes it.
    // Only while the page is the framework's current screen.
    void onKey(int character) override;

    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;

    // The build label's text: the dictionary's "build %d" with the number.
    static StringA buildText();

    bool isExitBoxOpen() const;
    Button* button(int32_t index) const;
    const MessageBox& exitBox() const noexcept { return exitParts; }
    Label* titleLabel() const noexcept { return title.Get(); }
    Label* buildLabel() const noexcept { return build.Get(); }
    Image* topImage() const noexcept { return top.Get(); }
    Image* bottomImage() const noexcept { return bottom.Get(); }

protected:
    MainMenu2() = default;

private:
    void addImages();
    void addButtons();
    void buildExitBox();

    MessageBox exitParts;
    std::array<RefPtr<Button>, kButtonCount> buttons;
    RefPtr<Image> top;
    RefPtr<Image> bottom;
    RefPtr<Label> title;
    RefPtr<Label> build;
};

} // namespace Gui
