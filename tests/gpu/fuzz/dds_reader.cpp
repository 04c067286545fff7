// Feeds arbitrary bytes to the DDS reader and the image loader.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/ImageFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gpu::Image image;
    if (gpu::ReadDds(data, size, image)) {
        // Whatever was accepted must be fully addressable.
        volatile uint8_t sink = 0;
        for (uint32_t face = 0; face < image.faces; ++face)
            for (uint32_t level = 0; level < image.info.mipLevels; ++level)
                if (image.LevelSize(level))
                    sink = sink + image.Level(face, level)[image.LevelSize(level) - 1];
        gpu::Image bgra;
        if (image.data.size() < (1u << 22))
            gpu::ConvertToBgra8(image, bgra);
    }
    return 0;
}
