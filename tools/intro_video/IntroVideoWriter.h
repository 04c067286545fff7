#pragma once
#include <cstdint>
#include <vector>

namespace introvideo {

struct Rgb {
    uint8_t r, g, b;
};

// The picture: the sea colour with a bright vertical bar that crosses the
// frame from left to right over the video's length.
inline constexpr Rgb kSeaColour{30, 80, 140};
inline constexpr Rgb kBarColour{240, 240, 210};

struct Options {
    int width = 160;
    int height = 120;
    int frames = 48;
    int fps = 24;
    // 0 4:2:0, 2 4:2:2, 3 4:4:4 (libtheora's pixel format numbers).
    int pixelFormat = 0;
    bool audio = true; // a quiet Vorbis tone beside the picture
};

// Left edge and width of the bar in a frame.
int BarWidth(const Options& options);
int BarX(const Options& options, int frame);

// The whole Ogg file; empty when the encoders refuse the options.
std::vector<uint8_t> Encode(const Options& options);

} // namespace introvideo
