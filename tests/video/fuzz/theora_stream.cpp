// Feeds arbitrary bytes to the Ogg/Theora demuxer and decoder: once as they
// are, and once as edits of a small valid video whose page checksums are then
// mended, so that mutations reach the codecs instead of the page check.
#include "platform/video/TheoraStream.h"

#include "IntroVideoWriter.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxFrames = 64;

const std::vector<uint8_t>& Seed() {
    static const std::vector<uint8_t> seed =
        introvideo::Encode({.width = 32, .height = 24, .frames = 4, .fps = 8, .pixelFormat = 0, .audio = true});
    return seed;
}

void Decode(const uint8_t* data, size_t size) {
    video::TheoraStream stream;
    if (!stream.OpenMemory(data, size))
        return;
    video::VideoFrame frame;
    for (int i = 0; i < kMaxFrames && stream.NextFrame(frame); ++i) {
        volatile uint8_t sink = frame.rgb.empty() ? 0 : frame.rgb.back();
        (void)sink;
    }
}

// Recomputes the checksum of every whole page that starts with "OggS".
void MendChecksums(std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 27 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
            continue;
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        if (at + 27 + segments + body > bytes.size())
            continue;
        ogg_page page{&bytes[at], static_cast<long>(27 + segments), &bytes[at + 27 + segments], static_cast<long>(body)};
        ogg_page_checksum_set(&page);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(data, size);
    if (size < 5 || Seed().empty())
        return 0;
    // The input edits the seed: after a flag byte, groups of a 24-bit offset
    // and a byte to mix in there; with bit 0 of the flag set the video ends at
    // the last offset edited.
    std::vector<uint8_t> edited = Seed();
    size_t last = edited.size();
    for (size_t i = 1; i + 4 <= size; i += 4) {
        last = (size_t{data[i]} | size_t{data[i + 1]} << 8 | size_t{data[i + 2]} << 16) % edited.size();
        edited[last] ^= data[i + 3];
    }
    if (data[0] & 1)
        edited.resize(last);
    MendChecksums(edited);
    Decode(edited.data(), edited.size());
    return 0;
}
