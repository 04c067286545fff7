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
bool DecodeJpeg(const uint8_t* pData, size_t size, Image& image, std::string* pError = nullptr);
bool EncodeJpeg(const Image& image, int quality, JpegSampling sampling, std::vector<uint8_t>& out);

} // namespace gpu
