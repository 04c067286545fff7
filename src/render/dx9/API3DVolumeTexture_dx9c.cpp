/*
 * Locks boxes of a volume texture's levels and hands out a level as a device volume, both over the
 * texture the base class holds.
 */
#include "render/dx9/API3DVolumeTexture_dx9c.h"

bool API3DVolumeTexture_dx9c::LockBox(uint32_t nLevel, API3DLockedBox& locked, const uint32_t* pBox,
                                      uint32_t dwFlags)
{
    if (!pBox)
        return LockLevelBox(nLevel, nullptr, dwFlags, locked);
    // A non-null pBox must point at six values.
    const LevelBox box{pBox[0], pBox[1], pBox[2], pBox[3], pBox[4], pBox[5]};
    return LockLevelBox(nLevel, &box, dwFlags, locked);
}

std::unique_ptr<gpu::Volume> API3DVolumeTexture_dx9c::GetVolumeLevel(uint32_t nLevel)
{
    gpu::Texture* pTexture = GetDeviceTexture();
    return pTexture ? gpu::Volume::OfTexture(*pTexture, nLevel) : nullptr;
}
