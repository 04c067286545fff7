#pragma once
#include "core/StringA.h"
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Image;
class Label;
class VBox;
class Window;

// The first-person HUD's report along the bottom edge: a plate with the
// message log (newest line first) under the boat's name, which slides out
// to the left when closed, and beside it the crew count and three status
// icons (engines, fire, hull) that blink while their part needs attention.
class MessagesPanel : public Bin {
public:
    static constexpr int32_t kStatusIcons = 3;
    // Screen units a real second.
    static constexpr float kSlideSpeed = 50.0f;
    // Game seconds between two blink toggles.
    static constexpr float kBlinkSeconds = 0.6f;
    // Game seconds after the last line or opening that the HUD update closes
    // the panel.
    static constexpr float kCloseAfter = 15.0f;
    static constexpr float kNotBlinking = -1.0f;
    static constexpr uint32_t kBlinkWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kGreen = 0xFF00FF00u;

    // Shows the log string itself, not a copy.
    static RefPtr<MessagesPanel> create(StringA& log);
    ~MessagesPanel() override;

    void build(StringA& log);
    void render(Renderer& renderer) override;
    virtual void clear();

    void setCrewCount(int32_t count);
    void setUnitName(const StringA& name);
    void setStatusColours(uint32_t engine, uint32_t fire, uint32_t hull);
    void setStatusBlink(bool engine, bool fire, bool hull);
    // The log changed: show its top and open.
    void onNewMessage();
    void toggle();
    void setOpen(bool open);
    // The HUD update's close once the panel has stood open long enough.
    void closeWhenIdle(float lastMessageTime);

    bool isOpen() const noexcept { return m_bOpen; }
    bool isSliding() const noexcept { return m_bSliding; }
    float getSlideX() const;
    float getOpenX() const noexcept { return m_fOpenX; }
    float getClosedX() const noexcept { return m_fClosedX; }
    Label* getCrewLabel() const noexcept { return m_pCrewLabel.Get(); }
    Label* getNameLabel() const noexcept { return m_pNameLabel.Get(); }
    Label* getLogLabel() const noexcept { return m_pLogLabel.Get(); }
    Image* getStatusIcon(int32_t i) const noexcept;
    float getBlinkStart(int32_t i) const noexcept;

protected:
    MessagesPanel() = default;

private:
    struct Blink {
        float start = kNotBlinking;
        uint32_t colour = 0xFFFFFFFFu;
    };
    void slideStep();
    void blinkStep();
    RefPtr<GenericContainer> buildLogBox(StringA& log, float scale);

    RefPtr<VBox> m_pBox;
    bool m_bOpen = false;
    bool m_bSliding = false;
    RefPtr<Label> m_pCrewLabel;
    RefPtr<Image> m_pStatusIcon[kStatusIcons];
    Blink m_blink[kStatusIcons];
    RefPtr<Label> m_pNameLabel;
    RefPtr<Window> m_pLogWindow;
    RefPtr<Label> m_pLogLabel;
    RefPtr<GenericContainer> m_pSlideBox;
    RefPtr<GenericContainer> m_pMainBox;
    RefPtr<Image> m_pBackground;
    float m_fClosedX = 0.0f;
    float m_fOpenX = 0.0f;
};

} // namespace Gui
