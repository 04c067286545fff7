/*
 * Checks the conversion of ADPCM and extensible PCM sounds to 16-bit PCM. A generated sweep is
 * encoded, converted back and compared both with what the encoder says a decoder will hear and,
 * through a noise limit, with the sweep itself. Hand-built blocks and formats then pin down single
 * sample values, a cut-off last block and the formats that must be refused. Converted sound comes
 * out as bytes, which Samples turns into 16-bit values for the comparisons.
 */
#include "platform/audio/AudioConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The phase is summed step by step while the frequency climbs from 200 Hz towards 3200 Hz, so the
// wave has no jumps. The divisor 22050 matches the rate the tests pass to the encoders. Channels
// lie one radian apart, so swapped or mixed-up channels would not compare equal.
std::vector<int16_t> Sweep(size_t frames, unsigned channels)
{
    std::vector<int16_t> pcm(frames * channels);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        phase += 2 * 3.14159265 * (200.0 + 3000.0 * double(i) / double(frames)) / 22050.0;
        for (unsigned c = 0; c < channels; ++c)
            pcm[i * channels + c] = static_cast<int16_t>(12000 * std::sin(phase + c));
    }
    return pcm;
}

// Copies the bytes instead of casting the pointer, which avoids aliasing trouble. Values are taken
// in the machine's own byte order, and an odd last byte is dropped: 5 bytes give 2 samples.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Sums over the common length, so the padding a decoder adds after the input does not count as
// noise. The floor of 1.0 keeps an exact match from dividing by zero.
double SignalToNoiseDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < original.size() && i < decoded.size(); ++i) {
        signal += double(original[i]) * original[i];
        noise += double(original[i] - decoded[i]) * (original[i] - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

struct AdpcmCase {
    const char* name;
    bool ima;
    uint16_t channels;
};

class AdpcmConversion : public testing::TestWithParam<AdpcmCase> {};

TEST_P(AdpcmConversion, DecodesWhatTheEncoderReconstructedAtTheSameRateAndChannels)
{
    const AdpcmCase c = GetParam();
    const std::vector<int16_t> pcm = Sweep(5000, c.channels);
    const audio::EncodedSound sound =
        c.ima ? audio::EncodeImaAdpcm(pcm, c.channels, 22050) : audio::EncodeMsAdpcm(pcm, c.channels, 22050);
    std::vector<uint8_t> out;
    ASSERT_TRUE(audio::ConvertToPcm16(sound.format, sound.extra, sound.data.data(), sound.data.size(), out));
    const std::vector<int16_t> decoded = Samples(out);
    // ADPCM predicts each sample from those before it, so a single rounding difference would
    // spread through the block; hence an exact match rather than a tolerance.
    EXPECT_EQ(decoded, sound.decoded);
    // Whole blocks: at least the input, padded to the block's sample count.
    EXPECT_GE(decoded.size(), pcm.size());
    EXPECT_EQ(decoded.size() % c.channels, 0u);
    // 18 dB means the signal holds about 63 times the energy of the error.
    EXPECT_GT(SignalToNoiseDb(pcm, decoded), 18.0);
}

// The last argument names the cases after their first field, so those names must be unique and
// made of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Kinds, AdpcmConversion,
                         testing::Values(AdpcmCase{"ImaMono", true, 1}, AdpcmCase{"ImaStereo", true, 2},
                                         AdpcmCase{"MsMono", false, 1}, AdpcmCase{"MsStereo", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioConverter, ImaNibblesFollowTheStepTable)
{
    // Predictor 0, step index 0; the first byte holds nibble 7 twice.
    audio::WaveFormat f;
    f.wFormatTag = audio::kFormatImaAdpcm;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.nBlockAlign = 8;
    f.wBitsPerSample = 4;
    // The 4 header bytes give the first sample, and the 4 data bytes give two samples each, which
    // makes the 9 expected below.
    const uint8_t block[8] = {0, 0, 0, 0, 0x77, 0, 0, 0};
    std::vector<uint8_t> out;
    ASSERT_TRUE(audio::ConvertToPcm16(f, {}, block, sizeof(block), out));
    const std::vector<int16_t> s = Samples(out);
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[0], 0);
    // Nibble 7 adds step/8 + step + step/2 + step/4 in whole numbers. With step 7 that is 0 + 7 +
    // 3 + 1 = 11. The nibble also raises the index by 8, where the step is 16, so the next sample
    // is 11 + 2 + 16 + 8 + 4 = 41.
    EXPECT_EQ(s[1], 11);
    EXPECT_EQ(s[2], 41);
}

TEST(AudioConverter, ALastBlockCutShortYieldsTheSamplesItHolds)
{
    const std::vector<int16_t> pcm = Sweep(3000, 1);
    const audio::EncodedSound sound = audio::EncodeImaAdpcm(pcm, 1, 22050, 256);
    // The header carries one sample and each of the 252 bytes after it carries two: 505 samples.
    const size_t perBlock = 1 + (256 - 4) * 2;
    std::vector<uint8_t> out;
    // One whole block and the header plus 8 bytes of the next.
    ASSERT_TRUE(audio::ConvertToPcm16(sound.format, sound.extra, sound.data.data(), 256 + 12, out));
    EXPECT_EQ(out.size() / 2, perBlock + 1 + 16);
    // Less than a header: nothing from that block.
    ASSERT_TRUE(audio::ConvertToPcm16(sound.format, sound.extra, sound.data.data(), 256 + 3, out));
    // The same output vector is used again; 505 samples, not more, shows that a conversion
    // replaces its old content.
    EXPECT_EQ(out.size() / 2, perBlock);
}

// Eight-bit samples are unsigned around 0x80, so 0xC0 becomes 0x40 in the high byte. The wider
// ones are little-endian and cut, not rounded: 0x9234FF gives 0x9234, where rounding would give
// 0x9235.
TEST(AudioConverter, ExtensiblePcmKeepsTheTopSixteenBits)
{
    const struct {
        uint16_t bits;
        std::vector<uint8_t> sample;
        int16_t expected;
    } cases[] = {
        {8, {0xC0}, 0x4000},
        {16, {0x34, 0x12}, 0x1234},
        {24, {0xFF, 0x34, 0x92}, int16_t(0x9234)},
        {32, {0x00, 0xFF, 0x78, 0x56}, 0x5678},
    };
    for (const auto& c : cases) {
        audio::WaveFormat f;
        f.wFormatTag = audio::kFormatExtensible;
        f.nChannels = 1;
        f.nSamplesPerSec = 44100;
        f.wBitsPerSample = c.bits;
        f.nBlockAlign = static_cast<uint16_t>(c.bits / 8);
        // For 32 bits these bytes differ from floatExtra in the next test at one place, the
        // seventh byte: 1 here, 3 there. That byte separates a format that converts from one that
        // is refused.
        std::vector<uint8_t> extra = {static_cast<uint8_t>(c.bits), 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                      0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        std::vector<uint8_t> out;
        ASSERT_TRUE(audio::ConvertToPcm16(f, extra, c.sample.data(), c.sample.size(), out)) << c.bits;
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(Samples(out)[0], c.expected) << c.bits;
    }
}

TEST(AudioConverter, RefusesFormatsItCannotConvert)
{
    const audio::EncodedSound ima = audio::EncodeImaAdpcm(Sweep(100, 1), 1, 22050);
    const audio::EncodedSound ms = audio::EncodeMsAdpcm(Sweep(100, 1), 1, 22050);
    std::vector<uint8_t> floatExtra = {32, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    struct Case {
        const char* what;
        audio::WaveFormat format;
        std::vector<uint8_t> extra;
    };
    // Takes the format by value, so a case changes its own copy and the others still start from
    // the encoder's format.
    auto with = [](audio::WaveFormat f, auto change) {
        change(f);
        return f;
    };
    audio::WaveFormat extensibleFloat;
    extensibleFloat.wFormatTag = audio::kFormatExtensible;
    extensibleFloat.nChannels = 1;
    extensibleFloat.nSamplesPerSec = 44100;
    extensibleFloat.wBitsPerSample = 32;
    extensibleFloat.nBlockAlign = 4;
    const Case cases[] = {
        {"no channels", with(ima.format, [](auto& f) { f.nChannels = 0; }), ima.extra},
        {"no rate", with(ima.format, [](auto& f) { f.nSamplesPerSec = 0; }), ima.extra},
        {"eight-bit ima", with(ima.format, [](auto& f) { f.wBitsPerSample = 8; }), ima.extra},
        {"unknown tag", with(ima.format, [](auto& f) { f.wFormatTag = 0x55; }), ima.extra},
        {"ms without coefficients", ms.format, {}},
        {"extensible float", extensibleFloat, floatExtra},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        // The same IMA bytes go in for the MS and float cases too; the refusal is expected from
        // the format description, not from the data.
        EXPECT_FALSE(audio::ConvertToPcm16(c.format, c.extra, ima.data.data(), ima.data.size(), out)) << c.what;
    }
}

} // namespace
