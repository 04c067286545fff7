#pragma once
// Screenshots of the back buffer as BMP files. A picture never replaces an
// older one: two taken within the same second (whose names, made of the time
// to the second, agree) get a counter before the extension.

#include "core/StringA.h"

namespace gpu {
class Device;
struct Image;
}

// The path itself when nothing exists there, else the first free one of
// "<stem> (2)<ext>", "<stem> (3)<ext>", ...
StringA FreeScreenshotPath(const StringA& sPath);

// The back buffer (top row first) as opaque B, G, R, A bytes.
bool ReadBackBufferBgra(gpu::Device& device, gpu::Image& bgra);

// Saves the back buffer under a free name derived from the path; returns
// the name written, empty (logged) on failure.
StringA SaveBackBufferScreenshot(gpu::Device& device, const StringA& sPath);
