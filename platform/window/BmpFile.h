#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dxut {

// A 24-bit picture in BMP byte order: rows bottom-up, pixels B, G, R.
struct BmpImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // width * height * 3, bottom row first

    // Colour of the pixel at (x, y), y counted from the top, as 0xRRGGBB.
    uint32_t PixelRgb(int x, int y) const;
};

// Writes the picture whole (temporary name, then rename); false on failure.
bool SaveBmp(const std::string& path, const BmpImage& image);
// Reads an uncompressed 24- or 32-bit BMP; false on anything else.
bool LoadBmp(const std::string& path, BmpImage& image);

} // namespace dxut
