/*
 * Turns the land's colour map file into a texture whose alpha, green and blue are shares of its
 * red. BlendColorMap reads the whole mip chain, rewrites each level in place through
 * BlendColorMapTexel and creates the texture from those same buffers. A file that cannot be read
 * is replaced by a single zero texel.
 */
#include "environment/LandObject.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "water/WaterTextures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every level a file has: the read stops at the full chain.
constexpr uint32_t kAllLevels = 32;
constexpr int32_t kFormatA8R8G8B8 = 21;

uint32_t Byte(float f)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.
    return uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

} // namespace

uint32_t CLandObject::BlendColorMapTexel(uint32_t dwArgb)
{
    const float a = float(dwArgb >> 24) / 255.0f, r = float((dwArgb >> 16) & 0xFF) / 255.0f;
    const float g = float((dwArgb >> 8) & 0xFF) / 255.0f, b = float(dwArgb & 0xFF) / 255.0f;
    const float sum = g + b + a;
    // Nothing to share out: the shares stay 0.
    const float s = sum > 0.0f ? r / sum : 0.0f;
    return Byte(a * s) << 24 | Byte(r) << 16 | Byte(g * s) << 8 | Byte(b * s);
}

RefPtr<API3DBaseTexture> CLandObject::BlendColorMap(const StringA& sFile)
{
    if (!g_pAPI3D)
        return nullptr;
    std::vector<WaterTexels> levels;
    if (!ReadWaterTextureLevels(sFile, kAllLevels, levels) || levels.empty()) {
        // Without its map no detail weighs anything: the layers keep their
        // own colours whatever detail textures they have.
        levels.assign(1, WaterTexels{{0, 0, 0, 0}, 1, 1});
    }
    std::vector<TextureInitialData> init(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        std::vector<uint8_t>& bgra = levels[i].bgra;
        for (size_t t = 0; t + 4 <= bgra.size(); t += 4) {
            uint32_t texel = 0;
            // Read as a little-endian word, the bytes blue, green, red, alpha become 0xAARRGGBB,
            // the layout BlendColorMapTexel expects.
            std::memcpy(&texel, &bgra[t], 4);
            texel = BlendColorMapTexel(texel);
            std::memcpy(&bgra[t], &texel, 4);
        }
        // This entry points into the level's own buffer, so levels must stay alive and unresized
        // until the texture has been created.
        init[i] = TextureInitialData{bgra.data(), levels[i].dwWidth * 4, 0};
    }
    TextureLoadParams params;
    params.Width = int32_t(levels[0].dwWidth);
    params.Height = int32_t(levels[0].dwHeight);
    params.Depth = 1;
    params.MipLevels = int32_t(levels.size());
    params.Format = kFormatA8R8G8B8;
    params.InitialData = init.data();
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->CreateTextureDesc(pTexture, params);
    return pTexture;
}
