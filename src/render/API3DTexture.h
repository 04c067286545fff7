#pragma once
// A 2D texture: its levels lock as rectangles.

#include "render/API3DResource.h"

class API3DTexture : public virtual API3DBaseTexture {
public:
    // Null rectangle: the whole level. False when the level cannot be locked.
    virtual bool LockRect(uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect, uint32_t dwFlags) = 0;
    virtual bool UnlockRect(uint32_t nLevel) = 0;
    // A new surface object for one level; not cached.
    virtual RefPtr<API3DBaseTexture> GetLevelSurface(uint32_t nLevel) = 0;
    API3DTexture* AsTexture() override { return this; }
};
