#pragma once
// A volume texture: its levels lock as boxes.

#include "render/API3DResource.h"

class API3DVolumeTexture : public virtual API3DBaseTexture {
public:
    // Null box: the whole level (left, top, front, right, bottom, back).
    virtual bool LockBox(uint32_t nLevel, API3DLockedBox& locked, const uint32_t* pBox, uint32_t dwFlags) = 0;
    virtual bool UnlockBox(uint32_t nLevel) = 0;
    API3DVolumeTexture* AsVolumeTexture() override { return this; }
};
