/*
 * Paints a list of rectangles into one in-memory image, then saves it as a DDS file.
 */
#include "PieceTexture.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

bool WritePieceTexture(const std::string& path, uint32_t width, uint32_t height, const TexturePiece* pieces,
                       size_t count)
{
    gpu::Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (size_t i = 0; i < count; ++i) {
        const TexturePiece& p = pieces[i];
        // Clipped to the texture: at height 1024, a piece from 1020 and 10 high stops after row
        // 1023.
        for (uint32_t y = p.top; y < p.top + p.height && y < height; ++y)
            for (uint32_t x = p.left; x < p.left + p.width && x < width; ++x) {
                uint8_t* q = &image.data[(size_t(y) * width + x) * 4];
                // Overwrites alpha too, without blending, so a clear piece erases.
                q[0] = p.b, q[1] = p.g, q[2] = p.r, q[3] = p.a;
            }
    }
    return gpu::WriteDds(path, image);
}
