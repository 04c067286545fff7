/*
 * Compares texture creation settings and turns a request into concrete numbers. The two
 * comparisons are not opposites: settings that differ in a filter alone both differ and match.
 * Resolving runs in a fixed order, first the values from the file, then the mip count, then the
 * detail reduction, because each step works on the result of the one before.
 */
#include "render/TextureLoadParams.h"

#include <algorithm>

bool ParamsDiffer(const TextureLoadParams& a, const TextureLoadParams& b)
{
    return a.Width != b.Width || a.Height != b.Height || a.Depth != b.Depth || a.MipLevels != b.MipLevels ||
           a.Format != b.Format || a.Filter != b.Filter || a.MipFilter != b.MipFilter || a.Usage != b.Usage ||
           a.AccessClass != b.AccessClass;
}

bool ParamsMatch(const TextureLoadParams& a, const TextureLoadParams& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Depth == b.Depth && a.MipLevels == b.MipLevels &&
           a.Format == b.Format && a.MultiSampleType == b.MultiSampleType &&
           a.MultiSampleQuality == b.MultiSampleQuality && a.Usage == b.Usage && a.AccessClass == b.AccessClass;
}

int32_t FullChain(int32_t w, int32_t h, int32_t d)
{
    // One level per halving while any dimension is still above 0.
    int32_t n = 1;
    // The largest dimension decides: 256x64x1 halves eight times until all are at most 1, giving 9
    // levels.
    while (w > 1 || h > 1 || d > 1)
        w >>= 1, h >>= 1, d >>= 1, ++n;
    return n;
}

TextureLoadParams ResolveTextureParams(const TextureLoadParams& params, const TextureFileInfo& file,
                                       int32_t nTextureDetail)
{
    TextureLoadParams r = params;
    constexpr int32_t kFile = TextureLoadParams::kFromFile;
    if (r.Width == kFile)
        r.Width = int32_t(file.Width);
    if (r.Height == kFile)
        r.Height = int32_t(file.Height);
    if (r.Depth == kFile)
        r.Depth = int32_t(file.Depth);
    if (r.MipLevels == kFile)
        r.MipLevels = int32_t(file.MipLevels);
    if (r.Format == kFile)
        r.Format = int32_t(file.Format);
    // Runs after the sizes are filled in, since the chain length comes from them. A 0 read from
    // the file is expanded too.
    if (r.MipLevels == 0)
        r.MipLevels = FullChain(r.Width, r.Height, r.Depth);
    if (!(r.Usage & TextureLoadParams::USAGE_DETAIL_REDUCE))
        return r;
    if (nTextureDetail == 0) {
        // Low detail halves first and caps after: 1024 becomes 512, then 256, and its 11 levels
        // become 10, then 9, the full chain of 256.
        r.Width = std::min(std::max(r.Width / 2, 1), 256);
        r.Height = std::min(std::max(r.Height / 2, 1), 256);
        r.Depth = std::min(std::max(r.Depth / 2, 1), 256);
        r.MipLevels = std::clamp(r.MipLevels - 1, 1, 9);
    } else if (nTextureDetail == 1) {
        r.Width = std::min(r.Width, 512);
        r.Height = std::min(r.Height, 512);
        r.Depth = std::min(r.Depth, 512);
        r.MipLevels = std::min(r.MipLevels, 10);
    }
    return r;
}
