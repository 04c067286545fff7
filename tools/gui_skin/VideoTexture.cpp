// The video screen's texture: GUI/video.dds, an opaque black square that
// the screen's background stretches behind the picture.
#include "VideoTexture.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"


bool WriteVideoTexture(const std::string& folder)
{
    gpu::Image image;
    image.info.width = 4;
    image.info.height = 4;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    // B, G, R zero; alpha full.
    for (size_t i = 3; i < image.data.size(); i += 4)
        image.data[i] = 255;
    return gpu::WriteDds(folder + "video.dds", image);
}
