#pragma once
// Image files from disk: DDS through our reader, PNG/TGA/BMP/JPG through
// stb_image (decoded to A8R8G8B8), plus the conversions the texture loader
// needs (block decompression, resizing, mip generation) and image writing.

#include "platform/gpu/Image.h"

#include <string>

namespace gpu {

bool GetImageInfoFromFile(const std::string& path, ImageInfo& info, std::string* pError = nullptr);
bool LoadImageFile(const std::string& path, Image& image, std::string* pError = nullptr);
// The same from bytes in memory.
bool LoadImageMemory(const uint8_t* pData, size_t size, Image& image, std::string* pError = nullptr);

// Decodes one DXT1/3/5 level into B, G, R, A bytes (width x height texels).
void DecodeBlocks(uint32_t format, const uint8_t* pSrc, uint32_t width, uint32_t height, uint8_t* pBgra);
// Converts an image to A8R8G8B8 (8-bit, compressed and float formats); false
// for formats it cannot read.
bool ConvertToBgra8(const Image& src, Image& dst);
// An image in the requested size, format and level count, made the way a
// file is loaded with explicit parameters: levels the file lacks are built
// by box filtering, other sizes by bilinear scaling. False when the format
// cannot be converted.
bool ShapeImage(const Image& src, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                Image& dst);

// Writes level 0 (face 0) in one of the file kinds; DDS keeps every level.
bool SaveImageFile(const std::string& path, const Image& image, ImageFileFormat kind);

} // namespace gpu
