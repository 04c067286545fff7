/*
 * Turns decoded YUV video pictures into BGRA textures. Create makes two equal textures; each
 * Convert locks one, has ConvertYuvToBgra fill it and hands back the other, so the picture
 * returned is the one from the call before. A row is converted in blocks of 16 pixels where SSE2
 * is available, and one pixel at a time for whatever remains. Both ways must give the same bytes,
 * or a seam would show where they meet.
 */
#include "soundscene/TexturePair.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace {

// One pixel: the formulas the whole picture uses.
inline void YuvPixel(uint8_t* out, int Y, int u, int v)
{
    // The factors are in 128ths, hence the shift by 7. Y 100, u 20 and v 10 give blue 100 + 34 =
    // 134, green 100 - 13 = 87 and red 100 + 13 = 113.
    out[0] = static_cast<uint8_t>(std::clamp(Y + ((222 * u) >> 7), 0, 255));
    out[1] = static_cast<uint8_t>(std::clamp(Y - ((43 * u + 89 * v) >> 7), 0, 255));
    out[2] = static_cast<uint8_t>(std::clamp(Y + ((175 * v) >> 7), 0, 255));
    out[3] = 255;
}

#if defined(__SSE2__)
// 16 pixels from 16 luma and 8 chroma samples, with the same integer
// formulas in 16-bit lanes (no product leaves their range); the packing
// saturates exactly as the clamp does. Answers how many pixels it wrote.
int YuvRowSse2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width, int uvWidth)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    // Each round loads 8 bytes from each chroma row, so both planes must still hold that much. A
    // width of 40 with 20 chroma samples gives two rounds and leaves 8 pixels to the caller.
    for (; x + 16 <= width && (x >> 1) + 8 <= uvWidth; x += 16) {
        const __m128i u = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + (x >> 1))), zero), bias);
        const __m128i v = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + (x >> 1))), zero), bias);
        // The largest product is 222 * -128 = -28416, which still fits a signed 16-bit lane; a
        // factor above 255 would not.
        const __m128i bo = _mm_srai_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(222)), 7);
        const __m128i go = _mm_srai_epi16(
            _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(43)), _mm_mullo_epi16(v, _mm_set1_epi16(89))), 7);
        const __m128i ro = _mm_srai_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(175)), 7);
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x));
        const __m128i yLo = _mm_unpacklo_epi8(y, zero);
        const __m128i yHi = _mm_unpackhi_epi8(y, zero);
        // Each chroma sample serves two neighbouring pixels.
        const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(bo, bo)),
                                           _mm_add_epi16(yHi, _mm_unpackhi_epi16(bo, bo)));
        const __m128i g = _mm_packus_epi16(_mm_sub_epi16(yLo, _mm_unpacklo_epi16(go, go)),
                                           _mm_sub_epi16(yHi, _mm_unpackhi_epi16(go, go)));
        const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(ro, ro)),
                                           _mm_add_epi16(yHi, _mm_unpackhi_epi16(ro, ro)));
        // Interleaving bytes gives pairs of blue-green and red-alpha; interleaving those pairs as
        // 16-bit units below yields B, G, R, A for each pixel, in order.
        const __m128i bgLo = _mm_unpacklo_epi8(b, g);
        const __m128i bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i raLo = _mm_unpacklo_epi8(r, alpha);
        const __m128i raHi = _mm_unpackhi_epi8(r, alpha);
        __m128i* dst = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
    return x;
}
#endif

} // namespace

void ConvertYuvToBgra(const video::YuvPicture& picture, uint8_t* pRows, int32_t nPitch, int nWidth, int nHeight)
{
    // The smaller of target and picture counts; target pixels beyond the picture are not written.
    const int width = std::min(nWidth, picture.yWidth);
    const int height = std::min(nHeight, picture.yHeight);
    if (!picture.y || !picture.u || !picture.v || picture.uvWidth <= 0 || picture.uvHeight <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the pitch, which may be larger than four bytes per pixel.
        uint8_t* out = pRows + static_cast<ptrdiff_t>(y) * nPitch;
        const uint8_t* luma = picture.y + static_cast<ptrdiff_t>(y) * picture.yStride;
        // Planes smaller than the halving expects are read at their last row and column.
        const int cy = std::min(y >> 1, picture.uvHeight - 1);
        const uint8_t* cb = picture.u + static_cast<ptrdiff_t>(cy) * picture.uvStride;
        const uint8_t* cr = picture.v + static_cast<ptrdiff_t>(cy) * picture.uvStride;
        int x = 0;
#if defined(__SSE2__)
        x = YuvRowSse2(luma, cb, cr, out, width, picture.uvWidth);
#endif
        // Goes on where the blocks stopped, or does the whole row without SSE2.
        for (; x < width; ++x) {
            const int cx = std::min(x >> 1, picture.uvWidth - 1);
            YuvPixel(out + 4 * x, luma[x], cb[cx] - 128, cr[cx] - 128);
        }
    }
}

bool TexturePair::Create(int nWidth, int nHeight)
{
    // Emptied first, so a failed Create leaves fewer than two textures and Convert then answers
    // with a null pointer.
    m_textures.SetSize(0);
    if (!g_pAPI3D || nWidth <= 0 || nHeight <= 0)
        return false;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Both textures start from these zeros, so the first Convert returns a defined picture. The
    // buffer must outlive both creation calls, as the parameters only point to it.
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
    // Flipped before the return, so the last line picks the texture not just written. The first
    // call fills texture 0 and returns the zeroed texture 1; the second fills 1 and returns 0 with
    // the first picture.
    m_nWriteIndex ^= 1u;
    API3DLockedRect locked;
    if (texture && texture->LockRect(0, locked, nullptr, 0x8000000)) {
        ConvertYuvToBgra(picture, static_cast<uint8_t*>(locked.pBits), locked.Pitch, m_nWidth, m_nHeight);
        texture->UnlockRect(0);
    }
    return m_textures[m_nWriteIndex];
}
