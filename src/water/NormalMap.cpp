/*
 * Derives a normal for each texel of a height map's levels and packs the normals into a colour
 * texture. CreateNormalTexture goes through the levels it needs and has BuildNormals compute those
 * not yet stored. The results stay in m_normals, so a later texture reuses them, and changed
 * heights show only after BuildNormals runs again for that level.
 */
#include "water/NormalMap.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <cmath>

namespace normalmap {

constexpr int32_t kFormatA8R8G8B8 = 21;

inline uint8_t EncodeComponent(float v) noexcept
{
    // Maps -1 to 1, 0 to 128 and 1 to 255; the cast cuts toward zero, so 0.5 gives 191.
    return uint8_t((128 + int32_t(127.0f * v)) & 0xFF);
}

} // namespace normalmap

CNormalMap::CNormalMap(const StringA& sTextureName, uint32_t dwLevels)
    : CHeightMap(sTextureName, dwLevels), m_normals(m_levels.size())
{
}

CNormalMap::~CNormalMap() = default;

bool CNormalMap::BuildNormals(uint32_t dwLevel)
{
    const Level* pLevel = GetLevel(dwLevel);
    if (!pLevel)
        return false;
    const uint32_t w = pLevel->dwWidth, h = pLevel->dwHeight;
    std::vector<float3> normals(size_t(w) * h);
    auto height = [&](uint32_t x, uint32_t y) { return pLevel->heights[size_t(y) * w + x]; };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Adding w - 1 instead of subtracting 1 keeps the unsigned index valid at x = 0, where
            // the left neighbour is column w - 1.
            const float dx = height((x + w - 1) % w, y) - height((x + 1) % w, y);
            const float dz = height(x, (y + h - 1) % h) - height(x, (y + 1) % h);
            const float r = SafeReciprocal(std::sqrt(dx * dx + dz * dz + 1.0f));
            // With height 1 on the left, 0 on the right and no slope in z, dx is 1 and the normal
            // about (0.71, 0.71, 0).
            normals[size_t(y) * w + x] = float3(dx * r, r, dz * r);
        }
    m_normals[dwLevel] = std::move(normals);
    return true;
}

const float3* CNormalMap::GetLevelNormals(uint32_t dwLevel) const noexcept
{
    return dwLevel < m_normals.size() && !m_normals[dwLevel].empty() ? m_normals[dwLevel].data() : nullptr;
}

void CNormalMap::CreateNormalTexture(RefPtr<API3DBaseTexture>& out, uint32_t dwLevels)
{
    out.Reset();
    const uint32_t count = GetLevelCount();
    if (dwLevels == 0 || dwLevels > count)
        dwLevels = count;
    if (dwLevels == 0 || !g_pAPI3D)
        return;
    std::vector<std::vector<uint8_t>> texels(dwLevels);
    std::vector<TextureInitialData> init(dwLevels);
    for (uint32_t i = 0; i < dwLevels; ++i) {
        if (!GetLevelNormals(i))
            BuildNormals(i);
        const std::vector<float3>& normals = m_normals[i];
        std::vector<uint8_t>& bytes = texels[i];
        bytes.resize(normals.size() * 4);
        for (size_t t = 0; t < normals.size(); ++t) {
            // A8R8G8B8 texels lie in memory as blue, green, red, alpha, hence the order y, z, x.
            bytes[t * 4 + 0] = normalmap::EncodeComponent(normals[t].y);
            bytes[t * 4 + 1] = normalmap::EncodeComponent(normals[t].z);
            bytes[t * 4 + 2] = normalmap::EncodeComponent(normals[t].x);
            bytes[t * 4 + 3] = 1;
        }
        // init points into texels, so the byte arrays must live until the texture is made.
        init[i] = TextureInitialData{bytes.data(), m_levels[i].dwWidth * 4, 0};
    }
    TextureLoadParams params;
    params.Width = int32_t(m_levels[0].dwWidth);
    params.Height = int32_t(m_levels[0].dwHeight);
    params.MipLevels = int32_t(dwLevels);
    params.Format = normalmap::kFormatA8R8G8B8;
    params.InitialData = init.data();
    g_pAPI3D->CreateTextureDesc(out, params);
}
