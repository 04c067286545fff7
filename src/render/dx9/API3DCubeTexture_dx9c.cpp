/*
 * Locks a cube face through the shared LockLevel and narrows the resulting box to its pointer and
 * row pitch.
 */
#include "render/dx9/API3DCubeTexture_dx9c.h"

bool API3DCubeTexture_dx9c::LockRect(uint32_t nFace, uint32_t nLevel, API3DLockedRect& locked, const API3DRect* pRect,
                                     uint32_t dwFlags)
{
    API3DLockedBox box;
    const bool ok = LockLevel(nFace, nLevel, pRect, dwFlags, box);
    locked = API3DLockedRect{box.pBits, box.RowPitch};
    return ok;
}
