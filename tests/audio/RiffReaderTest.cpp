/*
 * Walks small RIFF files held in memory and checks where the reader lands and what sizes it
 * reports. A walk starts by descending into the RIFF chunk without a parent; that chunk is then
 * passed as the parent which bounds the search for the chunks inside it. Descending leaves the
 * position at the chunk's data, ready for reading, and ascending moves it past the chunk.
 */
#include "platform/audio/RiffReader.h"
#include "platform/audio/WaveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using audio::FourCC;
using audio::RiffChunk;
using audio::RiffReader;

// Writes the lowest byte first on any machine, as RIFF wants. Chunk ids go through here as well,
// so FourCC has to keep the first letter in the lowest byte for the id to be spelt in order.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

TEST(RiffReader, WrittenWaveReadsBackChunkByChunk)
{
    const int16_t pcm[3] = {1, -2, 3};
    RiffReader reader;
    reader.OpenMemory(audio::EncodeWave(audio::PcmFormat(1, 8000), {}, pcm, sizeof(pcm)));
    RiffChunk riff, fmt, data;
    ASSERT_TRUE(reader.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')));
    ASSERT_TRUE(reader.Descend(fmt, &riff, RiffReader::Find::Chunk, FourCC('f', 'm', 't', ' ')));
    EXPECT_EQ(fmt.size, 16u);
    // Leaves the format chunk, so the next search starts at a chunk header and not among the
    // format's own bytes.
    ASSERT_TRUE(reader.Ascend(fmt));
    ASSERT_TRUE(reader.Descend(data, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a')));
    ASSERT_EQ(data.size, sizeof(pcm));
    int16_t back[3];
    EXPECT_EQ(reader.Read(back, sizeof(back)), sizeof(back));
    EXPECT_EQ(std::memcmp(back, pcm, sizeof(pcm)), 0);
}

TEST(RiffReader, ChunkSizesNeverReachPastTheFile)
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, FourCC('R', 'I', 'F', 'F'));
    PutU32(bytes, 0xFFFFFFF0u);
    PutU32(bytes, FourCC('W', 'A', 'V', 'E'));
    PutU32(bytes, FourCC('d', 'a', 't', 'a'));
    PutU32(bytes, 0x40000000u); // a gigabyte claimed, ten bytes held
    bytes.resize(bytes.size() + 10, 7);
    RiffReader reader;
    reader.OpenMemory(bytes);
    RiffChunk riff, data;
    ASSERT_TRUE(reader.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')));
    // The file holds 30 bytes. The 12 taken off are id, size and form type, so the reported size
    // counts what follows the form type: 18 here, in place of the claimed 0xFFFFFFF0.
    EXPECT_EQ(riff.size, bytes.size() - 12);
    ASSERT_TRUE(reader.Descend(data, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a')));
    EXPECT_EQ(data.size, 10u);
}

TEST(RiffReader, SkipsOddChunksWithTheirPadAndStaysInsideTheParent)
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, FourCC('R', 'I', 'F', 'F'));
    // Form type, chunk header, three data bytes and the pad byte: 16 in all, which ends the RIFF
    // chunk right before the data chunk below.
    PutU32(bytes, 4 + 8 + 3 + 1);
    PutU32(bytes, FourCC('W', 'A', 'V', 'E'));
    PutU32(bytes, FourCC('j', 'u', 'n', 'k'));
    PutU32(bytes, 3);
    bytes.insert(bytes.end(), {1, 2, 3, 0});
    // Outside the RIFF chunk: must not be found inside it.
    PutU32(bytes, FourCC('d', 'a', 't', 'a'));
    PutU32(bytes, 0);
    RiffReader reader;
    reader.OpenMemory(bytes);
    RiffChunk riff, chunk;
    ASSERT_TRUE(reader.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')));
    EXPECT_FALSE(reader.Descend(chunk, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a')));
    // The search above has moved the position, so the walk goes back to the first chunk inside the
    // RIFF chunk.
    reader.Seek(riff.dataOffset);
    ASSERT_TRUE(reader.Descend(chunk, &riff, RiffReader::Find::Next));
    EXPECT_EQ(chunk.id, FourCC('j', 'u', 'n', 'k'));
    reader.Ascend(chunk);
    // Three data bytes take up four with the pad, so the walk stands at 24, where the next header
    // begins.
    EXPECT_EQ(reader.Position(), 12u + 8 + 4);
}

TEST(RiffReader, AnEmptyReadNeedsNoDestination)
{
    // A compressed format with no extra bytes reads them into an empty buffer.
    const int16_t pcm[2] = {5, 6};
    RiffReader reader;
    reader.OpenMemory(audio::EncodeWave(audio::PcmFormat(1, 8000), {}, pcm, sizeof(pcm)));
    RiffChunk riff, data;
    ASSERT_TRUE(reader.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')));
    // The format chunk comes first and is passed over by the search, with no descent into it.
    ASSERT_TRUE(reader.Descend(data, &riff, RiffReader::Find::Chunk, FourCC('d', 'a', 't', 'a')));
    const uint32_t position = reader.Position();
    std::vector<uint8_t> none;
    // An empty vector may hand out a null pointer. The call has to return 0 and leave the position
    // alone, so that the read below still gets both samples.
    EXPECT_EQ(reader.Read(none.data(), 0), 0u);
    EXPECT_EQ(reader.Position(), position);
    int16_t back[2];
    EXPECT_EQ(reader.Read(back, sizeof(back)), sizeof(back));
    EXPECT_EQ(back[1], 6);
}

TEST(RiffReader, ANonRiffFileHasNoWaveForm)
{
    RiffReader reader;
    // The size of 4 and the form type are in order, so the fourth letter of the id is what makes
    // the reader refuse.
    reader.OpenMemory({'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    RiffChunk riff;
    EXPECT_FALSE(reader.Descend(riff, nullptr, RiffReader::Find::Riff, FourCC('W', 'A', 'V', 'E')));
    EXPECT_FALSE(reader.OpenFile("/nonexistent/korvane.wav"));
}

} // namespace
