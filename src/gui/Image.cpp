/*
 * Draws one sprite over the widget's rectangle and derives the widget's size from the sprite's
 * proportions. The sprite is either borrowed from the skin through setBitmap or handed to
 * setSprite with a flag that says whether the image deletes it; setTexture builds an owned one
 * from the current sprite. When a blink owner is set, render first lets updateBlink overwrite the
 * colour, so a colour set by hand does not last there.
 */
#include "gui/Image.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "gui/Container.h"
#include "gui/GuiColor.h"
#include "gui/GuiSignals.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// Truncates after clamping, so 0.5 gives 127 and anything from 1 up gives 255.
uint32_t Byte(float factor)
{
    return uint32_t(255.0f * std::clamp(factor, 0.0f, 1.0f));
}

} // namespace

float SpriteOptimalWidth(const Sprite* pSprite, float height)
{
    if (!pSprite)
        return 0.0f;
    const float w = pSprite->naturalWidth(), h = pSprite->naturalHeight();
    if (height < 0.0f)
        return w;
    // A 64 x 32 sprite at height 10 gives 20. A sprite without height has no proportion to divide
    // by, so the argument is returned as it came.
    return h == 0.0f ? height : height * w / h;
}

float SpriteOptimalHeight(const Sprite* pSprite, float width)
{
    if (!pSprite)
        return 0.0f;
    const float w = pSprite->naturalWidth(), h = pSprite->naturalHeight();
    if (width < 0.0f)
        return h;
    return h == 0.0f ? width : width / (w / h);
}

float2 DesiredSizeKeepingAspect(Widget& widget)
{
    const float2 request = widget.getSizeRequest();
    // The width is settled first and the height follows it. With no request at all, the negative
    // height yields the natural width, and that width the natural height.
    const float width = request.x >= 0.0f ? request.x : widget.optimalWidth(request.y);
    const float height = request.y >= 0.0f ? request.y : widget.optimalHeight(width);
    return {width, height};
}

RefPtr<Image> Image::create()
{
    return adoptNew(new Image);
}

RefPtr<Image> Image::createSized(const StringA& bitmap, float width, float height)
{
    RefPtr<Image> image = create();
    image->setBitmap(bitmap, true);
    image->setSizeRequest(width, height);
    return image;
}

RefPtr<Image> Image::createImgColor()
{
    RefPtr<Image> image = create();
    // A copy, because the technique is changed below and the skin's own sprite is shared. The
    // image owns the copy.
    auto pSprite = new Sprite(Skin::getInstance().getSprite("GreenSprite"));
    if (g_pAPI3D)
        pSprite->technique = g_pAPI3D->GetEffect("gui/menuitemcolor", nullptr, 0);
    image->setSprite(pSprite, true);
    return image;
}

Image::~Image()
{
    // Deletes the sprite if it is owned; a borrowed one is only let go.
    setSprite(nullptr, false);
}

void Image::init()
{
    color = 0xFFFFFFFF;
    setSprite(nullptr, false);
    rotation = 0.0f;
    Widget::init();
}

void Image::setColor(float red, float green, float blue) noexcept
{
    color = PackColor(red, green, blue);
}

void Image::setBitmap(const StringA& name, bool resize)
{
    bitmap = name;
    sprite = name.IsEmpty() ? nullptr : &Skin::getInstance().getSprite(name.View());
    markDesiredSizeStale();
    if (resize)
        applyDesiredSize();
}

void Image::setSprite(const Sprite* pSprite, bool owner)
{
    // Passing the current sprite again must not delete it; then only the ownership flag changes.
    if (spriteOwner && sprite && sprite != pSprite)
        delete sprite;
    sprite = pSprite;
    spriteOwner = owner;
}

void Image::setTexture(const StringA& textureName)
{
    // The new sprite takes its technique, rectangle and scales from the current one, so there must
    // be one.
    if (!g_pAPI3D || !sprite)
        return;
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, textureName, TextureLoadParams());
    // Getting the default texture counts as finding nothing, and the current sprite stays.
    if (!pTexture || pTexture == g_pAPI3D->GetDefaultTexture())
        return;
    // The old sprite's fields are read while the arguments are built, before setSprite may delete
    // it.
    setSprite(new Sprite(sprite->technique, pTexture, sprite->uv, sprite->texWidth, sprite->texHeight, sprite->tile),
              true);
}

float Image::optimalWidth(float height)
{
    return SpriteOptimalWidth(sprite, height);
}

float Image::optimalHeight(float width)
{
    return SpriteOptimalHeight(sprite, width);
}

float2 Image::recalcDesiredSize()
{
    return DesiredSizeKeepingAspect(*this);
}

void Image::setBlink(Widget* pOwner, float seconds) noexcept
{
    blinkOwner = pOwner;
    blinkTime = seconds;
}

void Image::updateBlink()
{
    // The pulse shows only over a visible owner on the in-game screen.
    const Widget* pOwner = blinkOwner;
    // Needs a non-null owner, which render checks. The in-game query comes last, so it is emitted
    // only when the other conditions hold.
    const Container* pParent = pOwner->parentContainer();
    const bool active = pOwner->visibleFlag() && (!pParent || pParent->isVisibleInTree()) && blinkTime > 0.0f &&
                        ingameScreenQuery().emit();
    if (!active) {
        color = 0;
        return;
    }
    blinkTime -= CurrentFrame().fRealStep;
    const float s = std::fabs(std::sin(10.0f * blinkTime));
    // At s = 0 the colour is 0x00007FFF, fully transparent; at s = 1 it is 0xFFFFFFFF.
    color = Byte(s) << 24 | Byte(s) << 16 | Byte((1.0f + s) * 0.5f) << 8 | 255u;
}

void Image::render(Renderer& renderer)
{
    if (!sprite)
        return;
    if (blinkOwner)
        updateBlink();
    if (rotation == 0.0f)
        renderer.drawSpriteRect(*sprite, globalRect(), clipRect(), color);
    else
        renderer.drawSpriteRotated(*sprite, globalRect(), clipRect(), color, rotation, 0.0f, false);
}

void Image::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    RecordField(ar, bitmap, "bitmap");
    RecordField(ar, color, "color", EDAX_F_KEEP);
    if (!ar.Has(EDAX_FILL_TREE))
        RecordField(ar, spriteOwner, "sprite_owner");
    // The sprite pointer is not recorded, so after a read it is looked up again by the bitmap's
    // name.
    if (ar.Has(EDAX_READ) && ar.Has(EDAX_DATA))
        setBitmap(bitmap, true);
    else if (ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE) && !spriteOwner && !bitmap.IsEmpty())
        setBitmap(bitmap, true);
}

} // namespace Gui
