/*
 * Maps the 2D texture's calls onto the base texture's face-and-level functions, with face 0
 * throughout, and narrows the locked box to a rectangle.
 */
#include "render/dx9/API3DTexture_dx9c.h"

bool API3DTexture_dx9c::LockRect(uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect, uint32_t dwFlags)
{
    API3DLockedBox box;
    const bool ok = LockLevel(0, nLevel, pRect, dwFlags, box);
    locked = API3DLockedRect{box.pBits, box.RowPitch};
    return ok;
}

RefPtr<API3DBaseTexture> API3DTexture_dx9c::GetSurfaceLevel(uint32_t nLevel)
{
    m_bModified = 0;
    return MakeLevelSurface(0, nLevel);
}
