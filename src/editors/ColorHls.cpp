/*
 * Converts colours with integer arithmetic, adding half the divisor to round, except for greys
 * built from lightness alone. Hue is a circle of 240 units with red at 0, green at 80 and blue at
 * 160.
 */
#include "editors/ColorHls.h"

#include <algorithm>

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// One channel from the hue (brought into 0..240 first).
int HueToChannel(int m1, int m2, int hue) {
    // Callers shift a hue by at most 80, so one wrap is enough for input in 0..240: 200 + 80 = 280
    // becomes 40.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return m1 + ((m2 - m1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return m2;
    if (hue < kHlsMax * 2 / 3)
        return m1 + ((m2 - m1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return m1;
}

} // namespace

void ColorRGBToHLS(dialogs::ColorRef rgb, int& nHue, int& nLum, int& nSat) {
    const int r = dialogs::RedOf(rgb), g = dialogs::GreenOf(rgb), b = dialogs::BlueOf(rgb);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    nLum = ((max + min) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // A grey has no hue, and its zero range would be a divisor below.
    if (max == min) {
        nSat = 0;
        nHue = 0;
        return;
    }
    const int range = max - min;
    // For pure red the lightness is 120, total is 255 and the saturation 240; gd and bd are both
    // 40, so the hue is 0.
    const int total = nLum <= kHlsMax / 2 ? max + min : 2 * kRgbMax - max - min;
    nSat = (range * kHlsMax + total / 2) / total;
    const int rd = ((max - r) * (kHlsMax / 6) + range / 2) / range;
    const int gd = ((max - g) * (kHlsMax / 6) + range / 2) / range;
    const int bd = ((max - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == max)
        nHue = bd - gd;
    else if (g == max)
        nHue = kHlsMax / 3 + rd - bd;
    else
        nHue = 2 * kHlsMax / 3 + gd - rd;
    if (nHue < 0)
        nHue += kHlsMax;
    if (nHue > kHlsMax)
        nHue -= kHlsMax;
}

dialogs::ColorRef ColorHLSToRGB(int nHue, int nLum, int nSat) {
    // The hue is ignored here and the division truncates: lightness 120 gives grey 127.
    if (nSat == 0) {
        const int grey = nLum * kRgbMax / kHlsMax;
        return dialogs::Rgb(grey, grey, grey);
    }
    const int m2 = nLum <= kHlsMax / 2 ? (nLum * (kHlsMax + nSat) + kHlsMax / 2) / kHlsMax
                                       : nLum + nSat - (nLum * nSat + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * nLum - m2;
    auto channel = [&](int hue) { return (HueToChannel(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax; };
    return dialogs::Rgb(channel(nHue + kHlsMax / 3), channel(nHue), channel(nHue - kHlsMax / 3));
}
