/*
 * Checks the DDS reader and writer against each other, mostly through files built in memory. One
 * helper encodes a small sample image, and the tests either read it back or damage it first and
 * expect a refusal. The same bytes also go through a temporary directory, so that the header-only
 * query for image info must agree with the full read. The remaining tests cover resizing with a
 * level chain, and writing that leaves no file behind on failure.
 */
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gpu;

// The 8x8 size allows at most four levels (8, 4, 2, 1), so callers must keep `levels` within that.
// Type, size, format and face count have to be set before `Allocate`, which sizes the data from
// them.
std::vector<uint8_t> SampleFile(ResourceType type, uint32_t format, uint32_t levels)
{
    Image image;
    image.info.type = type;
    image.info.width = 8, image.info.height = 8, image.info.depth = type == RT_VOLUME ? 4 : 1;
    image.info.mipLevels = levels, image.info.format = format;
    image.faces = type == RT_CUBE ? 6 : 1;
    image.Allocate();
    // The byte pattern wraps at 256.
    for (size_t i = 0; i < image.data.size(); ++i)
        image.data[i] = uint8_t(i);
    return EncodeDds(image);
}

// The caller must keep `byteOffset + 4` within the file, as nothing checks it here. The word is
// copied in the host's byte order, which matches DDS only on a little-endian machine.
void PutWord(std::vector<uint8_t>& file, size_t byteOffset, uint32_t value) { std::memcpy(&file[byteOffset], &value, 4); }

TEST(DdsReader, ReadsKindsAndLevelsItWrote)
{
    const struct {
        ResourceType type;
        uint32_t format, levels;
    } cases[] = {{RT_TEXTURE, FMT_A8R8G8B8, 4}, {RT_CUBE, FMT_DXT1, 2}, {RT_VOLUME, FMT_L8, 3},
                 {RT_TEXTURE, FMT_G16R16F, 1}, {RT_TEXTURE, FMT_A8, 1}, {RT_TEXTURE, FMT_R8G8B8, 2}};
    for (const auto& c : cases) {
        const auto file = SampleFile(c.type, c.format, c.levels);
        ASSERT_FALSE(file.empty());
        Image image;
        std::string error;
        ASSERT_TRUE(ReadDds(file.data(), file.size(), image, &error)) << error;
        EXPECT_EQ(image.info.type, c.type);
        EXPECT_EQ(image.info.format, c.format);
        EXPECT_EQ(image.info.mipLevels, c.levels);
        EXPECT_EQ(image.faces, c.type == RT_CUBE ? 6u : 1u);
        // 128 is the 4-byte magic plus the 124-byte header, so the payload must fill the rest
        // exactly. The first case holds (64 + 16 + 4 + 1) * 4 = 340 bytes in a 468-byte file.
        EXPECT_EQ(image.data.size(), file.size() - 128);
        // The texture path asks the file for its info first, from the header.
        testsupport::TempDir dir;
        // Building the string from iterators keeps the zero bytes, where a C string would stop at
        // the first.
        dir.write("sample.dds", std::string(file.begin(), file.end()));
        ImageInfo info;
        ASSERT_TRUE(GetImageInfoFromFile((dir.path() / "sample.dds").string(), info, &error)) << error;
        EXPECT_EQ(info.type, image.info.type);
        EXPECT_EQ(info.format, image.info.format);
        EXPECT_EQ(info.mipLevels, image.info.mipLevels);
        EXPECT_EQ(info.width, image.info.width);
        EXPECT_EQ(info.depth, image.info.depth);
    }
}

TEST(DdsReader, RejectsBrokenFilesWithAReason)
{
    const auto good = SampleFile(RT_TEXTURE, FMT_A8R8G8B8, 4);
    const struct {
        const char* what;
        size_t offset;  // byte offset of a word to overwrite, or 0 to truncate
        uint32_t value;
        size_t keep;
    } cases[] = {
        {"truncated payload", 0, 0, 200}, {"truncated header", 0, 0, 60}, {"empty", 0, 0, 0},
        {"bad magic", 0, 0x11223344, 0}, {"huge width", 16, 0x7FFFFFFF, 0}, {"zero height", 12, 0, 0},
        {"too many levels", 28, 40, 0}, {"bad header size", 4, 100, 0}, {"unknown fourCC", 80, 0x12345678, 0},
        {"cube without all faces", 112, 0x200 | 0x400, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        // Offset 0 alone does not mean truncation: the bad magic case also has it, but its nonzero
        // value sends it to the overwrite. The empty case has all zeros and is cut to nothing.
        if (c.keep || (c.offset == 0 && c.value == 0))
            file.resize(c.keep);
        else {
            PutWord(file, c.offset, c.value);
            // An unknown code counts only if the flags at 80 say that a fourCC is present, so the
            // word just written there is replaced by the flag and the code goes to 84.
            if (c.offset == 80)
                PutWord(file, 80, 0x4), PutWord(file, 84, c.value);  // pixel-format flags FOURCC, code
        }
        Image image;
        std::string error;
        EXPECT_FALSE(ReadDds(file.data(), file.size(), image, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(image.data.empty()) << c.what;
        // The info read from the file's header alone gives the same verdict,
        // a payload cut short included.
        testsupport::TempDir dir;
        dir.write("broken.dds", std::string(file.begin(), file.end()));
        ImageInfo info;
        std::string infoError;
        EXPECT_FALSE(GetImageInfoFromFile((dir.path() / "broken.dds").string(), info, &infoError)) << c.what;
        // The messages are compared only while the magic is intact; the empty and bad magic cases
        // need only fail.
        if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0)
            EXPECT_EQ(infoError, error) << c.what;
    }
}

TEST(DdsReader, ShapingHalvesAndBuildsLevels)
{
    Image src;
    src.info.width = 8, src.info.height = 4, src.info.format = FMT_A8R8G8B8;
    src.Allocate();
    std::memset(src.data.data(), 200, src.data.size());
    Image out;
    ASSERT_TRUE(ShapeImage(src, 4, 4, 1, 3, FMT_A8R8G8B8, out));
    EXPECT_EQ(out.info.width, 4u);
    EXPECT_EQ(out.info.mipLevels, 3u);
    // Level 2 of the 4x4 result is the single 1x1 texel. Averaging equal bytes keeps 200, so this
    // holds whatever the filter's weights.
    EXPECT_EQ(out.Level(0, 2)[0], 200);
}

TEST(DdsReader, WritesWholeFilesOnly)
{
    testsupport::TempDir dir;
    Image bad;  // unknown format: nothing is written
    bad.info.format = 9999;
    EXPECT_FALSE(WriteDds((dir.path() / "bad.dds").string(), bad));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.dds"));
    Image good;
    good.info.width = 2, good.info.height = 2, good.info.format = FMT_X8R8G8B8;
    good.Allocate();
    ASSERT_TRUE(WriteDds((dir.path() / "good.dds").string(), good));
    ImageInfo info;
    ASSERT_TRUE(GetImageInfoFromFile((dir.path() / "good.dds").string(), info));
    EXPECT_EQ(info.format, uint32_t(FMT_X8R8G8B8));
    EXPECT_EQ(info.fileFormat, IFF_DDS);
    EXPECT_FALSE(GetImageInfoFromFile((dir.path() / "missing.png").string(), info));
}

} // namespace
