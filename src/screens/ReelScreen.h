#pragma once
#include "gui/GenericContainer.h"

#include <sigc++/sigc++.h>

#include <list>

namespace Gui {

class Image;
class Label;

// The film look of a scripted scene: two bars slide in from the top and the
// bottom of the screen in real time, subtitles show in the bottom bar at
// their game times, and the bars slide out again when the scene ends.
class ReelScreen : public GenericContainer {
public:
    // Screen units per second of real time, and the bars' full height.
    static constexpr float kBarSpeed = 6.25f;
    static constexpr float kBarHeight = 10.0f;

    struct Subtitle {
        StringA text;
        // Game time, seconds.
        float start = 0.0f;
        float end = 0.0f;
    };

    // The bars have reached their full height.
    sigc::signal<void()> signalExpanded;
    // The bars have gone completely.
    sigc::signal<void()> signalCollapsed;

    static RefPtr<ReelScreen> create();

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;

    void open() noexcept { m_bExpanding = true; }
    void close();
    // Sorted into the queue by its start; it cuts short the one before it
    // and is cut short by the one after, so that no two overlap. Times that
    // are not finite numbers are refused.
    void queueSubtitle(const StringA& text, float delay, float duration);

    float barHeight() const;
    bool expanding() const noexcept { return m_bExpanding; }
    const std::list<Subtitle>& queue() const noexcept { return m_queue; }
    Label& subtitleLabel() const noexcept { return *m_pSubtitle; }

protected:
    ReelScreen() = default;

private:
    void moveBars(float realStep);
    void showSubtitles(float gameTime);

    RefPtr<Image> m_pTopBar;
    RefPtr<Image> m_pBottomBar;
    RefPtr<Label> m_pSubtitle;
    std::list<Subtitle> m_queue;
    // Game time at which the shown subtitle ends; -1 when none is shown.
    float m_fShownUntil = -1.0f;
    bool m_bExpanding = false;
};

} // namespace Gui
