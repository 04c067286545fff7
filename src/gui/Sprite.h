#pragma once
// A picture of the skin: an effect, a texture and the rectangle of the
// texture it shows, with the texture's size in GUI units so that the
// picture's natural size follows from its rectangle.

#include "core/RefPtr.h"
#include "core/Vector.h"
#include "gui/SpriteVertexSource.h"
#include "render/API3DEffect.h"
#include "render/API3DResource.h"

#include <memory>

namespace Gui {

class Sprite {
public:
    Sprite() = default;
    Sprite(const RefPtr<API3DEffect>& pTechnique, const RefPtr<API3DBaseTexture>& pTexture, const float4& uvRect,
           float fTexWidth, float fTexHeight, bool bTile, std::unique_ptr<SpriteVertexSource> pGeometry = {});
    // A copy shares effect and texture but never the geometry.
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite& other);
    ~Sprite();

    float naturalWidth() const noexcept { return (uv.z - uv.x) * texWidth; }
    float naturalHeight() const noexcept { return (uv.w - uv.y) * texHeight; }

    RefPtr<API3DEffect> technique;
    RefPtr<API3DBaseTexture> texture;
    // Left, top, right, bottom in texture coordinates.
    float4 uv;
    float texWidth = 0.0f;
    float texHeight = 0.0f;
    bool tile = false;
    std::unique_ptr<SpriteVertexSource> geometry;
};

} // namespace Gui
