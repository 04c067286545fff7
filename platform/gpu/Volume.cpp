/*
 * Checks a texture's kind and level before building a view that borrows it.
 */
#include "platform/gpu/Volume.h"

namespace gpu {

std::unique_ptr<Volume> Volume::OfTexture(Texture& texture, uint32_t level)
{
    if (texture.GetType() != RT_VOLUME || level >= texture.GetLevelCount())
        return nullptr;
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<Volume>(new Volume(&texture, level));
}

} // namespace gpu
