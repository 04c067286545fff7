/*
 * Checks how sound files become 16-bit PCM that can be read from any byte offset. Each test writes
 * files with the fixture's helpers, opens them through the factory or the RIFF reader, and
 * compares what Read returns with samples it already knows. Broken headers are put together byte
 * by byte from the small builders below, so that each has one chosen fault. The last test
 * exercises the callbacks of the in-memory file alone, without any sound data.
 */
#include "SoundFixture.h"

#include "sound/CSoundSource.h"
#include "sound/CSoundSourceMemoryOGG.h"
#include "sound/CSoundSourceOGG.h"
#include "sound/CSoundSourceWAV.h"
#include "sound/RiffWave.h"

#include "platform/audio/AudioConverter.h"
#include "platform/audio/VorbisFile.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

// Copies the samples in the machine's own byte order, the form in which Read is expected to return
// them.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> out(pcm.size() * 2);
    std::memcpy(out.data(), pcm.data(), out.size());
    return out;
}

// Lowest byte first, as RIFF files store numbers: 16 becomes 10 00 00 00 in hex.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

using SourcePtr = std::unique_ptr<CSoundSource>;

class SoundSourceTest : public SoundFilesTest {};

TEST_F(SoundSourceTest, FactoryChoosesTheKindByExtension)
{
    const std::vector<int16_t> pcm = Tone(2000, 1);
    WriteWav("a.wav", pcm);
    const std::vector<uint8_t> ogg = vorbiswriter::EncodeVorbis(pcm, 1, 22050);
    Write("m.ogm", ogg);
    Write("s.Ogg", ogg);
    Write("x.wave", Bytes(pcm));
    // Names may differ in case from the file on disk. The .wave file exists but is not opened, as
    // the extension has to match as a whole, and an unknown extension gives null just like a
    // missing file.
    const struct {
        const char* name;
        bool opens;
        bool sceneOnly;
    } cases[] = {
        {"a.wav", true, true},   {"M.OGM", true, false}, {"s.Ogg", true, true},
        {"x.wave", false, false}, {"missing.wav", false, false}, {"7.ptv", false, false},
    };
    for (const auto& c : cases) {
        SourcePtr source(CreateSoundSource(c.name));
        ASSERT_EQ(source != nullptr, c.opens) << c.name;
        if (source) {
            EXPECT_EQ(source->IsSceneOnly(), c.sceneOnly) << c.name;
            EXPECT_STREQ(source->GetFileName().c_str(), c.name);
            EXPECT_EQ(source->GetFormat().nChannels, 1) << c.name;
            // The size is that of the decoded PCM, 4000 bytes for 2000 mono frames, also for the
            // compressed kinds.
            EXPECT_EQ(source->GetSize(), pcm.size() * 2) << c.name;
            EXPECT_NEAR(source->GetDuration(), 2000.0 / 22050.0, 1e-6) << c.name;
        }
    }
}

TEST_F(SoundSourceTest, WavReadsLoopAndPadAsTheTableSays)
{
    const std::vector<int16_t> pcm = Ramp(1000);
    WriteWav("ramp.wav", pcm);
    SourcePtr source(CreateSoundSource("ramp.wav"));
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> data = Bytes(pcm);
    const uint32_t size = static_cast<uint32_t>(data.size());

    // 3.5 lengths looped from 0: the data three and a half times.
    std::vector<uint8_t> out(size * 7 / 2, 0xEE);
    source->Read(out.data(), 0, static_cast<uint32_t>(out.size()), true);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], data[i % size]) << i;

    // 10 bytes before the end, not looping: 10 bytes, then zeros.
    std::vector<uint8_t> tail(40, 0xEE);
    // From offset 1990 only 10 bytes are left; the other 30 must be cleared, or old buffer
    // contents would be heard.
    source->Read(tail.data(), size - 10, 40, false);
    EXPECT_EQ(std::memcmp(tail.data(), data.data() + size - 10, 10), 0);
    for (size_t i = 10; i < tail.size(); ++i)
        EXPECT_EQ(tail[i], 0) << i;

    // A looped read past the end wraps; a plain read beyond it is silence.
    std::vector<uint8_t> wrap(20, 0xEE);
    // 5 * 2000 - 10 = 9990, which wraps to 1990: the last 10 bytes, then the first 10.
    source->Read(wrap.data(), size * 5 - 10, 20, true);
    EXPECT_EQ(std::memcmp(wrap.data(), data.data() + size - 10, 10), 0);
    EXPECT_EQ(std::memcmp(wrap.data() + 10, data.data(), 10), 0);
    // Starts at 2004, beyond the data. The buffer still holds sound from the read before, so zeros
    // prove that it was written.
    source->Read(wrap.data(), size + 4, 20, false);
    EXPECT_EQ(wrap, std::vector<uint8_t>(20, 0));
}

TEST_F(SoundSourceTest, EmptyOrNamelessDataIsSilenceNotAHang)
{
    WriteWav("empty.wav", {});
    SourcePtr wav(CreateSoundSource("empty.wav"));
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->GetSize(), 0u);
    std::vector<uint8_t> out(64, 0xEE);
    // With no data a loop has nothing to repeat, and copying until 64 bytes are full would never
    // finish. The read has to return silence instead.
    wav->Read(out.data(), 0, 64, true);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));

    Write("empty.ogg", vorbiswriter::EncodeVorbis({}, 1, 22050));
    SourcePtr ogg(CreateSoundSource("empty.ogg"));
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->GetSize(), 0u);
    // The first read left zeros behind, which would hide an Ogg read that writes nothing.
    std::fill(out.begin(), out.end(), 0xEE);
    ogg->Read(out.data(), 0, 64, true);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

TEST_F(SoundSourceTest, RandomOffsetOggReadsEqualOneSequentialDecode)
{
    const std::vector<int16_t> pcm = Tone(30000, 2, 660.0);
    const std::vector<uint8_t> ogg = vorbiswriter::EncodeVorbis(pcm, 2, 22050);
    const std::string path = Write("music.ogg", ogg);
    // The reference: the whole stream through the decoder in one go.
    std::vector<uint8_t> reference;
    {
        audio::VorbisFile file;
        ASSERT_GE(file.OpenPath(path), 0);
        uint8_t block[4096];
        int bitstream = 0;
        long got = 0;
        while ((got = file.Read(block, sizeof(block), &bitstream)) > 0)
            reference.insert(reference.end(), block, block + got);
    }
    // Both extensions carry the same stream, so they share one reference.
    for (const char* name : {"music.ogg", "MUSIC.OGM"}) {
        if (std::string(name) == "MUSIC.OGM")
            Write("MUSIC.OGM", ogg);
        SourcePtr source(CreateSoundSource(name));
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->GetSize(), reference.size());
        // A fixed seed gives the same offsets on each run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int i = 0; i < 20; ++i) {
            // Counts and offsets are multiples of 4, one frame of two 16-bit channels.
            const uint32_t count = 4 * (1 + random() % 2000);
            // The remainder is at most one less than the divisor, so the offset is at most size -
            // count - 4. That leaves a whole frame for the read that follows.
            const uint32_t offset = 4 * static_cast<uint32_t>(random() % ((reference.size() - count) / 4));
            std::vector<uint8_t> out(count);
            source->Read(out.data(), offset, count, false);
            ASSERT_EQ(std::memcmp(out.data(), reference.data() + offset, count), 0) << name << " at " << offset;
            // A sequential continuation reads on without a seek.
            source->Read(out.data(), offset + count, 4, false);
        }
        // Looping across the end continues from the first frame.
        std::vector<uint8_t> wrap(8000);
        // 4000 bytes before the end: the first half of the buffer is the last 1000 frames, the
        // second half the first 1000.
        const uint32_t start = static_cast<uint32_t>(reference.size() - 4000);
        source->Read(wrap.data(), start, 8000, true);
        EXPECT_EQ(std::memcmp(wrap.data(), reference.data() + start, 4000), 0) << name;
        EXPECT_EQ(std::memcmp(wrap.data() + 4000, reference.data(), 4000), 0) << name;
    }
}

TEST_F(SoundSourceTest, CompressedWavesBecomePcmOfTheSameRateAndChannels)
{
    const std::vector<int16_t> pcm = Tone(3000, 2);
    // Both codecs lose detail, so the original samples are no measure. The encoder also hands back
    // what a decoder must produce, and the output is compared with that.
    const audio::EncodedSound kinds[] = {audio::EncodeImaAdpcm(pcm, 2, 11025), audio::EncodeMsAdpcm(pcm, 2, 11025)};
    for (const audio::EncodedSound& sound : kinds) {
        Write("packed.wav", audio::EncodeWave(sound.format, sound.extra, sound.data.data(), sound.data.size()));
        CSoundSourceWAV source;
        ASSERT_TRUE(source.Open("packed.wav")) << sound.format.wFormatTag;
        const WAVEFORMATEX f = source.GetFormat();
        EXPECT_EQ(f.wFormatTag, audio::kFormatPcm);
        EXPECT_EQ(f.nChannels, 2);
        EXPECT_EQ(f.nSamplesPerSec, 11025u);
        EXPECT_EQ(f.wBitsPerSample, 16);
        EXPECT_EQ(f.nBlockAlign, 4);
        // 2 channels of 2 bytes make 4 bytes a frame, so 44100 bytes a second. These fields must
        // describe the PCM given out, not the packed blocks in the file.
        EXPECT_EQ(f.nAvgBytesPerSec, 11025u * 4);
        ASSERT_EQ(source.GetSize(), sound.decoded.size() * 2);
        std::vector<int16_t> out(sound.decoded.size());
        source.Read(reinterpret_cast<uint8_t*>(out.data()), 0, source.GetSize(), false);
        EXPECT_EQ(out, sound.decoded);
    }
}

// --- RIFF/WAVE errors ----------------------------------------------------------------

std::vector<uint8_t> Riff(const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    PutU32(out, audio::FourCC('R', 'I', 'F', 'F'));
    PutU32(out, static_cast<uint32_t>(body.size() + 4));
    PutU32(out, audio::FourCC('W', 'A', 'V', 'E'));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The size is written as given and not checked against the content, and no padding is added, so
// callers pass an even size that matches.
std::vector<uint8_t> Fmt(uint32_t size, std::vector<uint8_t> content)
{
    std::vector<uint8_t> out;
    PutU32(out, audio::FourCC('f', 'm', 't', ' '));
    PutU32(out, size);
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SoundSourceTest, EachRiffErrorCodeComesFromItsFault)
{
    // Little-endian fields: format 1 (PCM), 1 channel, 0x5622 = 22050 Hz, 0xAC44 = 44100 bytes a
    // second, 2 bytes a frame, 16 bits.
    const std::vector<uint8_t> pcmHead = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    std::vector<uint8_t> imaHead = pcmHead;
    // Any format but PCM needs a count of extra bytes after these 16, which the cases below leave
    // out or overstate.
    imaHead[0] = 0x11;
    std::vector<uint8_t> withExtra = Concat(imaHead, {8, 0, 1, 2}); // 8 extra bytes claimed, 2 held
    std::vector<uint8_t> riffx = Riff(Fmt(16, pcmHead));
    riffx[3] = 'X';
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int code;
    } cases[] = {
        {"not riff", riffx, kRiffNotWave},
        {"short fmt", Riff(Fmt(12, std::vector<uint8_t>(12, 1))), kRiffNotWave},
        {"no fmt", Riff({}), kRiffNotWave},
        {"extra bytes missing", Riff(Fmt(static_cast<uint32_t>(withExtra.size()), withExtra)), kRiffNotWave},
        {"no extra size", Riff(Fmt(16, imaHead)), kRiffBadFormat},
        {"fine", Riff(Fmt(16, pcmHead)), kRiffOk},
    };
    for (const auto& c : cases) {
        const std::string path = Write("case.wav", c.bytes);
        RiffFile file;
        std::unique_ptr<WaveFormatRecord> format;
        audio::RiffChunk riff;
        // A file handle is handed out only on success. Even the well-formed case has no data
        // chunk: opening looks at the format and leaves the data to later calls.
        EXPECT_EQ(RiffWaveOpen(path.c_str(), file, format, riff), c.code) << c.what;
        EXPECT_EQ(file != nullptr, c.code == kRiffOk) << c.what;
        // Called after failures too, so it has to cope with a handle and a format that were never
        // filled.
        RiffWaveClose(format, file);
    }
    RiffFile file;
    std::unique_ptr<WaveFormatRecord> format;
    audio::RiffChunk riff;
    EXPECT_EQ(RiffWaveOpen((m_dir.str() + "/none.wav").c_str(), file, format, riff), kRiffCannotOpen);
}

TEST_F(SoundSourceTest, ImpossibleFormatsAndOversizedHeadersAreRefusedOrBounded)
{
    // Zero channels here and a zero rate below, in headers otherwise complete, so the refusal is
    // due to the values and not to a short chunk.
    std::vector<uint8_t> noChannels = {1, 0, 0, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0};
    std::vector<uint8_t> noRate = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0};
    std::vector<uint8_t> data;
    PutU32(data, audio::FourCC('d', 'a', 't', 'a'));
    PutU32(data, 0x7FFFFFF0u); // far more than the file holds
    data.insert(data.end(), {1, 2, 3, 4});
    const std::vector<uint8_t> pcmHead = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
    Write("nochannels.wav", Riff(Concat(Fmt(16, noChannels), data)));
    Write("norate.wav", Riff(Concat(Fmt(16, noRate), data)));
    Write("huge.wav", Riff(Concat(Fmt(16, pcmHead), data)));
    EXPECT_EQ(SourcePtr(CreateSoundSource("nochannels.wav")), nullptr);
    EXPECT_EQ(SourcePtr(CreateSoundSource("norate.wav")), nullptr);
    SourcePtr huge(CreateSoundSource("huge.wav"));
    ASSERT_NE(huge, nullptr);
    // The claimed length is cut to the 4 bytes that are really there, so nothing is reserved or
    // read by the header's word.
    EXPECT_EQ(huge->GetSize(), 4u);
}

TEST(MemoryFile, CallbacksKeepThePositionInsideTheData)
{
    MemoryFile file;
    file.size = 10;
    file.data.reset(new uint8_t[10]{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint8_t out[8] = {};
    // Arguments as for fread: 2 elements of 3 bytes are 6 bytes, so the last byte stored is number
    // 5.
    EXPECT_EQ(MemoryFile::Read(out, 3, 2, &file), 2u);
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(MemoryFile::Read(out, 3, 2, &file), 1u); // 4 bytes left: one whole element
    // The odd byte that does not fill an element is consumed as well, so the position is at the
    // end and not at 9.
    EXPECT_EQ(MemoryFile::Tell(&file), 10);
    const struct {
        int64_t offset;
        int origin;
        int result;
        long position;
    } seeks[] = {
        {4, SEEK_SET, 0, 4}, {11, SEEK_SET, -1, 4}, {-5, SEEK_CUR, -1, 4}, {3, SEEK_CUR, 0, 7},
        {-2, SEEK_END, 0, 8}, {1, SEEK_END, -1, 8}, {-11, SEEK_END, -1, 8}, {0, 9, 0, 8},
    };
    for (const auto& s : seeks) {
        EXPECT_EQ(MemoryFile::Seek(&file, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(MemoryFile::Tell(&file), s.position) << s.offset << "/" << s.origin;
    }
    EXPECT_EQ(MemoryFile::Close(&file), 0);
    // Closing resets the position to 0.
    EXPECT_EQ(MemoryFile::Tell(&file), 0);
    // A null file gives an error value, not a crash: 0 elements for Read, -1 for Seek and Tell.
    EXPECT_EQ(MemoryFile::Read(out, 1, 1, nullptr), 0u);
    EXPECT_EQ(MemoryFile::Seek(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(MemoryFile::Tell(nullptr), -1);
}

} // namespace
