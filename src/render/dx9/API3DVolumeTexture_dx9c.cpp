#include "render/dx9/API3DVolumeTexture_dx9c.h"

bool API3DVolumeTexture_dx9c::LockBox(uint32_t nLevel, API3DLockedBox& locked, const uint32_t* pBox,
                                      uint32_t dwFlags)
{
    if (!pBox)
        return LockLevel(0, nLevel, nullptr, dwFlags, locked);
    API3DRect rect;
    rect.left = int32_t(pBox[0]), rect.top = int32_t(pBox[1]);
    rect.right = int32_t(pBox[3]), rect.bottom = int32_t(pBox[4]);
    if (!LockLevel(0, nLevel, &rect, dwFlags, locked))
        return false;
    locked.pBits = static_cast<uint8_t*>(locked.pBits) + size_t(pBox[2]) * size_t(locked.SlicePitch);
    return true;
}

std::unique_ptr<gpu::Volume> API3DVolumeTexture_dx9c::GetVolumeLevel(uint32_t nLevel)
{
    gpu::Texture* pTexture = GetDeviceTexture();
    return pTexture ? gpu::Volume::OfTexture(*pTexture, nLevel) : nullptr;
}
