/*
 * Translates Direct3D 9 pixel formats to their OpenGL counterparts and works out how many bytes
 * their texel data takes. FindFormat looks a number up in one constant table, and the entry it
 * returns is what RowPitch, RowCount and LevelBytes take as input. Those size functions count in
 * texels for plain formats and in 4x4 blocks for compressed ones, so callers need no special case
 * for DXT data.
 */
#include "platform/gpu/Formats.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>

namespace gpu {
namespace {

constexpr int32_t kR = GL_RED, kG = GL_GREEN, kA = GL_ALPHA, kZero = GL_ZERO, kOne = GL_ONE;

// The swizzle column makes up for channels that GL stores differently or not at all. X formats
// force alpha to one because their spare bits may hold anything; L8 and L16 copy the red channel
// to r, g and b; R16F and R32F read one in the channels they lack. DXT rows have no transfer
// format or type, since compressed uploads take none. FMT_D24X8 is stored as depth with stencil,
// so it is flagged as having stencil.
const std::array kFormats = {
    FormatInfo{FMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false, false, false, {}},
    FormatInfo{FMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, {}},
    FormatInfo{FMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, {0, 0, 0, kOne}},
    FormatInfo{FMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, false, {}},
    FormatInfo{FMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false, {0, 0, 0, kOne}},
    FormatInfo{FMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false, {}},
    FormatInfo{FMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, false, {}},
    FormatInfo{FMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, {kZero, kZero, kZero, kR}},
    FormatInfo{FMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false, false, false, {}},
    FormatInfo{FMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, {}},
    FormatInfo{FMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, {0, 0, 0, kOne}},
    FormatInfo{FMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, false, false, false, {}},
    FormatInfo{FMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false, false, false, {}},
    FormatInfo{FMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, false, false, false, {}},
    FormatInfo{FMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, {kR, kR, kR, kOne}},
    FormatInfo{FMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, false, {kR, kR, kR, kG}},
    FormatInfo{FMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, false, false, false, {kR, kR, kR, kOne}},
    FormatInfo{FMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, {}},
    FormatInfo{FMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, {}},
    FormatInfo{FMT_D24X8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, {}},
    FormatInfo{FMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, false, {}},
    FormatInfo{FMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true, false, {}},
    FormatInfo{FMT_DF24, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true, false, {}},
    FormatInfo{FMT_DF16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true, false, {}},
    FormatInfo{FMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false, false, {kR, kOne, kOne, kOne}},
    FormatInfo{FMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false, false, {0, 0, kOne, kOne}},
    FormatInfo{FMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, false, {}},
    FormatInfo{FMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, false, false, false, {kR, kOne, kOne, kOne}},
    FormatInfo{FMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, false, false, false, {0, 0, kOne, kOne}},
    FormatInfo{FMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, false, {}},
    FormatInfo{FMT_R11G11B10F, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4, false, false, false,
               {0, 0, 0, kOne}},
    FormatInfo{FMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true, false, false, {}},
    FormatInfo{FMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true, false, false, {}},
    FormatInfo{FMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true, false, false, {}},
};

} // namespace

// Linear search. The result points into the constant table, so it must not be freed and stays
// valid while the program runs. Index formats such as FMT_INDEX16 have no row and give null.
const FormatInfo* FindFormat(uint32_t d3dFormat)
{
    for (const FormatInfo& info : kFormats)
        if (info.d3dFormat == d3dFormat)
            return &info;
    return nullptr;
}

size_t RowPitch(const FormatInfo& info, uint32_t width)
{
    // Partial blocks count as whole ones: a DXT1 row 5 texels wide has (5 + 3) / 4 = 2 blocks, 16
    // bytes. Plain rows get no padding: 3 texels of R8G8B8 take 9 bytes.
    return info.compressed ? size_t((width + 3) / 4) * info.bytes : size_t(width) * info.bytes;
}

uint32_t RowCount(const FormatInfo& info, uint32_t height)
{
    return info.compressed ? (height + 3) / 4 : height;
}

size_t LevelBytes(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t depth)
{
    // Depth slices follow one another and are not grouped into blocks. An 8x8 DXT5 level of depth
    // 1 takes 32 * 2 = 64 bytes.
    return RowPitch(info, width) * RowCount(info, height) * depth;
}

uint32_t FullChainLength(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t n = 1;
    // The largest dimension decides: 256x64x1 gives 9 levels, and 5x1x1 gives 3 (5, 2, 1). A size
    // of zero still counts one level.
    for (uint32_t m = std::max({width, height, depth}); m > 1; m >>= 1)
        ++n;
    return n;
}

} // namespace gpu
