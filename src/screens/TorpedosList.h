#pragma once
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class HBox;
class Image;
class Label;
class VBox;

// The run timers of up to four torpedoes in the top left corner of the
// first-person HUD. It keeps nothing between frames: a row shows in a frame
// only when the mission script posted its time since the previous frame.
class TorpedosList : public Bin {
public:
    static constexpr int32_t kRows = 4;
    static constexpr uint32_t kHighlighted = 0xFFCC0000u;
    static constexpr uint32_t kPlain = 0xFFFFFFFFu;
    // Below this many seconds the timer turns red.
    static constexpr float kRedSeconds = 11.0f;

    static RefPtr<TorpedosList> create();
    ~TorpedosList() override;

    void init() override;
    void render(Renderer& renderer) override;
    virtual void clear();

    // Only the first post of a row in a frame counts.
    void setTorpedo(int32_t index, float seconds, bool highlighted);

    // The timer text of seconds: "mm:ss", "-mm:ss" from -1 down.
    static void formatTime(char (&out)[32], float seconds);

    HBox* getRow(int32_t index) const noexcept;
    Label* getTime(int32_t index) const noexcept;
    Image* getIcon(int32_t index) const noexcept;
    VBox* getBox() const noexcept { return m_pBox.Get(); }

protected:
    TorpedosList() = default;

private:
    struct TorpedoRow {
        RefPtr<HBox> m_pRow;
        RefPtr<Image> m_pIcon;
        RefPtr<Label> m_pTime;
        float m_fTime = 0.0f;
        bool m_bConsumed = true;
    };
    void detachRows();

    TorpedoRow m_rows[kRows];
    RefPtr<VBox> m_pBox;
};

} // namespace Gui
