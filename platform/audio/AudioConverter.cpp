/*
 * Decodes IMA ADPCM, Microsoft ADPCM and extensible PCM into 16-bit samples, and encodes the two
 * ADPCM kinds. ConvertToPcm16 checks the shared fields, picks a converter by format tag and copies
 * the result out as bytes; the ADPCM converters cut the data into blocks and decode each from its
 * own header. The channel structs hold the running state, and their Encode methods finish by
 * running Decode, so encoder and decoder move through identical states. That is how the encoders
 * can report the exact samples a decoder will produce. Per-channel state sits in arrays of two, so
 * mono and stereo are the limit.
 */
#include "platform/audio/AudioConverter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace audio {
namespace {

// Step sizes, each roughly a tenth larger than the one before. ImaChannel::index selects one and
// must stay within 0 to 88.
constexpr std::array<int, 89> kImaSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Codes 0 to 3 shrink the step by one place, larger ones grow it by 2 to 8. Bit 3 is only the
// sign, so both halves are equal.
constexpr std::array<int, 16> kImaIndexShift = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Growth of the step per nibble in 1/256 units, indexed by the unsigned nibble: with a delta of
// 100, nibble 7 gives 614 * 100 >> 8 = 239, nibble 0 gives 89.
constexpr std::array<int, 16> kMsAdapt = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};
// Weights of the last two samples in 1/256 units. The pair {512, -256} continues a straight line:
// after 90 and 100 it predicts 110.
constexpr std::array<std::array<int, 2>, 7> kMsCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

int16_t ClampSample(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The result is unsigned; callers that read signed fields cast it to int16_t to get the sign back.
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Negative values come out as two's complement: -208 is written as 0x30, 0xFF.
void PutLe16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

// One IMA ADPCM channel: decoder state and the nibble step.
struct ImaChannel {
    int predictor = 0;
    int index = 0;

    int16_t Decode(int nibble)
    {
        const int step = kImaSteps[size_t(index)];
        // An eighth of the step is added whatever the bits say, so even nibble 0 moves the
        // predictor once the step reaches 8.
        int diff = step >> 3;
        if (nibble & 1)
            diff += step >> 2;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 4)
            diff += step;
        predictor = (nibble & 8) ? std::max(predictor - diff, -32768) : std::min(predictor + diff, 32767);
        // The step used above belongs to the old index; the new one counts from the next nibble
        // on.
        index = std::clamp(index + kImaIndexShift[size_t(nibble)], 0, 88);
        return static_cast<int16_t>(predictor);
    }

    // Finds the three magnitude bits by successive subtraction of step, step/2 and step/4. From
    // predictor 0 and index 8 (step 16), sample 20 takes 16 and then 4, giving nibble 5; Decode
    // then lands on 2 + 4 + 16 = 22 and moves the index to 12.
    int Encode(int sample)
    {
        const int step = kImaSteps[size_t(index)];
        int diff = sample - predictor;
        int nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        int mask = 4;
        int part = step;
        for (int bit = 0; bit < 3; ++bit) {
            if (diff >= part) {
                nibble |= mask;
                diff -= part;
            }
            part >>= 1;
            mask >>= 1;
        }
        Decode(nibble); // keeps the encoder on the decoder's track
        return nibble;
    }
};

// One Microsoft ADPCM channel.
struct MsChannel {
    int coef1 = 256;
    int coef2 = 0;
    int delta = 16;
    int sample1 = 0;
    int sample2 = 0;

    // Fixed-point weighted sum of the previous two outputs, with sample1 the newer one. It is not
    // clamped here; Decode clamps after adding the correction.
    int Predict() const { return (sample1 * coef1 + sample2 * coef2) >> 8; }

    int16_t Decode(int nibble)
    {
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        const int value = ClampSample(Predict() + signedNibble * delta);
        // The history must shift before the new value is stored, or sample2 would receive the
        // current sample.
        sample2 = sample1;
        sample1 = value;
        // The floor of 16 keeps the step from dying out in quiet passages, and keeps the divisor
        // in Encode from reaching zero.
        delta = std::max((kMsAdapt[size_t(nibble)] * delta) >> 8, 16);
        return static_cast<int16_t>(value);
    }

    int Encode(int sample)
    {
        const int error = sample - Predict();
        // Rounds to the nearest multiple of delta, symmetrically around zero. With a prediction of
        // 100, delta 16 and sample 150, the error 50 gives (50 + 8) / 16 = 3, which decodes to
        // 148; an error of -50 gives -3, stored as nibble 13.
        const int rounded = error >= 0 ? (error + delta / 2) / delta : -((-error + delta / 2) / delta);
        const int nibble = std::clamp(rounded, -8, 7) & 0x0F;
        Decode(nibble);
        return nibble;
    }
};

// Samples per channel in an IMA block of `bytes` bytes (a whole block when
// bytes equals the block alignment).
size_t ImaSamplesIn(size_t bytes, unsigned channels)
{
    if (bytes < 4u * channels)
        return 0;
    // One sample comes from each header, then 8 per whole 4-byte group; an incomplete group set is
    // dropped. 1024 bytes hold 2041 samples in mono and 1017 in stereo.
    return 1 + (bytes - 4u * channels) / (4u * channels) * 8;
}

// Samples per channel in a Microsoft block. The 7 header bytes per channel already carry two
// samples, and each further byte holds two nibbles: 1024 bytes give 2036 samples in mono and 1012
// in stereo. Zero means that even the header is incomplete.
size_t MsSamplesIn(size_t bytes, unsigned channels)
{
    if (bytes < 7u * channels)
        return 0;
    return 2 + (bytes - 7u * channels) * 2 / channels;
}

void DecodeImaBlock(const uint8_t* block, size_t bytes, unsigned channels, std::vector<int16_t>& out)
{
    const size_t samples = ImaSamplesIn(bytes, channels);
    if (samples == 0)
        return;
    // Grows the output first and writes by index, because the channels arrive in runs of 8 samples
    // and have to be interleaved. dst is valid only while out is not resized again.
    const size_t first = out.size();
    out.resize(first + samples * channels);
    int16_t* dst = out.data() + first;
    std::array<ImaChannel, 2> state;
    for (unsigned c = 0; c < channels; ++c) {
        state[c].predictor = static_cast<int16_t>(ReadLe16(block + 4 * c));
        // The index comes from the data, so it is capped to the last step before Decode uses it as
        // a subscript.
        state[c].index = std::min<int>(block[4 * c + 2], 88);
        dst[c] = static_cast<int16_t>(state[c].predictor);
    }
    // After the headers, groups of 4 bytes (8 samples) per channel in turn.
    const uint8_t* p = block + 4 * channels;
    for (size_t group = 0; 1 + group * 8 < samples; ++group) {
        for (unsigned c = 0; c < channels; ++c) {
            for (int b = 0; b < 4; ++b) {
                const uint8_t byte = *p++;
                // Each byte yields two consecutive samples of one channel, low nibble first.
                // Sample 0 came from the header, so byte 2 of group 1 fills samples 13 and 14.
                const size_t s = 1 + group * 8 + size_t(b) * 2;
                dst[s * channels + c] = state[c].Decode(byte & 0x0F);
                dst[(s + 1) * channels + c] = state[c].Decode(byte >> 4);
            }
        }
    }
}

// Decodes one block and appends it to out. The header stores its fields grouped by kind, not by
// channel: all table picks, then all deltas, all sample1 values and all sample2 values, hence the
// separate loops.
void DecodeMsBlock(const uint8_t* block, size_t bytes, unsigned channels,
                   const std::vector<std::array<int, 2>>& coefficients, std::vector<int16_t>& out)
{
    const size_t samples = MsSamplesIn(bytes, channels);
    if (samples == 0)
        return;
    std::array<MsChannel, 2> state;
    const uint8_t* p = block;
    for (unsigned c = 0; c < channels; ++c) {
        // An index past the table falls back to the last pair. The table must not be empty, or
        // size() - 1 would wrap; ConvertMs refuses a count of zero.
        const size_t pick = std::min<size_t>(*p++, coefficients.size() - 1);
        state[c].coef1 = coefficients[pick][0];
        state[c].coef2 = coefficients[pick][1];
    }
    for (unsigned c = 0; c < channels; ++c, p += 2)
        state[c].delta = static_cast<int16_t>(ReadLe16(p));
    for (unsigned c = 0; c < channels; ++c, p += 2)
        state[c].sample1 = static_cast<int16_t>(ReadLe16(p));
    for (unsigned c = 0; c < channels; ++c, p += 2)
        state[c].sample2 = static_cast<int16_t>(ReadLe16(p));
    // sample2 is the older of the two header samples, so it goes out first although it is stored
    // last.
    for (unsigned c = 0; c < channels; ++c)
        out.push_back(static_cast<int16_t>(state[c].sample2));
    for (unsigned c = 0; c < channels; ++c)
        out.push_back(static_cast<int16_t>(state[c].sample1));
    // Nibbles high first, channels interleaved sample by sample.
    const size_t nibbles = (samples - 2) * channels;
    for (size_t n = 0; n < nibbles; ++n) {
        const uint8_t byte = p[n / 2];
        const int nibble = (n & 1) ? (byte & 0x0F) : (byte >> 4);
        out.push_back(state[n % channels].Decode(nibble));
    }
}

bool ConvertIma(const WaveFormat& from, const uint8_t* data, size_t size, std::vector<int16_t>& out)
{
    const unsigned channels = from.nChannels;
    const size_t block = from.nBlockAlign;
    // Requires a full header and whole groups per block. The minimum size also makes block nonzero
    // for the division and the loop step below.
    if (from.wBitsPerSample != 4 || block < 4u * channels || (block - 4u * channels) % (4u * channels) != 0)
        return false;
    // Room for every whole block plus one more, which covers a short last block.
    out.reserve(size / block * ImaSamplesIn(block, channels) * channels + ImaSamplesIn(block, channels) * channels);
    for (size_t at = 0; at < size; at += block)
        DecodeImaBlock(data + at, std::min(block, size - at), channels, out);
    return true;
}

bool ConvertMs(const WaveFormat& from, const std::vector<uint8_t>& extra, const uint8_t* data, size_t size,
               std::vector<int16_t>& out)
{
    const unsigned channels = from.nChannels;
    const size_t block = from.nBlockAlign;
    if (from.wBitsPerSample != 4 || block < 7u * channels || extra.size() < 4)
        return false;
    // The extra bytes hold the samples per block, which is not used here, then the number of pairs
    // and the pairs themselves from byte 4, four bytes each.
    const size_t count = ReadLe16(extra.data() + 2);
    if (count == 0 || extra.size() < 4 + count * 4)
        return false;
    std::vector<std::array<int, 2>> coefficients(count);
    for (size_t i = 0; i < count; ++i) {
        coefficients[i][0] = static_cast<int16_t>(ReadLe16(extra.data() + 4 + i * 4));
        coefficients[i][1] = static_cast<int16_t>(ReadLe16(extra.data() + 6 + i * 4));
    }
    out.reserve(size / block * MsSamplesIn(block, channels) * channels + MsSamplesIn(block, channels) * channels);
    for (size_t at = 0; at < size; at += block)
        DecodeMsBlock(data + at, std::min(block, size - at), channels, coefficients, out);
    return true;
}

// The first two bytes of the sub-format GUID name the sample kind; the rest
// is the fixed tail of every WAVE sub-format.
constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool ConvertExtensible(const WaveFormat& from, const std::vector<uint8_t>& extra, const uint8_t* data, size_t size,
                       std::vector<int16_t>& out)
{
    // The extra bytes are 2 of valid bits, 4 of channel mask and the 16-byte sub-format GUID,
    // whose first two bytes sit at offset 6.
    if (extra.size() < 22 || ReadLe16(extra.data() + 6) != kFormatPcm ||
        std::memcmp(extra.data() + 8, kSubFormatTail.data(), kSubFormatTail.size()) != 0)
        return false;
    const unsigned bits = from.wBitsPerSample;
    const unsigned bytesPerSample = bits / 8;
    if (bits % 8 != 0 || bytesPerSample < 1 || bytesPerSample > 4 || from.nBlockAlign != bytesPerSample * from.nChannels)
        return false;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, of which 4 are kept.
    const size_t samples = size / bytesPerSample / from.nChannels * from.nChannels;
    out.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
        const uint8_t* p = data + i * bytesPerSample;
        // The top 16 bits of each sample; 8-bit samples are unsigned.
        int v = 0;
        if (bytesPerSample == 1)
            v = (int(p[0]) - 128) * 256;
        else
            v = static_cast<int16_t>(p[bytesPerSample - 2] | p[bytesPerSample - 1] << 8);
        out[i] = static_cast<int16_t>(v);
    }
    return true;
}

// Fills the fields both encoders share and starts the extra bytes with the samples per block.
// samplesPerBlock must not be zero.
EncodedSound StartEncoding(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, size_t samplesPerBlock)
{
    EncodedSound sound;
    sound.format.wFormatTag = tag;
    sound.format.nChannels = channels;
    sound.format.nSamplesPerSec = rate;
    sound.format.nBlockAlign = blockAlign;
    sound.format.wBitsPerSample = 4;
    // The product is taken in 64 bits because a high rate times a large block can exceed 32. 44100
    // Hz with 1024-byte blocks of 2041 samples gives 22125.
    sound.format.nAvgBytesPerSec = static_cast<uint32_t>(uint64_t(rate) * blockAlign / samplesPerBlock);
    PutLe16(sound.extra, static_cast<int>(samplesPerBlock));
    return sound;
}

} // namespace

bool ConvertToPcm16(const WaveFormat& from, const std::vector<uint8_t>& extra, const uint8_t* data, size_t size,
                    std::vector<uint8_t>& pcm)
{
    // This check must come before the converters, which divide by the channel count and index
    // two-element state arrays with it.
    if (from.nChannels == 0 || from.nChannels > 2 || from.nSamplesPerSec == 0 || (!data && size > 0))
        return false;
    std::vector<int16_t> samples;
    bool ok = false;
    switch (from.wFormatTag) {
    case kFormatImaAdpcm:
        ok = ConvertIma(from, data, size, samples);
        break;
    case kFormatMsAdpcm:
        ok = ConvertMs(from, extra, data, size, samples);
        break;
    case kFormatExtensible:
        ok = ConvertExtensible(from, extra, data, size, samples);
        break;
    default:
        break;
    }
    if (!ok)
        return false;
    // pcm is written only after a successful conversion, so a failure leaves it as it was. Empty
    // input in an accepted ADPCM format succeeds with no bytes.
    pcm.resize(samples.size() * 2);
    if (!samples.empty())
        std::memcpy(pcm.data(), samples.data(), pcm.size());
    return true;
}

EncodedSound EncodeImaAdpcm(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, uint16_t blockAlign)
{
    channels = std::clamp<uint16_t>(channels, 1, 2);
    // Rounds the block down to whole groups and keeps at least one group after the header: 1023 in
    // stereo becomes 1016, and 0 in mono becomes 8.
    blockAlign = static_cast<uint16_t>(std::max<unsigned>(blockAlign / (4u * channels), 2) * 4u * channels);
    const size_t perBlock = ImaSamplesIn(blockAlign, channels);
    EncodedSound sound = StartEncoding(kFormatImaAdpcm, channels, rate, blockAlign, perBlock);
    const size_t frames = pcm.size() / channels;
    // Lives across blocks: each header resets the predictor to the true sample, but the step index
    // carries on and is stored in the header.
    std::array<ImaChannel, 2> state;
    for (size_t start = 0; start < frames; start += perBlock) {
        for (unsigned c = 0; c < channels; ++c) {
            state[c].predictor = pcm[start * channels + c];
            PutLe16(sound.data, state[c].predictor);
            sound.data.push_back(static_cast<uint8_t>(state[c].index));
            sound.data.push_back(0);
            sound.decoded.push_back(static_cast<int16_t>(state[c].predictor));
        }
        // Whole blocks only: the tail past the sound is encoded from silence.
        std::vector<int16_t> block((perBlock - 1) * channels, 0);
        for (size_t i = 1; i < perBlock && start + i < frames; ++i)
            for (unsigned c = 0; c < channels; ++c)
                block[(i - 1) * channels + c] = pcm[(start + i) * channels + c];
        std::vector<int16_t> decoded(block.size());
        for (size_t group = 0; group * 8 < perBlock - 1; ++group)
            for (unsigned c = 0; c < channels; ++c)
                for (int b = 0; b < 4; ++b) {
                    const size_t s = group * 8 + size_t(b) * 2;
                    const int lo = state[c].Encode(block[s * channels + c]);
                    // Encode has already run Decode, so predictor is the value a decoder will
                    // output for this nibble.
                    decoded[s * channels + c] = static_cast<int16_t>(state[c].predictor);
                    const int hi = state[c].Encode(block[(s + 1) * channels + c]);
                    decoded[(s + 1) * channels + c] = static_cast<int16_t>(state[c].predictor);
                    sound.data.push_back(static_cast<uint8_t>(lo | hi << 4));
                }
        sound.decoded.insert(sound.decoded.end(), decoded.begin(), decoded.end());
    }
    return sound;
}

EncodedSound EncodeMsAdpcm(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, uint16_t blockAlign)
{
    channels = std::clamp<uint16_t>(channels, 1, 2);
    // The smallest block is the header plus one byte per channel, that is two coded samples each.
    blockAlign = static_cast<uint16_t>(std::max<unsigned>(blockAlign, 7u * channels + channels));
    const size_t perBlock = MsSamplesIn(blockAlign, channels);
    EncodedSound sound = StartEncoding(kFormatMsAdpcm, channels, rate, blockAlign, perBlock);
    PutLe16(sound.extra, static_cast<int>(kMsCoefficients.size()));
    for (const auto& pair : kMsCoefficients) {
        PutLe16(sound.extra, pair[0]);
        PutLe16(sound.extra, pair[1]);
    }
    const size_t frames = pcm.size() / channels;
    // Reads past the end give silence, so the last block is filled up to its full size.
    auto at = [&](size_t frame, unsigned c) -> int16_t { return frame < frames ? pcm[frame * channels + c] : 0; };
    for (size_t start = 0; start < frames; start += perBlock) {
        // Starts anew for each block; the default coefficients 256 and 0 are those of pair 0,
        // which the header names.
        std::array<MsChannel, 2> state;
        for (unsigned c = 0; c < channels; ++c)
            sound.data.push_back(0); // coefficient pair 0: the previous sample
        for (unsigned c = 0; c < channels; ++c) {
            // A first step size near the block's opening slope.
            state[c].delta = std::clamp(std::abs(at(start + 2, c) - at(start + 1, c)), 16, 0x7FFF);
            PutLe16(sound.data, state[c].delta);
        }
        for (unsigned c = 0; c < channels; ++c) {
            state[c].sample1 = at(start + 1, c);
            PutLe16(sound.data, state[c].sample1);
        }
        for (unsigned c = 0; c < channels; ++c) {
            state[c].sample2 = at(start, c);
            PutLe16(sound.data, state[c].sample2);
        }
        for (unsigned c = 0; c < channels; ++c)
            sound.decoded.push_back(at(start, c));
        for (unsigned c = 0; c < channels; ++c)
            sound.decoded.push_back(at(start + 1, c));
        const size_t nibbles = (perBlock - 2) * channels;
        uint8_t byte = 0;
        for (size_t n = 0; n < nibbles; ++n) {
            const unsigned c = static_cast<unsigned>(n % channels);
            const int nibble = state[c].Encode(at(start + 2 + n / channels, c));
            // After Encode, sample1 holds the decoded value, not the input sample.
            sound.decoded.push_back(static_cast<int16_t>(state[c].sample1));
            // An even n waits in the high half of the byte and an odd n completes it: in stereo
            // left and right share a byte, in mono two successive samples do. The nibble count is
            // even, so no half byte is left over.
            if (n & 1) {
                sound.data.push_back(static_cast<uint8_t>(byte | nibble));
            } else {
                byte = static_cast<uint8_t>(nibble << 4);
            }
        }
    }
    return sound;
}

} // namespace audio
