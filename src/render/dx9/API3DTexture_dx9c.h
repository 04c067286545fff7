/*
 * Joins the 2D texture interface to the shared base texture code by fixing the resource type to
 * RT_TEXTURE and the face to 0, leaving the mip level as the one index callers choose.
 */
#pragma once
// A Direct3D 9 2D texture.

#include "render/API3DTexture.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

class API3DTexture_dx9c : public API3DTexture, public API3DBaseTexture_dx9c {
public:
    // An empty path makes the texture from the description.
    API3DTexture_dx9c(const StringA& sPath, const TextureLoadParams& params)
        : API3DBaseTexture_dx9c(gpu::RT_TEXTURE, sPath, params)
    {
    }

    bool LockRect(uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect, uint32_t dwFlags) override;
    bool UnlockRect(uint32_t nLevel) override { return UnlockLevel(0, nLevel); }
    RefPtr<API3DBaseTexture> GetLevelSurface(uint32_t nLevel) override { return MakeLevelSurface(0, nLevel); }
    // Unlike GetLevelSurface, this clears m_bModified before it makes the surface.
    RefPtr<API3DBaseTexture> GetSurfaceLevel(uint32_t nLevel) override;
    API3DTexture_dx9c* AsTextureDx9c() override { return this; }
};
