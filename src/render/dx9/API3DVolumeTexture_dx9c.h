#pragma once
// A Direct3D 9 volume texture.

#include "render/API3DVolumeTexture.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

class API3DVolumeTexture_dx9c : public API3DVolumeTexture, public API3DBaseTexture_dx9c {
public:
    API3DVolumeTexture_dx9c(const StringA& sPath, const TextureLoadParams& params)
        : API3DBaseTexture_dx9c(gpu::RT_VOLUME, sPath, params)
    {
    }

    // Boxes are not offset: the whole level is locked.
    bool LockBox(uint32_t nLevel, API3DLockedBox& locked, const uint32_t*, uint32_t dwFlags) override
    {
        return LockLevel(0, nLevel, nullptr, dwFlags, locked);
    }
    bool UnlockBox(uint32_t nLevel) override { return UnlockLevel(0, nLevel); }
    API3DVolumeTexture_dx9c* AsVolumeTextureDx9c() override { return this; }
};
