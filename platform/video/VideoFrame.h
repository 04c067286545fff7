#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace video {

// One decoded picture: tightly packed RGB rows, top row first.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* Pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

} // namespace video
