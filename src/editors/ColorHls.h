#pragma once
// Whole-number conversions between RGB (0..255 per channel) and hue,
// lightness and saturation on the scale 0..240, every division an integer one.
#include "platform/dialogs/Geometry.h"

void ColorRGBToHLS(dialogs::ColorRef rgb, int& nHue, int& nLum, int& nSat);
dialogs::ColorRef ColorHLSToRGB(int nHue, int nLum, int nSat);
