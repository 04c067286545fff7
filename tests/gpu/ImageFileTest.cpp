// Image files as other tools write them: PNG transparency chunks, BMP and
// TGA files cut short, old BMP headers, JPEG chroma sampling, ink JPEGs and
// arithmetic coding, and the readers' reasons.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/JpegFile.h"

#include "PngWithTransparency.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using namespace gpu;

// Blue grows with x, green with y and red along the diagonal, so a swapped channel or axis shows
// up. Bytes lie as blue, green, red, alpha. At x 15, y 7 of a 16 by 8 picture they are 239, 223,
// 136, 255; red wraps modulo 256 once x - y leaves -128 to 127.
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

// Goes through a real file, since SaveImageFile takes a path. The bytes are copied out before the
// temporary directory goes out of scope.
std::vector<uint8_t> Encoded(const Image& image, ImageFileFormat kind)
{
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/file";
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function must return one.
    EXPECT_TRUE(SaveImageFile(path, image, kind));
    const std::string bytes = testsupport::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// An uncompressed 32-bit TGA, bottom-up, as many tools write it.
std::vector<uint8_t> PlainTga(const Image& image)
{
    std::vector<uint8_t> tga(18, 0);
    // Type 2 is uncompressed true colour; the zeros left elsewhere mean no id text and no colour
    // map.
    tga[2] = 2;
    tga[12] = uint8_t(image.info.width), tga[13] = uint8_t(image.info.width >> 8);
    tga[14] = uint8_t(image.info.height), tga[15] = uint8_t(image.info.height >> 8);
    // 32 bits a texel, 8 of them alpha. Bit 0x20 of the last byte stays clear, which puts the
    // first stored row at the bottom.
    tga[16] = 32, tga[17] = 8;
    tga.insert(tga.end(), image.data.begin(), image.data.end());
    return tga;
}

// Appends the low `bytes` bytes of v, lowest first: 26 in four bytes gives 1A 00 00 00. Higher
// bytes are dropped, so a size put in two bytes must stay below 65536.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A 24-bit BMP with the old 12-byte core header (16-bit sizes), bottom-up.
std::vector<uint8_t> CoreHeaderBmp(const Image& image)
{
    // BMP rows are padded to a multiple of four bytes: 16 texels take 48 bytes and need no
    // padding, 6 texels take 18 and are stored as 20.
    const uint32_t w = image.info.width, h = image.info.height, row = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutLe(bmp, 26 + row * h, 4);
    PutLe(bmp, 0, 4);
    // Pixels start after the 14-byte file header and the 12-byte core header.
    PutLe(bmp, 26, 4);
    PutLe(bmp, 12, 4);
    PutLe(bmp, w, 2), PutLe(bmp, h, 2), PutLe(bmp, 1, 2), PutLe(bmp, 24, 2);
    // Testing before the decrement lets the unsigned y run from h - 1 down to 0 without wrapping.
    for (uint32_t y = h; y-- > 0;) {
        for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                bmp.push_back(image.data[(size_t(y) * w + x) * 4 + k]);
        bmp.resize(bmp.size() + row - w * 3);
    }
    return bmp;
}

// A BMP with a 40-byte header, a two-colour palette and the given
// compression and pixel bytes.
std::vector<uint8_t> InfoHeaderBmp(uint32_t w, uint32_t h, uint32_t bits, uint32_t compression,
                                   const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutLe(bmp, uint32_t(14 + 40 + 8 + pixels.size()), 4);
    PutLe(bmp, 0, 4);
    PutLe(bmp, 14 + 40 + 8, 4);
    PutLe(bmp, 40, 4);
    // A positive height means the bottom row comes first. Unlike the core header, width and height
    // take four bytes here, so a height past 16 bits can be stated.
    PutLe(bmp, w, 4), PutLe(bmp, h, 4), PutLe(bmp, 1, 2), PutLe(bmp, bits, 2);
    PutLe(bmp, compression, 4), PutLe(bmp, uint32_t(pixels.size()), 4);
    PutLe(bmp, 2835, 4), PutLe(bmp, 2835, 4), PutLe(bmp, 2, 4), PutLe(bmp, 0, 4);
    // Palette entries are blue, green, red and a zero byte: black is index 0, white index 1.
    bmp.insert(bmp.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
}

// A JPEG as other tools write one: texels of `components` bytes in the
// input colour space, stored in another, Huffman or arithmetic coded.
std::vector<uint8_t> ToolJpeg(const std::vector<uint8_t>& texels, uint32_t w, uint32_t h, int components,
                              J_COLOR_SPACE input, J_COLOR_SPACE stored, bool arithmetic)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it. The standard handler ends the process on a fatal error, so no return codes are
    // checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* pBuffer = nullptr;
    unsigned long nSize = 0;
    // Starting from a null buffer makes the library allocate and grow the output itself; the
    // caller then owns it and frees it below.
    jpeg_mem_dest(&info, &pBuffer, &nSize);
    info.image_width = w, info.image_height = h;
    info.input_components = components;
    info.in_color_space = input;
    // The defaults are derived from in_color_space, so that is set first. They also choose a
    // stored colour space, so the wanted one is set after them or it would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    // Full quality keeps the quantisation loss small, so that tests can compare colours within a
    // few levels.
    jpeg_set_quality(&info, 100, TRUE);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < h) {
        // libjpeg's row type is not const, though the encoder only reads the row. next_scanline
        // moves on with each write, so texels must hold w * h * components bytes.
        JSAMPROW pRow = const_cast<uint8_t*>(texels.data()) + size_t(info.next_scanline) * w * components;
        jpeg_write_scanlines(&info, &pRow, 1);
    }
    jpeg_finish_compress(&info);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and settles pBuffer and
    // nSize. Destroying the compressor does not release this buffer.
    std::vector<uint8_t> out(pBuffer, pBuffer + nSize);
    jpeg_destroy_compress(&info);
    std::free(pBuffer);
    return out;
}

// Turns blue, green, red, alpha into the red, green, blue order that JCS_RGB expects: 1, 2, 3, 255
// becomes 3, 2, 1.
std::vector<uint8_t> RgbTexels(const Image& image)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < image.data.size(); i += 4)
        rgb.insert(rgb.end(), {image.data[i + 2], image.data[i + 1], image.data[i]});
    return rgb;
}

// Reads each file twice, once for its header from disk and once in full from memory, and wants the
// same format and width from both. PNGs that carry transparency give a format with alpha; the JPEG
// and BMP cases give X8R8G8B8.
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
        {"arithmetic JPEG", ToolJpeg(RgbTexels(Pattern(16, 8)), 16, 8, 3, JCS_RGB, JCS_YCbCr, true), FMT_X8R8G8B8},
        {"ink JPEG", ToolJpeg(std::vector<uint8_t>(16 * 8 * 4, 200), 16, 8, 4, JCS_CMYK, JCS_CMYK, false),
         FMT_X8R8G8B8},
        {"core-header BMP", CoreHeaderBmp(Pattern(16, 8)), FMT_X8R8G8B8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str() + "/image";
        // The name has no extension, so the reader has only the bytes to tell the kind of file by.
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

// Each file must load whole before it is cut, so that a later refusal can only come from the
// missing bytes.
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
        {"core-header BMP", CoreHeaderBmp(source), "BMP file is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        ASSERT_TRUE(LoadImageMemory(c.file.data(), c.file.size(), image, &error)) << error;
        EXPECT_EQ(image.info.width, 16u);
        // One byte short, a third short, and little more than a header. The plain TGA has 18 + 16
        // * 12 * 4 = 786 bytes, so it is cut to 785, 524 and 40.
        for (const size_t cut : {c.file.size() - 1, c.file.size() * 2 / 3, size_t(40)}) {
            // Emptied each time, so that a reason left by the previous cut cannot satisfy the
            // search below.
            error.clear();
            EXPECT_FALSE(LoadImageMemory(c.file.data(), cut, image, &error)) << cut;
            EXPECT_NE(error.find(c.reason), std::string::npos) << cut << ": " << error;
        }
    }
    // Starts with the JPEG marker FF D8, but no marker follows. The wording of the reason is left
    // open; there only has to be one.
    const std::vector<uint8_t> notJpeg = {0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    Image image;
    std::string error;
    EXPECT_FALSE(LoadImageMemory(notJpeg.data(), notJpeg.size(), image, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ImageFile, WhatCannotBeATextureIsRefusedFromItsHeaderWithTheLoadersReason)
{
    // A PNG header claiming the largest texture, over a few bytes of data.
    std::vector<uint8_t> hugePng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    testsupport::PutBe32(header, kMaxTextureSize);
    testsupport::PutBe32(header, kMaxTextureSize);
    // After the two sizes: 8 bits a channel, colour type 6 (RGBA), then the standard compression
    // and filter and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    testsupport::PutChunk(hugePng, "IHDR", header);
    testsupport::PutChunk(hugePng, "IDAT", {0x78, 0x01, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    testsupport::PutChunk(hugePng, "IEND", {});
    // The same bytes serve the 8-bit and the 4-bit case, since the expected reason names the
    // compression and not the rows.
    const std::vector<uint8_t> rle = {4, 1, 4, 0, 0, 0, 4, 1, 4, 0, 0, 0, 4, 1, 4, 0, 0, 1};
    // The unknown-compression case holds exactly 4 * 3 * 2 = 24 pixel bytes, so its size cannot be
    // what gets it refused. The tall BMP is a single row over the limit.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"8-bit run-length BMP", InfoHeaderBmp(8, 3, 8, 1, rle), "BMP type not supported: RLE"},
        {"4-bit run-length BMP", InfoHeaderBmp(8, 3, 4, 2, rle), "BMP type not supported: RLE"},
        // A compression no reader knows, whatever the rows hold.
        {"unknown BMP compression", InfoHeaderBmp(4, 2, 24, 0xFFFF0000u, std::vector<uint8_t>(24, 9)),
         "BMP type not supported: unsupported compression"},
        {"BMP taller than any texture", InfoHeaderBmp(1, kMaxTextureSize + 1, 1, 0, std::vector<uint8_t>(64)),
         "image size out of range"},
        {"PNG larger than its data", hugePng, "PNG file is truncated"},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        EXPECT_FALSE(LoadImageMemory(c.file.data(), c.file.size(), image, &error));
        // The whole text must match here, not just a part of it, so that both entry points are
        // held to the same wording.
        EXPECT_EQ(error, c.reason);
        // The texture path asks for the header first: the same verdict.
        dir.write("image", std::string(c.file.begin(), c.file.end()));
        ImageInfo info;
        error.clear();
        EXPECT_FALSE(GetImageInfoFromFile(dir.str() + "/image", info, &error));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(ImageFile, ArithmeticJpegsDecodeAsTheirHuffmanTwins)
{
    const std::vector<uint8_t> rgb = RgbTexels(Pattern(24, 16));
    const std::vector<uint8_t> huffman = ToolJpeg(rgb, 24, 16, 3, JCS_RGB, JCS_YCbCr, false);
    const std::vector<uint8_t> arithmetic = ToolJpeg(rgb, 24, 16, 3, JCS_RGB, JCS_YCbCr, true);
    // Shows that the arithmetic flag really changed the file; otherwise the comparison below would
    // prove nothing.
    ASSERT_NE(huffman, arithmetic);
    Image a, b;
    std::string error;
    ASSERT_TRUE(LoadImageMemory(huffman.data(), huffman.size(), a, &error)) << error;
    ASSERT_TRUE(LoadImageMemory(arithmetic.data(), arithmetic.size(), b, &error)) << error;
    EXPECT_EQ(a.data, b.data) << "the same coefficients, coded two ways";
}

TEST(ImageFile, InkJpegsBecomeTheColoursTheirInksMake)
{
    // Inks as Adobe's tools store them: 255 is no ink. Left half (255, 128,
    // 0, 255) is orange; right half (200, 200, 200, 128) a mid grey.
    const uint32_t w = 32, h = 16;
    std::vector<uint8_t> inks;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            inks.insert(inks.end(), x < w / 2 ? std::initializer_list<uint8_t>{255, 128, 0, 255}
                                              : std::initializer_list<uint8_t>{200, 200, 200, 128});
    // With 255 meaning no ink, a channel is its ink value times the black value over 255: 200 *
    // 128 / 255 = 100. On the left black is 255, so the inks 255, 128, 0 pass through as red,
    // green, blue.
    const int grey = 200 * 128 / 255;
    // The same inks are stored directly and then as YCCK, which the reader must first turn back
    // into CMYK; both must end in the same colours.
    for (const J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
        const std::vector<uint8_t> file = ToolJpeg(inks, w, h, 4, JCS_CMYK, stored, false);
        Image image;
        std::string error;
        ASSERT_TRUE(LoadImageMemory(file.data(), file.size(), image, &error)) << error;
        ASSERT_EQ(image.info.width, w);
        // Row 8, columns 4 and 24: both lie well inside their halves, away from the edge at column
        // 16 where compression blurs the colours.
        const uint8_t* left = image.data.data() + (size_t(8) * w + 4) * 4;
        const uint8_t* right = image.data.data() + (size_t(8) * w + 24) * 4;
        const int expectLeft[] = {0, 128, 255}; // B, G, R
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(left[k], expectLeft[k], 4) << "channel " << k;
            EXPECT_NEAR(right[k], grey, 4) << "channel " << k;
        }
        EXPECT_EQ(left[3], 255);
    }
}

TEST(ImageFile, JpegsOfEveryChromaSamplingDecodeAsTheEncoderItselfDecodes)
{
    // Sharp colour edges near the right and bottom borders, where chroma is
    // rebuilt from the fewest samples.
    Image source = Pattern(37, 21);
    for (uint32_t y = 0; y < 21; ++y)
        for (uint32_t x = 30; x < 37; ++x) {
            uint8_t* p = source.data.data() + (size_t(y) * 37 + x) * 4;
            // From column 30 on, even columns are pure red and odd ones pure blue, the hardest
            // case for halved chroma. Alpha keeps its 255.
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
        // Fatal on a mismatch, because the loop below indexes both pictures by one count.
        ASSERT_EQ(loaded.data.size(), reference.data.size());
        int worst = 0;
        for (size_t i = 0; i < loaded.data.size(); ++i)
            worst = std::max(worst, std::abs(int(loaded.data[i]) - int(reference.data[i])));
        // The two decoders may round and smooth chroma slightly differently, but no byte may be
        // more than 3 levels apart.
        EXPECT_LE(worst, 3);
        // Channels in their places: the smooth left part stays near its source.
        for (const uint32_t x : {2u, 15u}) {
            // At column 15, row 10 the source is blue 103, green 121, red 133. Swapping red and
            // blue would be 30 levels off, well past the tolerance of 12.
            const uint8_t* s = source.data.data() + (size_t(10) * 37 + x) * 4;
            const uint8_t* d = loaded.data.data() + (size_t(10) * 37 + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(d[ch], s[ch], 12) << "x " << x << " channel " << ch;
            EXPECT_EQ(d[3], 255);
        }
    }
}

} // namespace
