// The log console's texture: flat colours, so that a picture read back tells
// the caption strip, the ruler under it and the frame apart.
#include "DebuggerSkin.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>

namespace {

struct Block {
    uint32_t left, top, width, height;
    uint8_t b, g, r, a;
};

// 64 x 16 texels: the caption background, the ruler, the frame's square.
const Block kBlocks[] = {
    {0, 0, 16, 16, 0x60, 0x30, 0x10, 0xFF},  // Debugger.Background
    {16, 0, 16, 4, 0x00, 0xC0, 0xF0, 0xFF},  // Debugger.HorzRuler
    {32, 0, 4, 4, 0xE0, 0xE0, 0xE0, 0xFF},   // Debugger.Stroke
};
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 16;

} // namespace

bool WriteDebuggerSkin(const std::string& folder)
{
    gpu::Image image;
    image.info.width = kWidth;
    image.info.height = kHeight;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (const Block& block : kBlocks)
        for (uint32_t y = block.top; y < block.top + block.height; ++y)
            for (uint32_t x = block.left; x < block.left + block.width; ++x) {
                uint8_t* p = &image.data[(size_t(y) * kWidth + x) * 4];
                p[0] = block.b, p[1] = block.g, p[2] = block.r, p[3] = block.a;
            }
    return gpu::WriteDds(folder + "debugger.dds", image);
}
