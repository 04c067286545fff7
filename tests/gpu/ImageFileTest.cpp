// Image files as other tools write them: PNG transparency chunks, BMP and
// TGA files cut short, JPEG chroma sampling, and the readers' reasons.
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/JpegFile.h"

#include "PngWithTransparency.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gpu;

Image Pattern(uint32_t w, uint32_t h)
{
    Image image;
    image.info.width = w, image.info.height = h, image.info.format = FMT_A8R8G8B8;
    image.Allocate();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = image.data.data() + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t(128 + x - y), p[3] = 255;
        }
    return image;
}

std::vector<uint8_t> Encoded(const Image& image, ImageFileFormat kind)
{
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/file";
    EXPECT_TRUE(SaveImageFile(path, image, kind));
    const std::string bytes = testsupport::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// An uncompressed 32-bit TGA, bottom-up, as many tools write it.
std::vector<uint8_t> PlainTga(const Image& image)
{
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = uint8_t(image.info.width), tga[13] = uint8_t(image.info.width >> 8);
    tga[14] = uint8_t(image.info.height), tga[15] = uint8_t(image.info.height >> 8);
    tga[16] = 32, tga[17] = 8;
    tga.insert(tga.end(), image.data.begin(), image.data.end());
    return tga;
}

TEST(ImageFile, InfoGivesTheFormatTheLoaderMakesForTransparencyChunks)
{
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t format;
    } cases[] = {
        {"grey with tRNS", testsupport::PngWithTransparencyChunk(0, 5, 3), FMT_A8R8G8B8},
        {"truecolour with tRNS", testsupport::PngWithTransparencyChunk(2, 4, 4), FMT_A8R8G8B8},
        {"plain RGBA", Encoded(Pattern(6, 2), IFF_PNG), FMT_A8R8G8B8},
        {"JPEG", Encoded(Pattern(16, 8), IFF_JPG), FMT_X8R8G8B8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str() + "/image";
        dir.write("image", std::string(c.file.begin(), c.file.end()));
        ImageInfo info;
        std::string error;
        ASSERT_TRUE(GetImageInfoFromFile(path, info, &error)) << error;
        Image image;
        ASSERT_TRUE(LoadImageMemory(c.file.data(), c.file.size(), image, &error)) << error;
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(image.info.format, info.format) << "the texture cache compares the two";
        EXPECT_EQ(image.info.width, info.width);
    }
}

TEST(ImageFile, FilesCutShortAreRefusedWithTheReadersReason)
{
    const Image source = Pattern(16, 12);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"BMP", Encoded(source, IFF_BMP), "BMP file is truncated"},
        {"run-length TGA", Encoded(source, IFF_TGA), "TGA file is truncated"},
        {"plain TGA", PlainTga(source), "TGA file is truncated"},
        {"JPEG", Encoded(source, IFF_JPG), "Premature end of JPEG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        ASSERT_TRUE(LoadImageMemory(c.file.data(), c.file.size(), image, &error)) << error;
        EXPECT_EQ(image.info.width, 16u);
        for (const size_t cut : {c.file.size() - 1, c.file.size() * 2 / 3, size_t(40)}) {
            error.clear();
            EXPECT_FALSE(LoadImageMemory(c.file.data(), cut, image, &error)) << cut;
            EXPECT_NE(error.find(c.reason), std::string::npos) << cut << ": " << error;
        }
    }
    const std::vector<uint8_t> notJpeg = {0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    Image image;
    std::string error;
    EXPECT_FALSE(LoadImageMemory(notJpeg.data(), notJpeg.size(), image, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageFile, JpegsOfEveryChromaSamplingDecodeAsTheEncoderItselfDecodes)
{
    // Sharp colour edges near the right and bottom borders, where chroma is
    // rebuilt from the fewest samples.
    Image source = Pattern(37, 21);
    for (uint32_t y = 0; y < 21; ++y)
        for (uint32_t x = 30; x < 37; ++x) {
            uint8_t* p = source.data.data() + (size_t(y) * 37 + x) * 4;
            p[0] = x % 2 ? 255 : 0, p[1] = 0, p[2] = x % 2 ? 0 : 255;
        }
    const JpegSampling samplings[] = {JpegSampling::Full444, JpegSampling::Half422, JpegSampling::Quarter420};
    for (const JpegSampling sampling : samplings) {
        SCOPED_TRACE(int(sampling));
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeJpeg(source, 95, sampling, file));
        Image reference, loaded;
        std::string error;
        ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), reference, &error)) << error;
        ASSERT_TRUE(LoadImageMemory(file.data(), file.size(), loaded, &error)) << error;
        ASSERT_EQ(loaded.data.size(), reference.data.size());
        int worst = 0;
        for (size_t i = 0; i < loaded.data.size(); ++i)
            worst = std::max(worst, std::abs(int(loaded.data[i]) - int(reference.data[i])));
        EXPECT_LE(worst, 3);
        // Channels in their places: the smooth left part stays near its source.
        for (const uint32_t x : {2u, 15u}) {
            const uint8_t* s = source.data.data() + (size_t(10) * 37 + x) * 4;
            const uint8_t* d = loaded.data.data() + (size_t(10) * 37 + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(d[ch], s[ch], 12) << "x " << x << " channel " << ch;
            EXPECT_EQ(d[3], 255);
        }
    }
}

} // namespace
