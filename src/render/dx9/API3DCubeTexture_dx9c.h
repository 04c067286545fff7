/*
 * Joins the cube texture interface to the shared Direct3D 9 texture code: the constructor fixes
 * the resource type as a cube, and locks, unlocks and face surfaces pass the face number on to the
 * base's helpers.
 */
#pragma once
// A Direct3D 9 cube texture.

#include "render/API3DCubeTexture.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

class API3DCubeTexture_dx9c : public API3DCubeTexture, public API3DBaseTexture_dx9c {
public:
    API3DCubeTexture_dx9c(const StringA& sPath, const TextureLoadParams& params)
        : API3DBaseTexture_dx9c(gpu::RT_CUBE, sPath, params)
    {
    }

    bool LockRect(uint32_t nFace, uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect,
                  uint32_t dwFlags) override;
    bool UnlockRect(uint32_t nFace, uint32_t nLevel) override { return UnlockLevel(nFace, nLevel); }
    RefPtr<API3DBaseTexture> GetFaceSurface(uint32_t nFace, uint32_t nLevel) override
    {
        return MakeLevelSurface(nFace, nLevel);
    }
    API3DCubeTexture_dx9c* AsCubeTextureDx9c() override { return this; }
};
