#pragma once
// JPEG files through libjpeg-turbo: decoding to X8R8G8B8 (B, G, R, 255 per
// texel) and encoding level 0 of an 8-bit image with the chroma sampling
// asked for.

#include "platform/gpu/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

// Horizontal x vertical chroma sampling of an encoded file.
enum class JpegSampling { Full444, Half422, Quarter420 };

// False, with the reader's own reason ("Premature end of JPEG file", ...),
// for data that is not a whole JPEG image.
// Ink (CMYK and YCCK) files are converted as Adobe's tools store their inks.
bool DecodeJpeg(const uint8_t* pData, size_t size, Image& image, std::string* pError = nullptr);
// The picture's size from the header alone; false, with the reader's reason,
// for data it cannot start on or a size no texture can have.
bool ReadJpegInfo(const uint8_t* pData, size_t size, uint32_t& width, uint32_t& height, std::string* pError = nullptr);
bool EncodeJpeg(const Image& image, int quality, JpegSampling sampling, std::vector<uint8_t>& out);

} // namespace gpu
