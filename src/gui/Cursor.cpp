/*
 * Implements the mouse pointer: its look, its place on the screen and the hint widget that travels
 * with it. A look number is turned into a sprite name, then into a skin sprite, whose natural size
 * governs the widget's size, the drawn area and the distance to the hint. init resets this state
 * and makes the cursor the one that answers the shared position and cursor queries. Moving the
 * pointer places the hint again, and render draws the hint right after the pointer.
 */
#include "gui/Cursor.h"

#include "gui/Container.h"
#include "gui/GuiSignals.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"

#include <array>
#include <iterator>

namespace Gui {

namespace {

// Indexed by the APPEARANCE values, so entry and enumerator must keep the same order: 8, Hand,
// finds "Cursor.IHand".
constexpr const char* kAppearanceSprites[] = {
    "Cursor.Arrow",         "Cursor.IAttackGun",     "Cursor.IAttackTorpedo",    "Cursor.IAttackMine",
    "Cursor.IAttackRocket", "Cursor.INavpointsAdd",  "Cursor.INavpointsDelete",  "Cursor.IShield",
    "Cursor.IHand",         "Cursor.IKeepHand",
};
constexpr int32_t kAppearances = static_cast<int32_t>(std::size(kAppearanceSprites));

// The sprite names as strings, made once: screens change the look as the
// pointer moves, and a change must not allocate.
const StringA* AppearanceName(int32_t value)
{
    // The array lives until the program ends and is not changed after it is built, so
    // spriteNameHeld may keep a pointer into it.
    static const auto s_names = [] {
        std::array<StringA, kAppearances> names;
        for (int32_t i = 0; i < kAppearances; ++i)
            names[i] = kAppearanceSprites[i];
        return names;
    }();
    return value >= 0 && value < kAppearances ? &s_names[value] : nullptr;
}

// Where the pointer starts: the middle of the screen.
constexpr float2 kStartPoint{50.0f, 50.0f};

} // namespace

Cursor::~Cursor() = default;

RefPtr<Cursor> Cursor::create()
{
    return adoptNew(new Cursor);
}

StringA Cursor::spriteNameOf(int32_t value)
{
    const StringA* pName = AppearanceName(value);
    return pName ? *pName : StringA();
}

const StringA& Cursor::spriteName() const noexcept
{
    // Static, because the method returns a reference that must outlive the call.
    static const StringA s_none;
    return spriteNameHeld ? *spriteNameHeld : s_none;
}

void Cursor::init()
{
    leftPressed = rightPressed = middlePressed = false;
    appearance = Arrow;
    spriteNameHeld = nullptr;
    sprite = nullptr;
    Widget::init();
    previousAppearance = appearance;
    applyAppearance(Arrow);
    // The last initialised cursor answers; both links end with this cursor.
    cursorPositionQuery().clear();
    cursorPositionQuery().connect(sigc::mem_fun(*this, &Cursor::position));
    cursorQuery().clear();
    cursorQuery().connect(sigc::mem_fun(*this, &Cursor::self));
    setPosition(kStartPoint);
}

RefPtr<Widget> Cursor::self()
{
    return RefPtr<Widget>(this);
}

void Cursor::setAppearance(int32_t value)
{
    // The value is recorded even if it is no look: after setAppearance(42), getAppearance gives 42
    // while the old sprite stays. Setting Hand twice makes the previous look Hand as well.
    previousAppearance = appearance;
    appearance = value;
    applyAppearance(value);
}

void Cursor::applyAppearance(int32_t value)
{
    if (const StringA* pName = AppearanceName(value)) {
        sprite = &Skin::getInstance().getSprite(pName->View());
        spriteNameHeld = pName;
    }
    // The sprite's top-left corner is the hot spot.
    setPivot(_PIVOT::TopLeft);
    // Comes after the sprite is chosen, since optimalWidth and optimalHeight read their answers
    // from it.
    applyDesiredSize();
}

float Cursor::optimalWidth(float)
{
    return spriteSize().x;
}

float Cursor::optimalHeight(float)
{
    return spriteSize().y;
}

void Cursor::setPosition(float2 point)
{
    Widget::setPosition(point);
    placeBuddy();
}

void Cursor::setBuddy(Widget* pBuddy)
{
    // The reference is taken before unparent, so that leaving its parent cannot destroy the
    // widget. From then on render draws it, not a container. Null just drops the former hint.
    buddy = pBuddy;
    if (!buddy)
        return;
    buddy->unparent();
    placeBuddy();
}

void Cursor::placeBuddy()
{
    if (!buddy)
        return;
    // With the hot spot at (50, 50) and an image of 3 by 4, the hint goes to (53, 54). Without a
    // sprite it sits on the hot spot.
    const float2 hotSpot = position();
    const float2 image = spriteSize();
    buddy->setPosition({hotSpot.x + image.x, hotSpot.y + image.y});
}

float2 Cursor::spriteSize() const
{
    if (!sprite)
        return {0.0f, 0.0f};
    return {sprite->naturalWidth(), sprite->naturalHeight()};
}

void Cursor::render(Renderer& renderer)
{
    // A hidden pointer, or one without a sprite, takes its hint with it: neither is drawn.
    if (!sprite || !visibleFlag())
        return;
    // The sprite, not the widget's own size, decides what is drawn.
    const float2 hotSpot = position();
    const float2 image = spriteSize();
    const Rect area{hotSpot.x, hotSpot.y, hotSpot.x + image.x, hotSpot.y + image.y};
    renderer.drawSpriteRect(*sprite, area, Rect{0.0f, 0.0f, 100.0f, 100.0f}, 0xFFFFFFFFu);
    if (buddy)
        buddy->render(renderer);
}

} // namespace Gui
