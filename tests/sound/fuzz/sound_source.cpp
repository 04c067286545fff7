// Any bytes as a RIFF/WAVE file and as an in-memory Ogg Vorbis file: no
// crash, and a source that opens reads without running past its data.
#include "sound/CSoundSourceMemoryOGG.h"
#include "sound/CSoundSourceWAV.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> out(4096);
    {
        auto file = std::make_unique<audio::RiffReader>();
        file->OpenMemory(bytes);
        CSoundSourceWAV wav;
        if (wav.Decode("fuzz.wav", std::move(file))) {
            wav.Read(out.data(), 0, static_cast<uint32_t>(out.size()), true);
            wav.Read(out.data(), wav.GetSize() / 2, static_cast<uint32_t>(out.size()), false);
            (void)wav.GetDuration();
        }
    }
    {
        CSoundSourceMemoryOGG ogg;
        if (ogg.OpenBytes("fuzz.ogg", bytes)) {
            ogg.Read(out.data(), 0, static_cast<uint32_t>(out.size()), true);
            ogg.Read(out.data(), 1000, static_cast<uint32_t>(out.size()), false);
            (void)ogg.GetSize();
        }
    }
    return 0;
}
