#pragma once
#include "core/RefPtr.h"
#include "screens/TextMessageStyle.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Label;

// A script's line of text on the in-game screen: a label and its style.
// The in-game screen owns the message; scripts name it by its id, which is
// never given twice, so a message deleted under a script is simply not found.
class TextMessage {
public:
    TextMessage(uint32_t id, GenericContainer& screen);
    ~TextMessage();
    TextMessage(const TextMessage&) = delete;
    TextMessage& operator=(const TextMessage&) = delete;

    uint32_t id() const noexcept { return m_id; }
    bool releasesOnExpiry() const noexcept { return m_bReleaseOnExpiry; }
    void setReleaseOnExpiry(bool release) noexcept { m_bReleaseOnExpiry = release; }
    const TextMessageStyle& style() const noexcept { return m_style; }
    Label& label() const noexcept { return *m_pLabel; }

    // Each setter re-applies the style to the label, except setTime, which
    // takes effect from the next frame.
    void setText(const char* pszText);
    void setFont(const StringA& name);
    void setColor(uint32_t argb);
    void setPosition(float2 position, bool centerAlign);
    void setStyle(const TextMessageStyle& style);
    void setTime(float seconds) noexcept { m_style.time = seconds; }
    // Empty text and off the screen; the next setter puts it back.
    void clear();
    void show(bool visible);
    void update();
    // Counts the game-time step down; true when the time ran out with it
    // (the message is then blank).
    bool countDown(float step);

private:
    uint32_t m_id;
    bool m_bReleaseOnExpiry = false;
    RefPtr<Label> m_pLabel;
    TextMessageStyle m_style;
    // The screen the label goes back to; it owns this message.
    GenericContainer& m_screen;
};

} // namespace Gui
