/*
 * Computes where a face and level start inside an image's packed buffer, and sizes that buffer
 * from the same arithmetic.
 */
#include "platform/gpu/Image.h"

#include "platform/gpu/Formats.h"

namespace gpu {

size_t Image::LevelSize(uint32_t level) const
{
    const FormatInfo* f = FindFormat(info.format);
    if (!f)
        return 0;
    return LevelBytes(*f, LevelDim(info.width, level), LevelDim(info.height, level), LevelDim(info.depth, level));
}

size_t Image::Offset(uint32_t face, uint32_t level) const
{
    size_t faceBytes = 0;
    size_t offset = 0;
    for (uint32_t l = 0; l < info.mipLevels; ++l) {
        if (l == level)
            offset = faceBytes;
        faceBytes += LevelSize(l);
    }
    return face * faceBytes + offset;
}

bool Image::Allocate()
{
    if (!FindFormat(info.format))
        return false;
    // The offset of the face after the last one equals the size of all faces together.
    data.assign(Offset(faces, 0), 0);
    return true;
}

} // namespace gpu
