#pragma once
// A PNG writer of the tests' own, for a chunk the project's writer never
// makes: a tRNS transparency chunk on a grey or truecolour image.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

inline void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

inline void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body)
{
    PutBe32(png, uint32_t(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBe32(png, Crc32(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
}

// An 8-bit grey (colour type 0) or RGB (type 2) image, rows unfiltered, in
// one stored deflate block, with a tRNS chunk naming one transparent value.
inline std::vector<uint8_t> PngWithTransparencyChunk(uint8_t colourType, uint32_t w, uint32_t h)
{
    const uint32_t channels = colourType == 2 ? 3 : 1;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < w * channels; ++x)
            raw.push_back(uint8_t((x + y) * 16));
    }
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                              uint8_t(~raw.size()), uint8_t(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw)
        a = (a + c) % 65521, b = (b + a) % 65521;
    PutBe32(z, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, w);
    PutBe32(header, h);
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "tRNS", colourType == 2 ? std::vector<uint8_t>{0, 0, 0, 16, 0, 32} : std::vector<uint8_t>{0, 0});
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace testsupport
