/*
 * Draws a captioned point of the tactical map and manages its tooltip. The widget does not place
 * the tooltip itself: it emits a request carrying the tooltip and a screen point, and takes the
 * tooltip down by unparenting it. The render pass reads the tooltip's parent to know whether it is
 * up and needs its frame.
 */
#include "screens/NavigationPoint.h"

#include "gui/GuiSignals.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/Map.h"
#include "screens/World.h"

namespace Gui {

namespace {

constexpr uint32_t kCaptionColor = 0xFFFFFFFF;
constexpr uint32_t kFrameColor = 0xFF000000;

// GUI space runs from 0 to 100 across the screen, so a back buffer 2000 pixels wide gives 0.05 a
// pixel. Without a device or a size, 0.1 is used and a division by zero avoided.
float PixelWidth()
{
    return g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0 ? 100.0f / float(g_pAPI3D->m_nBackBufferWidth) : 0.1f;
}

float PixelHeight()
{
    return g_pAPI3D && g_pAPI3D->m_nBackBufferHeight > 0 ? 100.0f / float(g_pAPI3D->m_nBackBufferHeight) : 0.1f;
}

} // namespace

void DrawPixelFrame(Renderer& renderer, const Sprite& sprite, const Rect& r)
{
    const float w = PixelWidth(), h = PixelHeight();
    const Rect all{0.0f, 0.0f, 100.0f, 100.0f};
    // The top and bottom edges reach one pixel past both sides and so fill the corners; the side
    // edges run just from top to bottom and overlap nothing. All four lie outside the rectangle.
    renderer.drawSpriteRect(sprite, {r.left - w, r.top - h, r.right + w, r.top}, all, kFrameColor);
    renderer.drawSpriteRect(sprite, {r.left - w, r.bottom, r.right + w, r.bottom + h}, all, kFrameColor);
    renderer.drawSpriteRect(sprite, {r.left - w, r.top, r.left, r.bottom}, all, kFrameColor);
    renderer.drawSpriteRect(sprite, {r.right, r.top, r.right + w, r.bottom}, all, kFrameColor);
}

RefPtr<NavigationPoint> NavigationPoint::create(World* pWorld, const StringA& spriteName, float2 position,
                                                float2 direction, const StringA& caption)
{
    return adoptNew(new NavigationPoint(pWorld, Skin::getInstance().getSprite(spriteName.c_str()), position,
                                        direction, caption));
}

NavigationPoint::NavigationPoint(World* pWorld, const Sprite& sprite, float2 position, float2 direction,
                                 const StringA& caption)
    : FixedIcon(pWorld, sprite, position, direction), m_caption(caption),
      m_pStyle(&Skin::getInstance().getParagraphStyle("")), m_frame(Skin::getInstance().getSprite("GreenSprite"))
{
}

NavigationPoint::~NavigationPoint() = default;

void NavigationPoint::render(Renderer& renderer)
{
    World* pWorld = mapWorld();
    Map* pMap = pWorld ? pWorld->getMap() : nullptr;
    if (!pMap || pMap->getRepresentationKind() == 1)
        return;
    if (!m_caption.IsEmpty()) {
        const float2 n = GuiToDevice(pWorld->worldToScreen(mapPosition()));
        const float2 size = renderer.measureText(*m_pStyle, m_caption.c_str(), Renderer::kUnlimitedWidth);
        const float spriteHeight = (sprite().uv.w - sprite().uv.y) * sprite().texHeight;
        // Device x and y run from -1 to 1 with y upwards, hence the flip. For a point at (0, 0),
        // text 10 by 2 and a sprite 3 high, the text starts at (44.975, 45).
        const float2 at{(n.x + 1.0f) * 50.0f - (size.x + 0.05f) * 0.5f,
                        100.0f - (n.y + 1.0f) * 50.0f - spriteHeight - size.y};
        renderer.drawTextAt(*m_pStyle, m_caption.c_str(), at, _PIVOT::TopLeft, clipRect(), kCaptionColor);
    }
    FixedIcon::render(renderer);
    if (tooltip && tooltip->parentContainer())
        DrawPixelFrame(renderer, m_frame, tooltip->globalRect());
}

void NavigationPoint::showTooltip()
{
    if (!tooltip)
        return;
    World* pWorld = mapWorld();
    const float2 at = pWorld ? pWorld->worldToScreen(mapPosition()) : float2{0.0f, 0.0f};
    overlayRequest().emit(tooltip.Get(), at);
}

void NavigationPoint::hideTooltip()
{
    if (tooltip)
        tooltip->unparent();
}

} // namespace Gui
