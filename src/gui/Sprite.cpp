/*
 * Builds, copies and assigns sprites. Effect, texture, rectangle, sizes and tile flag pass from
 * one sprite to another, while each sprite remains sole owner of its geometry.
 */
#include "gui/Sprite.h"

namespace Gui {

Sprite::Sprite(const RefPtr<API3DEffect>& pTechnique, const RefPtr<API3DBaseTexture>& pTexture, const float4& uvRect,
               float fTexWidth, float fTexHeight, bool bTile, std::unique_ptr<SpriteVertexSource> pGeometry)
    : technique(pTechnique), texture(pTexture), uv(uvRect), texWidth(fTexWidth), texHeight(fTexHeight),
      tile(bTile), geometry(std::move(pGeometry))
{
}

Sprite::Sprite(const Sprite& other)
    : technique(other.technique), texture(other.texture), uv(other.uv), texWidth(other.texWidth),
      texHeight(other.texHeight), tile(other.tile)
{
}

Sprite& Sprite::operator=(const Sprite& other)
{
    // Without this test, assigning a sprite to itself would reach the reset below and destroy its
    // geometry.
    if (this != &other) {
        technique = other.technique;
        texture = other.texture;
        uv = other.uv;
        texWidth = other.texWidth;
        texHeight = other.texHeight;
        tile = other.tile;
        geometry.reset();
    }
    return *this;
}

Sprite::~Sprite() = default;

} // namespace Gui
