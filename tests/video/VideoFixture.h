#pragma once
#include "IntroVideoWriter.h"
#include "platform/video/VideoFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace videotest {

// Where the Ogg pages of a file lie.
struct PageSpan {
    size_t at = 0;
    size_t length = 0;
    uint8_t serial = 0; // lowest byte of the stream's serial number
};

inline std::vector<PageSpan> ListPages(const std::vector<uint8_t>& bytes) {
    std::vector<PageSpan> pages;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        const size_t segments = bytes[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            length += bytes[at + 27 + i];
        pages.push_back({at, std::min(length, bytes.size() - at), bytes[at + 14]});
        at += length;
    }
    return pages;
}

// The intro video the build wrote into its game data.
inline std::string BuiltIntroVideo() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : ".") + "/gamedata/VIDEO/logo.ogv";
}

// Lossy coding moves colours a little.
inline void ExpectColour(const video::VideoFrame& frame, int x, int y, introvideo::Rgb expected, int tolerance = 14) {
    const uint8_t* p = frame.Pixel(x, y);
    EXPECT_NEAR(p[0], expected.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], expected.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], expected.b, tolerance) << "at " << x << "," << y;
}

} // namespace videotest
