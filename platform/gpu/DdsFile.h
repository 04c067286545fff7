#pragma once
// Our reader and writer of DirectDraw Surface files: uncompressed RGB and
// luminance formats, DXT1/3/5, the floating-point formats (stored by their
// format number as the four-character code), cube maps, volumes and mip
// chains. The reader checks every size against the bytes it was given.

#include "platform/gpu/Image.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace gpu {

constexpr uint32_t kMaxTextureSize = 16384;
constexpr uint32_t kMaxVolumeDepth = 2048;

// The magic word and the header: all that the info needs of a file.
constexpr size_t kDdsHeaderBytes = 128;

// Reads only the header; false (with a reason) when it is not a usable file.
bool ReadDdsInfo(const uint8_t* pData, size_t size, ImageInfo& info, std::string* pError = nullptr);
// The same from the file's first kDdsHeaderBytes (all of a shorter file) and
// its whole size, the same verdict without reading the payload.
bool ReadDdsInfoFromStart(const uint8_t* pStart, size_t startBytes, uint64_t fileBytes, ImageInfo& info,
                          std::string* pError = nullptr);
// Reads the whole file into image; on failure image is left empty.
bool ReadDds(const uint8_t* pData, size_t size, Image& image, std::string* pError = nullptr);
// The same from an open file whose first bytes and size were read already:
// the payload goes straight into image, without a copy of the whole file.
bool ReadDdsFile(std::istream& file, const uint8_t* pStart, size_t startBytes, uint64_t fileBytes, Image& image,
                 std::string* pError = nullptr);

// Encodes an image as a file; empty when the format cannot be written.
std::vector<uint8_t> EncodeDds(const Image& image);
// Writes the file whole (temporary name, then rename) or not at all.
bool WriteDds(const std::string& path, const Image& image);

} // namespace gpu
