/*
 * Shows a texture by wrapping it in a sprite that covers it whole, sized from the texture's texels
 * and the back buffer. setTextureFile, setTextureSource and render hand their texture to
 * setTexture, which builds the sprite and also decides whether a followed reference stays
 * followed. While one is followed, render compares its texture with the sprite's before drawing
 * and has the sprite rebuilt when they differ.
 */
#include "gui/TextureView.h"

#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

namespace Gui {

namespace {

// The screen a texture is measured against while no device says otherwise.
constexpr float kFallbackWidth = 1024.0f;
constexpr float kFallbackHeight = 768.0f;

float2 BackBufferSize()
{
    if (g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0 && g_pAPI3D->m_nBackBufferHeight > 0)
        return {float(g_pAPI3D->m_nBackBufferWidth), float(g_pAPI3D->m_nBackBufferHeight)};
    return {kFallbackWidth, kFallbackHeight};
}

} // namespace

TextureView::~TextureView() = default;

RefPtr<TextureView> TextureView::create()
{
    return adoptNew(new TextureView);
}

void TextureView::setTexture(const TextureRef& texture, bool resize, const RefPtr<API3DEffect>& technique)
{
    if (sprite && texture && sprite->texture == texture) {
        // With the same texture already up, resize is ignored and a null technique keeps the
        // present one.
        if (technique && technique != sprite->technique)
            setTechnique(technique);
    } else {
        setSprite(nullptr, false);
        bitmap = StringA();
        if (texture) {
            API3DLevelDesc desc;
            // A texture that cannot tell its size counts as one texel, so the sprite never gets a
            // zero side.
            if (!texture->GetDesc(desc) || desc.Width == 0 || desc.Height == 0)
                desc.Width = desc.Height = 1;
            const float tw = float(desc.Width), th = float(desc.Height);
            RefPtr<API3DEffect> effect = technique;
            if (!effect && g_pAPI3D)
                effect = g_pAPI3D->GetEffect("Gui/menuitem", nullptr, 0);
            // The whole texture: pixel centres lie half a pixel inside the
            // quad, so each lands on a texel centre. Pulling the edges in by
            // half a texel would put every pixel between two texels.
            const float4 uv(0.0f, 0.0f, 1.0f, 1.0f);
            const float2 screen = BackBufferSize();
            // Sizes are percentages of the screen: 256 by 192 texels on 1024 by 768 give 25 by 25.
            setSprite(new Sprite(effect, texture, uv, tw * 100.0f / screen.x, th * 100.0f / screen.y, false), true);
        }
        markDesiredSizeStale();
        if (resize)
            applyDesiredSize();
    }
    // The address is compared, not the texture: render and setTextureSource pass the followed
    // reference itself and keep it, while the same texture through another reference ends the
    // following.
    if (textureSource && &texture != textureSource) {
        textureSource = nullptr;
        sourceResize = false;
    }
}

void TextureView::setTextureFile(const StringA& name, bool resize, const RefPtr<API3DEffect>& technique)
{
    TextureRef texture;
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(texture, name, TextureLoadParams());
    setTexture(texture, resize, technique);
    textureSource = nullptr;
    sourceResize = false;
}

void TextureView::setTextureSource(const TextureRef* pSource, bool resize, const RefPtr<API3DEffect>& technique)
{
    textureSource = pSource;
    sourceResize = pSource && resize;
    if (pSource)
        setTexture(*pSource, resize, technique);
}

TextureView::TextureRef TextureView::getTexture() const
{
    return sprite ? sprite->texture : TextureRef();
}

void TextureView::setTechnique(const RefPtr<API3DEffect>& technique)
{
    if (!sprite)
        return;
    auto* pChanged = new Sprite(*sprite);
    pChanged->technique = technique;
    setSprite(pChanged, true);
}

RefPtr<API3DEffect> TextureView::getTechnique() const
{
    return sprite ? sprite->technique : RefPtr<API3DEffect>();
}

void TextureView::render(Renderer& renderer)
{
    // An empty followed reference leaves the last picture up. The present technique is passed on,
    // since a null one would bring back the plain effect.
    if (textureSource && *textureSource && (!sprite || sprite->texture != *textureSource))
        setTexture(*textureSource, sourceResize, getTechnique());
    Image::render(renderer);
}

} // namespace Gui
