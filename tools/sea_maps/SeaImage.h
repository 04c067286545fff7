#pragma once
// Image helpers shared by the sea tools' texture writers.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace seamaps {

// A signed value stored with a bias of 128, clamped to a byte.
inline uint8_t Biased(double v)
{
    return uint8_t(std::clamp(std::lround(v) + 128, 0L, 255L));
}

inline uint8_t Byte(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

inline gpu::Image NewImage(uint32_t width, uint32_t height)
{
    gpu::Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    return image;
}

// The wakes' textures under the game-data folder: SEA/WAKES/wake_wave.dds
// and SEA/FOAM/foam_race01.dds, foam_race02.dds.
bool WriteWakeTextures(const std::filesystem::path& gamedata);

// The projected-grid sea's textures under the environments folder:
// SEA/WindMap.dds, SEA/FloorMap.dds, SEA/FOAM/default.dds and the detail
// ripples SEA/NORMALMAPS/Default/00..15.dds.
bool WriteSea3Textures(const std::filesystem::path& environments);

} // namespace seamaps
