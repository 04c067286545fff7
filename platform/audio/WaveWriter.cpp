/*
 * Builds a RIFF/WAVE image in memory and hands it to the file layer. EncodeWave appends the chunks
 * in file order to one vector and fills in the RIFF size last, once the length is known;
 * WriteWaveFile encodes first and then passes on the finished bytes.
 */
#include "platform/audio/WaveWriter.h"

#include "platform/audio/RiffReader.h"
#include "platform/os/Files.h"

#include <cstring>

namespace audio {
namespace {

void PutWaveU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutWaveU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> EncodeWave(const WaveFormat& format, const std::vector<uint8_t>& extra, const void* data,
                                size_t size)
{
    const bool pcm = format.wFormatTag == kFormatPcm;
    // PCM ends after wBitsPerSample at 16 bytes; other formats add a two-byte length and the extra
    // bytes, so 32 extra bytes give 50.
    const uint32_t fmtSize = pcm ? 16u : 18u + static_cast<uint32_t>(extra.size());
    std::vector<uint8_t> out;
    // The 20 is 12 bytes of RIFF header plus 8 of "fmt " header; the 8 is the "data" header and
    // the final 1 a possible pad byte.
    out.reserve(20 + fmtSize + (fmtSize & 1u) + 8 + size + 1);
    PutWaveU32(out, FourCC('R', 'I', 'F', 'F'));
    PutWaveU32(out, 0); // patched below
    PutWaveU32(out, FourCC('W', 'A', 'V', 'E'));
    PutWaveU32(out, FourCC('f', 'm', 't', ' '));
    PutWaveU32(out, fmtSize);
    PutWaveU16(out, format.wFormatTag);
    PutWaveU16(out, format.nChannels);
    PutWaveU32(out, format.nSamplesPerSec);
    PutWaveU32(out, format.nAvgBytesPerSec);
    PutWaveU16(out, format.nBlockAlign);
    PutWaveU16(out, format.wBitsPerSample);
    if (!pcm) {
        // Taken from extra itself, not from format.cbSize, so it matches the bytes that follow.
        // The field has 16 bits, so extra must stay below 65536 bytes.
        PutWaveU16(out, static_cast<uint16_t>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
        // RIFF chunks start at even offsets, and the pad byte is not counted in the chunk's size:
        // 5 extra bytes give a size of 23 and one pad.
        if (fmtSize & 1u)
            out.push_back(0);
    }
    PutWaveU32(out, FourCC('d', 'a', 't', 'a'));
    PutWaveU32(out, static_cast<uint32_t>(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    if (size & 1u)
        out.push_back(0);
    // Leaves out the leading tag and this field, but counts pad bytes: 4 bytes of PCM data make a
    // 48-byte image and a size of 40.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
}

bool WriteWaveFile(std::string_view enginePath, const WaveFormat& format, const std::vector<uint8_t>& extra,
                   const void* data, size_t size)
{
    const std::vector<uint8_t> bytes = EncodeWave(format, extra, data, size);
    return os::WriteFileWhole(enginePath, bytes.data(), bytes.size());
}

} // namespace audio
