#pragma once
// 32-bit colour images for the data tools' texture writers: colours given as
// unit floats, stored as bytes in the device's BGRA order.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace colourimage {

inline gpu::Image NewImage(uint32_t width, uint32_t height)
{
    gpu::Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    return image;
}

// A unit value as a byte, clamped.
inline uint8_t UnitByte(double v)
{
    return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

inline void Put(gpu::Image& image, uint32_t x, uint32_t y, double r, double g, double b, double a)
{
    uint8_t* p = image.Level(0, 0) + (size_t(y) * image.info.width + x) * 4;
    p[0] = UnitByte(b);
    p[1] = UnitByte(g);
    p[2] = UnitByte(r);
    p[3] = UnitByte(a);
}

} // namespace colourimage
