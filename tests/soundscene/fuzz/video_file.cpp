// Any bytes as a video file (headers cut short, other streams, pictures
// unlike their planes): opened and decoded to the end, never a crash. The
// intro video tool writes the seeds at build time.
#include "soundscene/TexturePair.h"

#include "platform/video/OggVideoDecoder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("korvane-fuzz-video-" + std::to_string(getpid()) + ".ptv")).string();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    video::OggVideoDecoder decoder;
    if (decoder.Open(path)) {
        std::vector<uint8_t> pcm(4096);
        for (int i = 0; i < 64 && decoder.DecodeAudio(pcm.data(), static_cast<uint32_t>(pcm.size())) == 1; ++i) {
        }
        video::YuvPicture picture;
        std::vector<uint8_t> rows(static_cast<size_t>(decoder.Width()) * decoder.Height() * 4 + 4);
        for (int i = 0; i < 64 && decoder.DecodeFrame(picture) >= 0; ++i)
            if (picture.y)
                ConvertYuvToBgra(picture, rows.data(), decoder.Width() * 4, decoder.Width(), decoder.Height());
    }
    std::remove(path.c_str());
    return 0;
}
