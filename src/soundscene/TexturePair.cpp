#include "soundscene/TexturePair.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#include <vector>

void ConvertYuvToBgra(const video::YuvPicture& picture, uint8_t* pRows, int32_t nPitch, int nWidth, int nHeight)
{
    const int width = std::min(nWidth, picture.yWidth);
    const int height = std::min(nHeight, picture.yHeight);
    if (!picture.y || !picture.u || !picture.v || picture.uvWidth <= 0 || picture.uvHeight <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = pRows + static_cast<ptrdiff_t>(y) * nPitch;
        const uint8_t* luma = picture.y + static_cast<ptrdiff_t>(y) * picture.yStride;
        // Planes smaller than the halving expects are read at their last row and column.
        const int cy = std::min(y >> 1, picture.uvHeight - 1);
        const uint8_t* cb = picture.u + static_cast<ptrdiff_t>(cy) * picture.uvStride;
        const uint8_t* cr = picture.v + static_cast<ptrdiff_t>(cy) * picture.uvStride;
        for (int x = 0; x < width; ++x) {
            const int cx = std::min(x >> 1, picture.uvWidth - 1);
            const int Y = luma[x];
            const int u = cb[cx] - 128;
            const int v = cr[cx] - 128;
            out[4 * x + 0] = static_cast<uint8_t>(std::clamp(Y + ((222 * u) >> 7), 0, 255));
            out[4 * x + 1] = static_cast<uint8_t>(std::clamp(Y - ((43 * u + 89 * v) >> 7), 0, 255));
            out[4 * x + 2] = static_cast<uint8_t>(std::clamp(Y + ((175 * v) >> 7), 0, 255));
            out[4 * x + 3] = 255;
        }
    }
}

bool TexturePair::Create(int nWidth, int nHeight)
{
    m_textures.SetSize(0);
    if (!g_pAPI3D || nWidth <= 0 || nHeight <= 0)
        return false;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    const std::vector<uint8_t> zeros(static_cast<size_t>(nWidth) * nHeight * 4, 0);
    const TextureInitialData initial{zeros.data(), static_cast<uint32_t>(nWidth * 4), 0};
    TextureLoadParams params;
    params.Width = nWidth;
    params.Height = nHeight;
    params.Depth = 1;
    params.MipLevels = 1;
    params.Format = 21; // A8R8G8B8
    params.InitialData = &initial;
    for (int i = 0; i < 2; ++i) {
        RefPtr<API3DBaseTexture> texture;
        g_pAPI3D->CreateTextureDesc(texture, params);
        if (!texture)
            return false;
        m_textures.Add(texture);
    }
    m_nWriteIndex = 0;
    return true;
}

RefPtr<API3DBaseTexture> TexturePair::Convert(const video::YuvPicture& picture)
{
    if (m_textures.GetSize() != 2)
        return RefPtr<API3DBaseTexture>();
    API3DTexture* texture = m_textures[m_nWriteIndex] ? m_textures[m_nWriteIndex]->AsTexture() : nullptr;
    m_nWriteIndex ^= 1u;
    API3DLockedRect locked;
    if (texture && texture->LockRect(0, locked, nullptr, 0x8000000)) {
        ConvertYuvToBgra(picture, static_cast<uint8_t*>(locked.pBits), locked.Pitch, m_nWidth, m_nHeight);
        texture->UnlockRect(0);
    }
    return m_textures[m_nWriteIndex];
}
