#pragma once
#include "core/StringA.h"
#include "screens/FixedIcon.h"

namespace Gui {

struct ParagraphStyle;

// A marked point of the tactical map: a fixed icon with its caption above
// it and a tooltip in a thin black frame. Not drawn in the radar form.
class NavigationPoint : public FixedIcon {
public:
    static RefPtr<NavigationPoint> create(World* pWorld, const StringA& spriteName, float2 position,
                                          float2 direction, const StringA& caption);
    ~NavigationPoint() override;

    void render(Renderer& renderer) override;
    void showTooltip() override;
    void hideTooltip() override;

    const StringA& caption() const noexcept { return m_caption; }

protected:
    NavigationPoint(World* pWorld, const Sprite& sprite, float2 position, float2 direction, const StringA& caption);

private:
    StringA m_caption;
    const ParagraphStyle* m_pStyle = nullptr;
    Sprite m_frame;
};

// Four black edges one screen pixel wide around a rectangle (GUI space).
void DrawPixelFrame(Renderer& renderer, const Sprite& sprite, const Rect& rect);

} // namespace Gui
