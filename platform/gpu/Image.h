#pragma once
// A decoded image in memory: every face and level of a 2D, cube or volume
// texture in the Direct3D layout of its format, faces outermost, levels
// largest first, rows tightly packed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu {

// Resource kinds numbered as Direct3D 9 resource types.
enum ResourceType : uint32_t { RT_SURFACE = 1, RT_TEXTURE = 3, RT_VOLUME = 4, RT_CUBE = 5 };
// File kinds of the image-information query (D3DX numbering).
enum ImageFileFormat : uint32_t { IFF_BMP = 0, IFF_JPG = 1, IFF_TGA = 2, IFF_PNG = 3, IFF_DDS = 4 };

struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    uint32_t format = 0;
    ResourceType type = RT_TEXTURE;
    ImageFileFormat fileFormat = IFF_DDS;
};

struct Image {
    ImageInfo info;
    uint32_t faces = 1;
    std::vector<uint8_t> data;

    // Byte offset and size of one face's level inside data.
    size_t Offset(uint32_t face, uint32_t level) const;
    size_t LevelSize(uint32_t level) const;
    uint8_t* Level(uint32_t face, uint32_t level) { return data.data() + Offset(face, level); }
    const uint8_t* Level(uint32_t face, uint32_t level) const { return data.data() + Offset(face, level); }
    // Sizes data for the described faces and levels; false for an unknown format.
    bool Allocate();
};

} // namespace gpu
