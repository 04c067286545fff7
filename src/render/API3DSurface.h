#pragma once
// One surface: a render target, a depth-stencil surface, the back buffer,
// or one level of a texture (its owner).

#include "render/API3DResource.h"

class API3DSurface : public virtual API3DBaseTexture {
public:
    uint32_t GetLevelCount() const override { return 1; }
    API3DSurface* AsSurface() override { return this; }
};
