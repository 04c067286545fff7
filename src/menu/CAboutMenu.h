#pragma once
// The credits page reached from the main menu's "About": the locale's
// About.html as one tall panel in a list that scrolls upwards by itself
// over the scene, with the credits music and the old-television effect. It
// goes back to the main menu by BACK, by Escape or by itself at the end of
// the text.
#include "core/RefPtr.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
#include "sound/SoundSample.h"

#include <cstdint>

namespace Gui {

class Button;
class Label;
class ListContainer;

class CAboutMenu : public GenericContainer, public InputListener {
public:
    // The text moves this many GUI units per second of game time.
    static constexpr float kScrollSpeed = 4.0f;
    // It stands still this long when the page opens and when it starts
    // again from the top ...
    static constexpr float kOpeningRest = 1.0f;
    // ... and this long after the reader last pulled it back.
    static constexpr float kPullBackRest = 0.5f;
    static constexpr SoundEngineDetails::SOUND_SAMPLE kClickDown = SoundEngineDetails::ClickDown;
    static constexpr const char* kPostEffect = "old_tv";

    ~CAboutMenu() override;
    static RefPtr<CAboutMenu> create();

    // Each showing: the effect and the music on, the text reloaded and
    // standing at its top for a moment. A page that cannot be read leaves
    // the list as it was.
    void prepare();
    // The effect off, back to the main menu.
    void back();
    // Escape clicks BACK, only while the page is the current screen.
    void onKey(int character) override;
    // Draws the page and moves the text on.
    void render(Renderer& renderer) override;

    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;

    // The locale's credits page.
    static StringA pagePath();

    Button* backButton() const noexcept { return backBt.Get(); }
    ListContainer* creditsList() const noexcept { return list.Get(); }
    Label* titleLabel() const noexcept { return title.Get(); }
    float resumeTime() const noexcept { return scrollResumeTime; }

protected:
    CAboutMenu() = default;

private:
    void addImages();
    void addList();
    // Moves the text on by one frame of game time.
    void scroll();

    float scrollResumeTime = 0.0f;
    float lastScrollValue = -1.0f;
    RefPtr<Button> backBt;
    RefPtr<ListContainer> list;
    RefPtr<Label> title;
};

} // namespace Gui
