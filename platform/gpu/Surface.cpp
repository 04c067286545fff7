/*
 * Presents one face and level of a texture as an object of its own. OfTexture and ViewOf only
 * point at a texture that someone else owns, while Create makes a one-level texture and hands it
 * to the surface. ReadImage copies the texels out through the texture's Lock and Unlock.
 */
#include "platform/gpu/Surface.h"

#include "platform/gpu/Formats.h"

#include <cstring>

namespace gpu {

std::unique_ptr<Surface> Surface::OfTexture(Texture& texture, uint32_t face, uint32_t level)
{
    std::optional<Surface> view = ViewOf(texture, face, level);
    return view ? std::unique_ptr<Surface>(new Surface(std::move(*view))) : nullptr;
}

std::optional<Surface> Surface::ViewOf(Texture& texture, uint32_t face, uint32_t level)
{
    if (face >= texture.GetFaceCount() || level >= texture.GetLevelCount() || texture.GetType() == RT_VOLUME)
        return std::nullopt;
    return Surface(&texture, nullptr, face, level);
}

std::unique_ptr<Surface> Surface::Create(uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                                         std::string* pError, uint32_t samples)
{
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    // Other usage bits, such as automatic mips, are dropped.
    desc.usage = usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL);
    desc.pool = POOL_DEFAULT;
    desc.samples = samples;
    auto texture = Texture::Create(desc, pError);
    if (!texture)
        return nullptr;
    // The plain pointer is taken before the move, because texture.get() would be null afterwards.
    Texture* raw = texture.get();
    return std::unique_ptr<Surface>(new Surface(raw, std::move(texture), 0, 0));
}

bool Surface::IsDepth() const { return m_pTexture->GetFormatInfo().depth; }

bool Surface::ReadImage(Image& image)
{
    LevelDesc desc;
    LockedBox box;
    if (!GetDesc(desc) || !Lock(box, LOCK_READONLY))
        return false;
    image = Image();
    image.info.width = desc.width;
    image.info.height = desc.height;
    image.info.format = desc.format;
    const bool bAllocated = image.Allocate();
    // One copy takes the whole level, so the image must lay out its rows with the same pitch as
    // the locked box.
    if (bAllocated)
        std::memcpy(image.data.data(), box.pBits, image.data.size());
    // Reached even when the allocation fails; otherwise the level would stay locked and refuse
    // later locks.
    Unlock();
    return bAllocated;
}

} // namespace gpu
