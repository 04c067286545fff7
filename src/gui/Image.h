#pragma once
// One sprite stretched over the widget, tinted and optionally turned; it
// sizes itself keeping the sprite's proportions. The same class is the
// pulsing highlight a widget puts over itself while it blinks.

#include "core/StringA.h"
#include "gui/Widget.h"

#include <cstdint>

namespace Gui {

class Sprite;

class Image : public Widget {
public:
    static RefPtr<Image> create();
    // An image of a skin sprite with a size request.
    static RefPtr<Image> createSized(const StringA& bitmap, float width, float height);
    // A plain-colour image: its own copy of "GreenSprite" drawn with
    // "gui/menuitemcolor", in the image's colour.
    static RefPtr<Image> createImgColor();

    ~Image() override;

    virtual void setBitmap(const StringA& name, bool resize = true);
    // An owned sprite is deleted when another replaces it.
    virtual void setSprite(const Sprite* pSprite, bool owner);
    // The current sprite's rectangle over another texture of the cache.
    virtual void setTexture(const StringA& textureName);
    virtual const StringA& getBitmap() const { return bitmap; }
    virtual const Sprite* getSprite() const { return sprite; }
    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    float2 recalcDesiredSize() override;
    void init() override;

    void setColor(uint32_t argb) noexcept { color = argb; }
    void setColor(float red, float green, float blue) noexcept;
    uint32_t getColor() const noexcept { return color; }
    void setRotation(float angle) noexcept { rotation = angle; }
    float getRotation() const noexcept { return rotation; }
    bool ownsSprite() const noexcept { return spriteOwner; }

    // The highlight of a widget: pulses for the given seconds while the
    // owner shows on the in-game screen.
    void setBlink(Widget* pOwner, float seconds) noexcept;
    Widget* getBlinkOwner() const noexcept { return blinkOwner; }
    float getBlinkTime() const noexcept { return blinkTime; }

    void Transfer(EdaxArchive& ar) override;

protected:
    Image() = default;
    // The blink pulse of this frame, or 0 while it is not active.
    void updateBlink();

    StringA bitmap;
    uint32_t color = 0xFFFFFFFF;
    const Sprite* sprite = nullptr;
    bool spriteOwner = false;
    Widget* blinkOwner = nullptr;
    float blinkTime = 0.0f;
    float rotation = 0.0f;
};

// The optimal width at a height and height at a width of a sprite's natural
// proportions (0 without a sprite; the natural size for a negative argument).
float SpriteOptimalWidth(const Sprite* pSprite, float height);
float SpriteOptimalHeight(const Sprite* pSprite, float width);
// The size from the widget's requests, a missing one following the other
// through the widget's optimal sizes.
float2 DesiredSizeKeepingAspect(Widget& widget);

} // namespace Gui
