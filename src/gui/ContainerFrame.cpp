// The container's frame: eight sprites of a skin family drawn around and
// over its children.
#include "gui/Container.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"

namespace Gui {

namespace {

// The order is the index order of frameSprites: four edges first, then four corners.
// setStrokeFamily fills the array by this index, and both its border call and the unpacking in
// renderFrame rely on it, so the three must change together.
constexpr const char* kFrameSuffixes[Container::kFrameParts] = {".Left",    ".Top",      ".Right",      ".Bottom",
                                                            ".TopLeft", ".TopRight", ".BottomLeft", ".BottomRight"};

// A missing part measures 0, so callers can subtract or add it without testing for null.
float Width(const Sprite* pSprite)
{
    return pSprite ? pSprite->naturalWidth() : 0.0f;
}

float Height(const Sprite* pSprite)
{
    return pSprite ? pSprite->naturalHeight() : 0.0f;
}

// The first present sprite's measure, else 0.
float FirstOf(float (*measure)(const Sprite*), const Sprite* pFirst, const Sprite* pSecond = nullptr)
{
    return pFirst ? measure(pFirst) : measure(pSecond);
}

} // namespace

void Container::setStrokeFamily(const StringA& name, bool setBorders)
{
    // An unchanged name returns before anything else: the sprites are not looked up again and the
    // borders stay as they are, whatever setBorders says.
    if (name.View() == strokeFamily.View())
        return;
    strokeFamily = name;
    // Cleared before the lookup, so that a family the skin does not have leaves no sprites of the
    // former one behind.
    for (const Sprite*& pSprite : frameSprites)
        pSprite = nullptr;
    const Skin& skin = Skin::getInstance();
    if (skin.hasFamily(name.View())) {
        // The address of the sprite called "none" serves as the mark of a missing part; it is
        // compared by pointer, not by content.
        const Sprite* pNone = &skin.getSprite("none");
        for (int i = 0; i < kFrameParts; ++i) {
            // A part the skin lacks is no part of the frame.
            const Sprite* pSprite = &skin.getSprite((name + kFrameSuffixes[i]).View());
            frameSprites[i] = pSprite != pNone ? pSprite : nullptr;
        }
    }
    // Only the four edges count: the widths of left and right, the heights of top and bottom. An
    // absent edge gives a border of 0.
    if (setBorders)
        setBorderWidth(Width(frameSprites[0]), Height(frameSprites[1]), Width(frameSprites[2]),
                       Height(frameSprites[3]));
}

void Container::renderFrame(Renderer& renderer)
{
    if (strokeFamily.IsEmpty())
        return;
    // Unpacked in the order of kFrameSuffixes.
    const auto [left, top, right, bottom, topLeft, topRight, bottomLeft, bottomRight] = frameSprites;
    const Rect g = globalRect();
    const Rect clip = clipRect();
    const uint32_t white = 0xFFFFFFFF;
    if (left)
        renderer.drawSpriteRect(*left,
                                {g.left, g.top + FirstOf(Height, topLeft, top), g.left + Width(left),
                                 g.bottom - Height(bottomLeft)},
                                clip, white);
    if (top)
        renderer.drawSpriteRect(*top,
                                {g.left + FirstOf(Width, topLeft, left), g.top, g.right - Width(topRight),
                                 g.top + Height(top)},
                                clip, white);
    // An edge stops where the corner begins, or at the neighbouring edge if that corner is absent.
    // With g from y 10 to 50, topRight 4 high, no bottomRight and bottom 2 high, it runs from 14
    // to 48.
    if (right)
        renderer.drawSpriteRect(*right,
                                {g.right - Width(right), g.top + FirstOf(Height, topRight, top), g.right,
                                 g.bottom - FirstOf(Height, bottomRight, bottom)},
                                clip, white);
    if (bottom)
        renderer.drawSpriteRect(*bottom,
                                {g.left + FirstOf(Width, bottomLeft, left), g.bottom - Height(bottom),
                                 g.right - Width(bottomRight), g.bottom},
                                clip, white);
    // Corners keep their natural size and sit flush in the corners of the rectangle; only the
    // edges stretch.
    if (topLeft)
        renderer.drawSpriteRect(*topLeft, {g.left, g.top, g.left + Width(topLeft), g.top + Height(topLeft)}, clip,
                                white);
    if (topRight)
        renderer.drawSpriteRect(*topRight, {g.right - Width(topRight), g.top, g.right, g.top + Height(topRight)},
                                clip, white);
    if (bottomLeft)
        renderer.drawSpriteRect(*bottomLeft,
                                {g.left, g.bottom - Height(bottomLeft), g.left + Width(bottomLeft), g.bottom}, clip,
                                white);
    if (bottomRight)
        renderer.drawSpriteRect(*bottomRight,
                                {g.right - Width(bottomRight), g.bottom - Height(bottomRight), g.right, g.bottom},
                                clip, white);
}

} // namespace Gui
