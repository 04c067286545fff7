/*
 * Sizes HUD widgets from their sprites. The image helpers build on each other, from reading a
 * sprite's size to a new image with a scaled height.
 */
#include "screens/HudUnits.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "render/CAPID3D.h"

namespace Gui {

float HudAspectScale()
{
    if (!g_pAPI3D || g_pAPI3D->m_nBackBufferWidth <= 0 || g_pAPI3D->m_nBackBufferHeight <= 0)
        return 1.0f;
    // A 1920 x 1080 back buffer gives 0.75 * 1920 / 1080 = 1.33.
    return 0.75f * float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight);
}

float2 SpriteSize(const Image& image)
{
    return {SpriteOptimalWidth(image.getSprite(), -1.0f), SpriteOptimalHeight(image.getSprite(), -1.0f)};
}

void SizeToSprite(Image& image, const StringA& sprite)
{
    image.setBitmap(sprite, false);
    // The bitmap must be set first, because the size is read back from the image's sprite.
    image.setSizeRequest(SpriteSize(image));
}

RefPtr<Image> ScaledSpriteImage(const StringA& sprite, float heightScale)
{
    RefPtr<Image> image = Image::create();
    SizeToSprite(*image, sprite);
    const float2 size = image->getSizeRequest();
    image->setSizeRequest(size.x, size.y * heightScale);
    return image;
}

RefPtr<GenericContainer> SizedContainer(float2 size)
{
    RefPtr<GenericContainer> box = GenericContainer::create();
    box->setSizeRequest(size);
    return box;
}

} // namespace Gui
