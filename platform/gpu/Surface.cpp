#include "platform/gpu/Surface.h"

#include "platform/gpu/Formats.h"

namespace gpu {

std::unique_ptr<Surface> Surface::OfTexture(Texture& texture, uint32_t face, uint32_t level)
{
    if (face >= texture.GetFaceCount() || level >= texture.GetLevelCount() || texture.GetType() == RT_VOLUME)
        return nullptr;
    return std::unique_ptr<Surface>(new Surface(&texture, nullptr, face, level));
}

std::unique_ptr<Surface> Surface::Create(uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                                         std::string* pError)
{
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL);
    desc.pool = POOL_DEFAULT;
    auto texture = Texture::Create(desc, pError);
    if (!texture)
        return nullptr;
    Texture* raw = texture.get();
    return std::unique_ptr<Surface>(new Surface(raw, std::move(texture), 0, 0));
}

bool Surface::IsDepth() const { return m_pTexture->GetFormatInfo().depth; }

} // namespace gpu
