#pragma once
// A cube texture: six faces of levels that lock as rectangles.

#include "render/API3DResource.h"

class API3DCubeTexture : public virtual API3DBaseTexture {
public:
    virtual bool LockRect(uint32_t nFace, uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect,
                          uint32_t dwFlags) = 0;
    virtual bool UnlockRect(uint32_t nFace, uint32_t nLevel) = 0;
    // A new surface object for one face's level; not cached.
    virtual RefPtr<API3DBaseTexture> GetFaceSurface(uint32_t nFace, uint32_t nLevel) = 0;
    API3DCubeTexture* AsCubeTexture() override { return this; }
};
