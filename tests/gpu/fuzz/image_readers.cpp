// Feeds arbitrary bytes to the PNG, BMP, TGA and JPEG readers behind the
// image loader. The first byte picks the kind, whose signature is put in
// front of the rest, so every reader is reached without binary seeds.
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/JpegFile.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const std::vector<uint8_t> kSignatures[] = {
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
        {'B', 'M'},
        {0xFF, 0xD8, 0xFF},
        {0, 0, 2},
        {0, 0, 10},
    };
    const std::vector<uint8_t>& signature = kSignatures[data[0] % std::size(kSignatures)];
    std::vector<uint8_t> file(signature);
    file.insert(file.end(), data + 1, data + size);
    gpu::Image image;
    if (gpu::LoadImageMemory(file.data(), file.size(), image)) {
        // Whatever was accepted must be fully addressable.
        volatile uint8_t sink = 0;
        if (!image.data.empty())
            sink = sink + image.data.back();
        gpu::Image shaped;
        if (image.info.width <= 256 && image.info.height <= 256)
            gpu::ShapeImage(image, 8, 8, 1, 2, image.info.format, shaped);
    }
    gpu::DecodeJpeg(data, size, image);
    return 0;
}
