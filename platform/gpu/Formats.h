#pragma once
// Pixel formats by their Direct3D 9 numbers and what they become in OpenGL.
// Texel data in memory always has the Direct3D layout (A8R8G8B8 is B, G, R, A
// bytes); the GL transfer format and type are chosen to read that layout.

#include <cstddef>
#include <cstdint>

namespace gpu {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8 = 28,
    FMT_A2B10G10R10 = 31,
    FMT_A8B8G8R8 = 32,
    FMT_X8B8G8R8 = 33,
    FMT_G16R16 = 34,
    FMT_A2R10G10B10 = 35,
    FMT_A16B16G16R16 = 36,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_L16 = 81,
    FMT_D32 = 71,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D16 = 80,
    FMT_D32F_LOCKABLE = 82,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R16F = 111,
    FMT_G16R16F = 112,
    FMT_A16B16G16R16F = 113,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
    FMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    FMT_DF24 = MakeFourCC('D', 'F', '2', '4'),
    FMT_DF16 = MakeFourCC('D', 'F', '1', '6'),
    // Three packed floats (11, 11 and 10 bits): the main camera's colour
    // target and the sea's reflection cube on the higher shader level.
    FMT_R11G11B10F = 0x0A424752,
};

struct FormatInfo {
    uint32_t d3dFormat;
    uint32_t glInternal;
    uint32_t glFormat;
    uint32_t glType;
    uint32_t bytes;      // per texel, or per 4x4 block when compressed
    bool compressed;
    bool depth;
    bool hasStencil;
    int32_t swizzle[4];  // GL swizzle for r, g, b, a; 0 keeps the default
};

// Null for a format this layer cannot store.
const FormatInfo* FindFormat(uint32_t d3dFormat);

// Bytes of one row of texels (of blocks for compressed formats).
size_t RowPitch(const FormatInfo& info, uint32_t width);
// Rows of texels (of blocks) in a level of that height.
uint32_t RowCount(const FormatInfo& info, uint32_t height);
size_t LevelBytes(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t depth);
// The size of level n of a dimension: halved n times, at least 1.
inline uint32_t LevelDim(uint32_t size, uint32_t level) { return level >= 32 ? 1u : (size >> level ? size >> level : 1u); }
// Levels of a full chain down to 1x1x1.
uint32_t FullChainLength(uint32_t width, uint32_t height, uint32_t depth);

} // namespace gpu
