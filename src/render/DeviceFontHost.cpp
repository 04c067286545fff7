/*
 * Supplies fonts with images, textures and the back-buffer size through the graphics API. Pixels
 * travel in FontImage as packed BGRA rows of four bytes a pixel, and both directions check the
 * byte count against width and height.
 */
#include "render/DeviceFontHost.h"

#include "core/FileSystem.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "render/CAPID3D.h"

#include <algorithm>

bool DeviceFontHost::ReadFontImage(const StringA& sName, FontImage& image)
{
    StringA sPath = m_Api.FindTextureFile(sName);
    // The texture search goes first; the plain file lookup is the second chance.
    if (!m_Api.FileExists(sPath))
        sPath = CFileSystem::Instance().FindFile(sName, true);
    gpu::Image source, converted;
    if (!gpu::LoadImageFile(sPath.c_str(), source) || !gpu::ConvertToBgra8(source, converted))
        return false;
    image.nWidth = converted.info.width;
    image.nHeight = converted.info.height;
    const size_t bytes = size_t(image.nWidth) * image.nHeight * 4;
    // Copies at most the top level's bytes. A 4 by 2 image needs 32; with fewer the size test
    // below returns false.
    image.bgra.assign(converted.data.begin(), converted.data.begin() + std::min(bytes, converted.data.size()));
    return image.bgra.size() == bytes;
}

RefPtr<API3DBaseTexture> DeviceFontHost::LoadFontTexture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> out;
    m_Api.GetTexture(out, sName, TextureLoadParams());
    return out;
}

RefPtr<API3DBaseTexture> DeviceFontHost::CreateFontTexture(const FontImage& image)
{
    if (image.nWidth == 0 || image.nHeight == 0 || image.bgra.size() < size_t(image.nWidth) * image.nHeight * 4)
        return nullptr;
    // Row size, then whole image: 256 by 128 gives 1024 and 131072. Both init and image must live
    // until CreateTextureDesc returns, as params only points to them.
    const TextureInitialData init{image.bgra.data(), image.nWidth * 4, image.nWidth * image.nHeight * 4};
    TextureLoadParams params;
    params.Width = int32_t(image.nWidth);
    params.Height = int32_t(image.nHeight);
    params.MipLevels = 1;
    params.Format = gpu::FMT_A8R8G8B8;
    params.InitialData = &init;
    RefPtr<API3DBaseTexture> out;
    m_Api.CreateTextureDesc(out, params);
    return out;
}

uint32_t DeviceFontHost::GetBackBufferWidth()
{
    // A size not yet set, zero or negative, counts as 640 here and 480 below.
    return m_Api.m_nBackBufferWidth > 0 ? uint32_t(m_Api.m_nBackBufferWidth) : 640;
}

uint32_t DeviceFontHost::GetBackBufferHeight()
{
    return m_Api.m_nBackBufferHeight > 0 ? uint32_t(m_Api.m_nBackBufferHeight) : 480;
}
