#pragma once
// A Direct3D 9 volume texture.

#include "platform/gpu/Volume.h"
#include "render/API3DVolumeTexture.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

#include <memory>

class API3DVolumeTexture_dx9c : public API3DVolumeTexture, public API3DBaseTexture_dx9c {
public:
    API3DVolumeTexture_dx9c(const StringA& sPath, const TextureLoadParams& params)
        : API3DBaseTexture_dx9c(gpu::RT_VOLUME, sPath, params)
    {
    }

    // The pointer addresses the box's first texel (left, top, front); the
    // pitches stay those of the whole level.
    bool LockBox(uint32_t nLevel, API3DLockedBox& locked, const uint32_t* pBox, uint32_t dwFlags) override;
    bool UnlockBox(uint32_t nLevel) override { return UnlockLevel(0, nLevel); }
    API3DVolumeTexture_dx9c* AsVolumeTextureDx9c() override { return this; }

    // The device's volume of one level (all its slices), or null without a
    // device texture or for a level it does not have.
    std::unique_ptr<gpu::Volume> GetVolumeLevel(uint32_t nLevel);
};
