/*
 * Loads, inspects, converts, resizes and saves images. Loading and the info query first read
 * enough bytes to tell a DDS file, which has its own reader; other kinds pass through
 * ReadImageHeader, which weighs the claimed size against the file before a decoder makes the
 * picture. Conversion goes through ConvertToBgra8, which turns every face and level into B, G, R,
 * A bytes. ShapeImage builds on it to resample level 0 and average the smaller levels from it, and
 * SaveImageFile uses it for the kinds other than DDS.
 */
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/FailWith.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/JpegFile.h"
#include "platform/os/Files.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace gpu {
namespace {

// Reads the open file's first bytes, at most limit, and gives its whole size.
bool ReadFileStart(std::ifstream& file, size_t limit, std::vector<uint8_t>& bytes, size_t& fileBytes)
{
    // One sized read: a byte-by-byte stream copy costs more than decoding
    // the image in an instrumented build.
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    // A folder opens too and reports an absurd size.
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure. The upper bound of 1 GiB also limits the resize below.
    if (size < 0 || size > (std::streamoff(1) << 30))
        return false;
    fileBytes = size_t(size);
    // Compared as size_t and cast only when it is the smaller one, because a limit of the largest
    // size_t would not fit a streamoff.
    const std::streamoff wanted = limit < fileBytes ? std::streamoff(limit) : size;
    bytes.resize(size_t(wanted));
    file.seekg(0);
    // An empty file succeeds with no bytes, and ReadImageHeader refuses it later. Otherwise a
    // short read is a failure.
    return bytes.empty() || file.read(reinterpret_cast<char*>(bytes.data()), wanted).gcount() == wanted;
}

bool ReadFileStart(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, size_t& fileBytes)
{
    std::ifstream file(path, std::ios::binary);
    return ReadFileStart(file, limit, bytes, fileBytes);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    size_t fileBytes = 0;
    return ReadFileStart(path, std::numeric_limits<size_t>::max(), bytes, fileBytes);
}

// The size is tested first, so a buffer of fewer than four bytes is not read.
bool IsDds(const uint8_t* p, size_t size) { return size >= 4 && std::memcmp(p, "DDS ", 4) == 0; }

// TGA has no signature at its start, so it is the answer for whatever matches nothing else,
// including files that are no image at all. DDS must be sorted out before this is called.
ImageFileFormat KindOf(const uint8_t* p, size_t size)
{
    if (size >= 8 && std::memcmp(p, "\x89PNG", 4) == 0)
        return IFF_PNG;
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8)
        return IFF_JPG;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        return IFF_BMP;
    return IFF_TGA;
}


// These build values from single bytes, so p needs no alignment and the host's byte order does not
// matter.
uint32_t ImageLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t ImageLe32(const uint8_t* p) { return ImageLe16(p) | ImageLe16(p + 2) << 16; }
uint32_t ImageBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A PNG whose transparency comes in a tRNS chunk (grey or truecolour
// images): its header counts no alpha channel, but the decoder gives one.
bool PngHasTransparencyChunk(const uint8_t* p, size_t size)
{
    // Chunks start after the 8-byte signature. tRNS has to come before the picture data, so the
    // walk can end at the first IDAT.
    for (size_t pos = 8; pos + 8 <= size;) {
        const uint32_t length = ImageBe32(p + pos);
        if (std::memcmp(p + pos + 4, "tRNS", 4) == 0)
            return true;
        if (std::memcmp(p + pos + 4, "IDAT", 4) == 0 || length > size)
            return false;
        // The 12 bytes are the length, the type and the checksum around the data: IHDR, with 13
        // data bytes, moves pos from 8 to 33.
        pos += size_t(length) + 12;
    }
    return false;
}

// The decoder fills what an uncompressed BMP or TGA lacks with black: such a
// file is refused, as a truncated DDS is. Run-length BMPs, and compressions
// the decoder does not know, are refused with its own reason beforehand.
bool CheckBmpWhole(const uint8_t* p, size_t size, std::string* pError)
{
    // The core header's last field read here, the bit count, ends at byte 26. The longer header
    // needs 34 for its compression field.
    if (size < 26)
        return FailWith(pError, "BMP file is truncated");
    const uint32_t offset = ImageLe32(p + 10);
    const uint32_t headerSize = ImageLe32(p + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0;
    if (headerSize == 12) {
        // The old core header: 16-bit sizes, no compression.
        width = ImageLe16(p + 18);
        height = ImageLe16(p + 20);
        bits = ImageLe16(p + 24);
    } else {
        if (size < 34)
            return FailWith(pError, "BMP file is truncated");
        // Read as signed because a negative height marks a picture stored top row first. Held in
        // 64 bits, even the lowest 32-bit value can be negated without overflow.
        width = int32_t(ImageLe32(p + 18));
        height = int32_t(ImageLe32(p + 22));
        bits = ImageLe16(p + 28);
        // The decoder's own reasons: its header query only says it does not know the file.
        const uint32_t compression = ImageLe32(p + 30);
        if (compression == 1 || compression == 2)
            return FailWith(pError, "BMP type not supported: RLE");
        if (compression != 0 && compression != 3)
            return FailWith(pError, "BMP type not supported: unsupported compression");
    }
    if (width == 0 || height == 0 || std::abs(width) > kMaxTextureSize || std::abs(height) > kMaxTextureSize)
        return FailWith(pError, "image size out of range");
    // BMP rows are padded to four bytes: 3 texels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
    // gives 12 bytes.
    const uint64_t rowBytes = (uint64_t(width < 0 ? -width : width) * bits + 31) / 32 * 4;
    const uint64_t need = uint64_t(offset) + rowBytes * uint64_t(height < 0 ? -height : height);
    return need <= size || FailWith(pError, "BMP file is truncated");
}

// Deflate stores at most 1032 bytes in one: a PNG whose rows could not fit
// its file, whatever they hold, is refused before its picture is made.
bool CheckPngCanHold(const uint8_t* p, size_t size, std::string* pError)
{
    if (size < 26)
        return FailWith(pError, "PNG file is truncated");
    // IHDR is the first chunk, so its fields lie at fixed places: 8 bytes of signature and 8 of
    // chunk length and type come before the width.
    const uint64_t width = ImageBe32(p + 16), height = ImageBe32(p + 20);
    const uint32_t depth = p[24], colourType = p[25];
    // Samples per pixel: three for truecolour, two for grey with alpha, four for truecolour with
    // alpha, one for grey and palette images.
    const uint32_t samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Bits are rounded up to whole bytes, plus one filter byte per row. A 1000x1000 image with
    // four 8-bit samples has rows of 4001 bytes, 4001000 in all, so a file under 3877 bytes cannot
    // hold it.
    const uint64_t rowBytes = (width * samples * depth + 7) / 8 + 1;
    return rowBytes * height <= uint64_t(size) * 1032 || FailWith(pError, "PNG file is truncated");
}

bool CheckTgaWhole(const uint8_t* p, size_t size, std::string* pError)
{
    if (size < 18)
        return FailWith(pError, "TGA file is truncated");
    const uint32_t idLength = p[0];
    const uint32_t mapType = p[1];
    const uint32_t imageType = p[2];
    // The colour map lies between the header and the pixels, even when the image does not use it.
    // 256 entries of 24 bits take 768 bytes.
    const uint64_t mapBytes = mapType ? uint64_t(ImageLe16(p + 5)) * ((p[7] + 7) / 8) : 0;
    const uint64_t pixels = uint64_t(ImageLe16(p + 12)) * ImageLe16(p + 14);
    // Rounded up to whole bytes, so 15-bit pixels take two.
    const uint32_t pixelBytes = (p[16] + 7) / 8;
    const uint32_t bits = p[16];
    if (mapType > 1 || (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return true; // not a TGA header: left to the decoder
    uint64_t pos = 18 + idLength + mapBytes;
    // Types 1 to 3 are the uncompressed kinds, whose size follows from the header alone; 9 to 11
    // are their run-length forms.
    if (imageType >= 1 && imageType <= 3)
        return pos + pixels * pixelBytes <= size || FailWith(pError, "TGA file is truncated");
    if (imageType < 9 || imageType > 11)
        return true;
    // Run-length packets: walk them to see that every pixel is there.
    for (uint64_t done = 0; done < pixels;) {
        // The previous packet may have moved pos beyond the data, so this is tested before the
        // next packet's header is read.
        if (pos >= size)
            return FailWith(pError, "TGA file is truncated");
        // The low seven bits hold the pixel count less one, and the top bit marks a run. 0x83 is
        // four pixels from one stored value, while 0x03 is four pixels stored one by one.
        const uint32_t header = p[pos++];
        const uint32_t count = (header & 0x7F) + 1;
        pos += (header & 0x80) ? pixelBytes : uint64_t(count) * pixelBytes;
        done += count;
    }
    // The loop ends once enough pixels are counted, without looking at whether the last packet's
    // bytes were there.
    return pos <= size || FailWith(pError, "TGA file is truncated");
}

// Widens a half float: 1 sign bit, 5 exponent bits, 10 mantissa bits. Normal values get their
// hidden bit back as 0x400: 0x3C00 has exponent 15 and mantissa 0, so it is 1024 * 2^-10 = 1.
// Exponent 0 has no hidden bit and covers zero and the smallest values.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1, exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
    float v;
    if (exp == 0)
        v = std::ldexp(float(mant), -24);
    else if (exp == 31)
        v = mant ? NAN : INFINITY;
    else
        v = std::ldexp(float(mant | 0x400), int(exp) - 25);
    return sign ? -v : v;
}

uint8_t ToByte(float v)
{
    // Written as a negation so that NaN lands here too; converting NaN to an integer is undefined.
    // Infinity is caught by the next test.
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? 255 : uint8_t(v * 255.0f + 0.5f);
}

// Scales a value of the given bit count to 0..255, rounding to nearest: 16 of 5 bits gives (4080 +
// 15) / 31 = 132, and 31 gives 255.
uint8_t Expand(uint32_t v, uint32_t bits) { return uint8_t((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1)); }

// One uncompressed texel as B, G, R, A bytes; false for formats it cannot read.
bool TexelToBgra(uint32_t format, const uint8_t* p, uint32_t bytes, uint8_t* out)
{
    uint16_t w16 = 0;
    // Copies one byte for one-byte formats, so the last texel of a buffer is not read past its
    // end.
    std::memcpy(&w16, p, std::min(bytes, 2u));
    auto set = [out](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { out[0] = b, out[1] = g, out[2] = r, out[3] = a; };
    // Copied rather than cast, because p need not be aligned for the type.
    auto halfAt = [p](int i) { uint16_t h; std::memcpy(&h, p + 2 * i, 2); return HalfToFloat(h); };
    auto floatAt = [p](int i) { float f; std::memcpy(&f, p + 4 * i, 4); return f; };
    switch (format) {
    case FMT_A8R8G8B8: set(p[2], p[1], p[0], p[3]); return true;
    case FMT_X8R8G8B8: set(p[2], p[1], p[0], 255); return true;
    case FMT_A8B8G8R8: set(p[0], p[1], p[2], p[3]); return true;
    case FMT_X8B8G8R8: set(p[0], p[1], p[2], 255); return true;
    case FMT_R8G8B8: set(p[2], p[1], p[0], 255); return true;
    case FMT_R5G6B5: set(Expand(w16 >> 11, 5), Expand((w16 >> 5) & 63, 6), Expand(w16 & 31, 5), 255); return true;
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
        set(Expand((w16 >> 10) & 31, 5), Expand((w16 >> 5) & 31, 5), Expand(w16 & 31, 5),
            format == FMT_X1R5G5B5 || (w16 & 0x8000) ? 255 : 0);
        return true;
    case FMT_A4R4G4B4:
        set(Expand((w16 >> 8) & 15, 4), Expand((w16 >> 4) & 15, 4), Expand(w16 & 15, 4), Expand(w16 >> 12, 4));
        return true;
    case FMT_L8: set(p[0], p[0], p[0], 255); return true;
    case FMT_A8L8: set(p[0], p[0], p[0], p[1]); return true;
    case FMT_A8: set(0, 0, 0, p[0]); return true;
    // Keeps the high byte, which comes second in memory.
    case FMT_L16: set(p[1], p[1], p[1], 255); return true;
    // Channels the format lacks become 255, in line with the ones in the format table's swizzle.
    case FMT_R16F: set(ToByte(halfAt(0)), 255, 255, 255); return true;
    case FMT_G16R16F: set(ToByte(halfAt(0)), ToByte(halfAt(1)), 255, 255); return true;
    case FMT_A16B16G16R16F: set(ToByte(halfAt(0)), ToByte(halfAt(1)), ToByte(halfAt(2)), ToByte(halfAt(3))); return true;
    case FMT_R32F: set(ToByte(floatAt(0)), 255, 255, 255); return true;
    case FMT_G32R32F: set(ToByte(floatAt(0)), ToByte(floatAt(1)), 255, 255); return true;
    case FMT_A32B32G32R32F:
        set(ToByte(floatAt(0)), ToByte(floatAt(1)), ToByte(floatAt(2)), ToByte(floatAt(3)));
        return true;
    // Some formats that FindFormat knows have no case here, such as FMT_G16R16 and FMT_R11G11B10F;
    // converting an image of these fails.
    default: return false;
    }
}

void Unpack565(uint16_t c, int rgb[3])
{
    rgb[0] = Expand(c >> 11, 5), rgb[1] = Expand((c >> 5) & 63, 6), rgb[2] = Expand(c & 31, 5);
}

// Colour part of a block into 16 B, G, R, A texels (alpha 255 or 0).
void DecodeColourBlock(const uint8_t* b, bool dxt1, uint8_t texels[16][4])
{
    const uint16_t c0 = uint16_t(b[0] | b[1] << 8), c1 = uint16_t(b[2] | b[3] << 8);
    int pal[4][4];
    Unpack565(c0, pal[0]);
    Unpack565(c1, pal[1]);
    pal[0][3] = pal[1][3] = pal[2][3] = 255;
    pal[3][3] = 255;
    for (int k = 0; k < 3; ++k) {
        // The order of the two endpoints selects the mode in DXT1: c0 > c1 gives two more colours
        // at thirds, otherwise one midpoint and a transparent black. DXT3 and DXT5 use thirds
        // whatever the order. Endpoint channels of 255 and 0 give 170 and 85, or 127 as the
        // midpoint.
        if (!dxt1 || c0 > c1) {
            pal[2][k] = (2 * pal[0][k] + pal[1][k]) / 3;
            pal[3][k] = (pal[0][k] + 2 * pal[1][k]) / 3;
        } else {
            pal[2][k] = (pal[0][k] + pal[1][k]) / 2;
            pal[3][k] = 0;
        }
    }
    if (dxt1 && c0 <= c1)
        pal[3][3] = 0;
    // Two bits per texel, first texel lowest: texel 5 takes bits 10 and 11.
    const uint32_t bits = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        const int* c = pal[(bits >> (2 * i)) & 3];
        texels[i][0] = uint8_t(c[2]), texels[i][1] = uint8_t(c[1]), texels[i][2] = uint8_t(c[0]);
        texels[i][3] = uint8_t(c[3]);
    }
}

void DecodeAlphaDxt5(const uint8_t* b, uint8_t texels[16][4])
{
    int a[8] = {b[0], b[1]};
    // With a[0] > a[1] the six other values are steps of a seventh: 255 and 0 give 218 down to 36.
    // Otherwise there are four steps of a fifth, and the last two entries are fixed at 0 and 255:
    // 0 and 255 give 51, 102, 153, 204.
    for (int i = 2; i < 8; ++i)
        a[i] = a[0] > a[1] ? ((8 - i) * a[0] + (i - 1) * a[1]) / 7 : (i < 6 ? ((6 - i) * a[0] + (i - 1) * a[1]) / 5 : (i == 6 ? 0 : 255));
    // The sixteen 3-bit indices are gathered into one integer because some cross a byte border:
    // texel 2 uses bits 6 to 8.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i][3] = uint8_t(a[(bits >> (3 * i)) & 7]);
}

// Bilinear scaling of one slice of four-byte texels. The source must be at least 1x1, since the
// last row and column are found by subtracting one.
void Resample(const uint8_t* src, uint32_t sw, uint32_t sh, uint8_t* dst, uint32_t dw, uint32_t dh)
{
    for (uint32_t y = 0; y < dh; ++y) {
        // Maps the centre of an output row to the source. Going from 4 rows to 2, row 0 maps to
        // 0.5 * 4 / 2 - 0.5 = 0.5, halfway between rows 0 and 1. The clamp keeps positions beyond
        // the outer centres on the edge row.
        const float fy = std::clamp((y + 0.5f) * sh / dh - 0.5f, 0.0f, float(sh - 1));
        const uint32_t y0 = uint32_t(fy), y1 = std::min(y0 + 1, sh - 1);
        const float ty = fy - y0;
        for (uint32_t x = 0; x < dw; ++x) {
            const float fx = std::clamp((x + 0.5f) * sw / dw - 0.5f, 0.0f, float(sw - 1));
            const uint32_t x0 = uint32_t(fx), x1 = std::min(x0 + 1, sw - 1);
            const float tx = fx - x0;
            for (int k = 0; k < 4; ++k) {
                auto at = [&](uint32_t xx, uint32_t yy) { return float(src[(size_t(yy) * sw + xx) * 4 + k]); };
                const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
                const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
                dst[(size_t(y) * dw + x) * 4 + k] = uint8_t(top + (bottom - top) * ty + 0.5f);
            }
        }
    }
}

// Level n+1 from level n by averaging each 2x2x2 neighbourhood.
void BoxDown(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t sd, uint8_t* dst)
{
    // Halves the way LevelDim does, so dst has the size of the next level. With an odd size the
    // last row or column is left out: 5 columns become 2, made from columns 0 to 3.
    const uint32_t dw = std::max(sw / 2, 1u), dh = std::max(sh / 2, 1u), dd = std::max(sd / 2, 1u);
    for (uint32_t z = 0; z < dd; ++z)
        for (uint32_t y = 0; y < dh; ++y)
            for (uint32_t x = 0; x < dw; ++x)
                for (int k = 0; k < 4; ++k) {
                    uint32_t sum = 0, n = 0;
                    // A dimension of 1 has no neighbour to average with, so n ends up between 1
                    // and 8.
                    for (uint32_t dz = 0; dz < (sd > 1 ? 2u : 1u); ++dz)
                        for (uint32_t dy = 0; dy < (sh > 1 ? 2u : 1u); ++dy)
                            for (uint32_t dx = 0; dx < (sw > 1 ? 2u : 1u); ++dx, ++n)
                                sum += src[((size_t(2 * z + dz) * sh + 2 * y + dy) * sw + 2 * x + dx) * 4 + k];
                    // Adding n / 2 rounds to nearest.
                    dst[((size_t(z) * dh + y) * dw + x) * 4 + k] = uint8_t((sum + n / 2) / n);
                }
}

} // namespace

void DecodeBlocks(uint32_t format, const uint8_t* pSrc, uint32_t width, uint32_t height, uint8_t* pBgra)
{
    // DXT3 and DXT5 blocks are an 8-byte alpha part followed by an 8-byte colour part; DXT1 has
    // the colour part alone.
    const size_t blockBytes = format == FMT_DXT1 ? 8 : 16;
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, pSrc += blockBytes) {
            uint8_t texels[16][4];
            const uint8_t* colour = format == FMT_DXT1 ? pSrc : pSrc + 8;
            DecodeColourBlock(colour, format == FMT_DXT1, texels);
            // DXT3 stores alpha directly, four bits per texel, low half of the byte first.
            if (format == FMT_DXT3)
                for (int i = 0; i < 16; ++i)
                    texels[i][3] = Expand((pSrc[i / 2] >> (4 * (i & 1))) & 15, 4);
            else if (format == FMT_DXT5)
                DecodeAlphaDxt5(pSrc, texels);
            for (int i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom edge may reach beyond the picture. At width 6 the
                // second block fills columns 4 and 5, and its other two are dropped.
                if (x < width && y < height)
                    std::memcpy(pBgra + (size_t(y) * width + x) * 4, texels[i], 4);
            }
        }
}

bool ConvertToBgra8(const Image& src, Image& dst)
{
    const FormatInfo* f = FindFormat(src.info.format);
    if (!f || f->depth)
        return false;
    // Built apart and moved into dst at the end, so a failure leaves dst as it was and src and dst
    // may be the same image.
    Image out;
    out.info = src.info;
    out.info.format = FMT_A8R8G8B8;
    out.faces = src.faces;
    out.Allocate();
    for (uint32_t face = 0; face < src.faces; ++face)
        for (uint32_t l = 0; l < src.info.mipLevels; ++l) {
            const uint32_t w = LevelDim(src.info.width, l), h = LevelDim(src.info.height, l);
            const uint32_t d = LevelDim(src.info.depth, l);
            const uint8_t* s = src.Level(face, l);
            uint8_t* o = out.Level(face, l);
            if (f->compressed) {
                DecodeBlocks(src.info.format, s, w, h, o);
                continue;
            }
            for (size_t i = 0, n = size_t(w) * h * d; i < n; ++i)
                if (!TexelToBgra(src.info.format, s + i * f->bytes, f->bytes, o + i * 4))
                    return false;
        }
    dst = std::move(out);
    return true;
}

bool ShapeImage(const Image& src, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                Image& dst)
{
    const ImageInfo& si = src.info;
    // Nothing to recompute: the stored bytes are copied, which keeps DXT data compressed and also
    // works for formats ConvertToBgra8 refuses. Asking for more levels than the source has takes
    // the longer way below.
    if (width == si.width && height == si.height && depth == si.depth && format == si.format &&
        levels <= si.mipLevels) {
        Image out;
        out.info = si;
        out.info.mipLevels = levels;
        out.faces = src.faces;
        out.Allocate();
        for (uint32_t face = 0; face < src.faces; ++face)
            for (uint32_t l = 0; l < levels; ++l)
                std::memcpy(out.Level(face, l), src.Level(face, l), out.LevelSize(l));
        dst = std::move(out);
        return true;
    }
    Image bgra;
    if (!ConvertToBgra8(src, bgra))
        return false;
    Image out;
    out.info = si;
    out.info.width = width, out.info.height = height, out.info.depth = depth, out.info.mipLevels = levels;
    // From here the result is a 32-bit format whatever was asked for: a request for FMT_DXT1 gives
    // FMT_A8R8G8B8. Callers should go by dst.info.format.
    out.info.format = format == FMT_X8R8G8B8 ? FMT_X8R8G8B8 : FMT_A8R8G8B8;
    out.faces = src.faces;
    out.Allocate();
    for (uint32_t face = 0; face < src.faces; ++face) {
        for (uint32_t z = 0; z < depth; ++z) {
            // Slices are picked, not blended: reducing 4 to 2 takes slices 0 and 2. The product is
            // 64-bit so that it cannot overflow.
            const uint32_t sz = std::min(uint32_t(uint64_t(z) * si.depth / depth), si.depth - 1);
            Resample(bgra.Level(face, 0) + size_t(sz) * si.width * si.height * 4, si.width, si.height,
                     out.Level(face, 0) + size_t(z) * width * height * 4, width, height);
        }
        // Each level is made from the one before it, so they must be filled in rising order. The
        // source's own smaller levels are not used here.
        for (uint32_t l = 1; l < levels; ++l)
            BoxDown(out.Level(face, l - 1), LevelDim(width, l - 1), LevelDim(height, l - 1), LevelDim(depth, l - 1),
                    out.Level(face, l));
    }
    dst = std::move(out);
    return true;
}

namespace {

// What the header says, checked against the texture size limits and against
// what the file can hold, before anything is decoded: the info query gives
// the loader's verdict, and no file that cannot be a texture costs the time
// and memory of its claimed picture.
bool ReadImageHeader(const uint8_t* p, size_t size, ImageInfo& info, std::string* pError)
{
    // The decoder takes the length as an int, so larger files would not survive the casts below.
    if (size == 0 || size > 0x7FFFFFFF)
        return FailWith(pError, "empty or oversized image file");
    const ImageFileFormat kind = KindOf(p, size);
    info = ImageInfo{};
    info.fileFormat = kind;
    if (kind == IFF_JPG) {
        info.format = FMT_X8R8G8B8;
        return ReadJpegInfo(p, size, info.width, info.height, pError);
    }
    if (kind == IFF_BMP && !CheckBmpWhole(p, size, pError))
        return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(p, int(size), &w, &h, &comp))
        return FailWith(pError, "unknown image file");
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxTextureSize || uint32_t(h) > kMaxTextureSize)
        return FailWith(pError, "image size out of range");
    // The TGA check waits until the decoder has recognised the file: KindOf also calls unknown
    // data TGA, and that should be reported as unknown, not as truncated.
    if ((kind == IFF_TGA && !CheckTgaWhole(p, size, pError)) || (kind == IFF_PNG && !CheckPngCanHold(p, size, pError)))
        return false;
    info.width = uint32_t(w);
    info.height = uint32_t(h);
    // The format the loader will produce, so that a cached texture matches.
    const bool alpha = comp == 4 || comp == 2 || (kind == IFF_PNG && PngHasTransparencyChunk(p, size));
    // The decoder counts 2 channels for grey with alpha and 4 for colour with alpha.
    info.format = alpha ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    return true;
}

} // namespace

bool LoadImageMemory(const uint8_t* pData, size_t size, Image& image, std::string* pError)
{
    // Cleared before anything can fail, so a failed load does not keep the earlier picture. The
    // defaults also supply the one face, one level and depth 1 that the code below relies on.
    image = Image{};
    if (IsDds(pData, size))
        return ReadDds(pData, size, image, pError);
    ImageInfo header;
    if (!ReadImageHeader(pData, size, header, pError))
        return false;
    if (header.fileFormat == IFF_JPG)
        return DecodeJpeg(pData, size, image, pError);
    int w = 0, h = 0, comp = 0;
    // The final 4 asks for R, G, B, A output whatever the file holds, while comp still reports the
    // file's own channel count, from which the format is chosen.
    stbi_uc* pixels = stbi_load_from_memory(pData, int(size), &w, &h, &comp, 4);
    if (!pixels)
        return FailWith(pError, stbi_failure_reason() ? stbi_failure_reason() : "cannot decode image");
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxTextureSize || uint32_t(h) > kMaxTextureSize) {
        stbi_image_free(pixels);
        return FailWith(pError, "image size out of range");
    }
    image.info.width = uint32_t(w);
    image.info.height = uint32_t(h);
    image.info.format = comp == 4 || comp == 2 ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    image.info.fileFormat = header.fileFormat;
    image.data.resize(size_t(w) * h * 4);
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
        const stbi_uc* s = pixels + i * 4;
        uint8_t* d = image.data.data() + i * 4;
        // The decoder gives R, G, B, A; the Direct3D layout wants B, G, R, A.
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    }
    stbi_image_free(pixels);
    return true;
}

bool LoadImageFile(const std::string& path, Image& image, std::string* pError)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    size_t fileBytes = 0;
    // This much is enough to tell a DDS file from the rest. A path that cannot be opened fails
    // here as well.
    if (!ReadFileStart(file, kDdsHeaderBytes, bytes, fileBytes))
        return FailWith(pError, "cannot read " + path);
    // A DDS file's payload is the picture itself: read into place.
    if (IsDds(bytes.data(), bytes.size()))
        return ReadDdsFile(file, bytes.data(), bytes.size(), fileBytes, image, pError);
    // Reads again from the beginning, replacing the first bytes. A file no longer than the first
    // read is already complete.
    if (fileBytes > bytes.size() && !ReadFileStart(file, fileBytes, bytes, fileBytes))
        return FailWith(pError, "cannot read " + path);
    return LoadImageMemory(bytes.data(), bytes.size(), image, pError);
}

bool GetImageInfoFromFile(const std::string& path, ImageInfo& info, std::string* pError)
{
    // A texture's info is asked for before every load: a DDS file's header
    // answers it, without reading (and allocating) its picture twice.
    std::vector<uint8_t> bytes;
    size_t fileBytes = 0;
    if (!ReadFileStart(path, kDdsHeaderBytes, bytes, fileBytes))
        return FailWith(pError, "cannot read " + path);
    // The whole file's size goes along, since bytes holds just the start.
    if (IsDds(bytes.data(), bytes.size()))
        return ReadDdsInfoFromStart(bytes.data(), bytes.size(), fileBytes, info, pError);
    // The other kinds are checked against their whole data.
    if (fileBytes > bytes.size() && !ReadWholeFile(path, bytes))
        return FailWith(pError, "cannot read " + path);
    return ReadImageHeader(bytes.data(), bytes.size(), info, pError);
}

bool SaveImageFile(const std::string& path, const Image& image, ImageFileFormat kind)
{
    // DDS takes the image as it is. The other kinds are written from the first level of the first
    // face, converted to 8 bits per channel.
    if (kind == IFF_DDS)
        return WriteDds(path, image);
    Image bgra;
    if (!ConvertToBgra8(image, bgra))
        return false;
    const int w = int(bgra.info.width), h = int(bgra.info.height);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    // The stb writers expect R, G, B, A; EncodeJpeg is given the B, G, R, A image instead.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = bgra.data[i + 2], rgba[i + 1] = bgra.data[i + 1], rgba[i + 2] = bgra.data[i], rgba[i + 3] = bgra.data[i + 3];
    std::vector<uint8_t> encoded;
    // The writer may deliver its output in several pieces, so each call appends to the vector
    // passed as ctx.
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    int ok = 0;
    if (kind == IFF_PNG)
        ok = stbi_write_png_to_func(sink, &encoded, w, h, 4, rgba.data(), w * 4);
    else if (kind == IFF_JPG)
        ok = EncodeJpeg(bgra, 90, JpegSampling::Quarter420, encoded);
    else if (kind == IFF_TGA)
        ok = stbi_write_tga_to_func(sink, &encoded, w, h, 4, rgba.data());
    else
        ok = stbi_write_bmp_to_func(sink, &encoded, w, h, 4, rgba.data());
    // The file is written only once encoding has succeeded in memory, so a failed encode does not
    // touch what is at path.
    return ok && os::WriteFileWhole(path, encoded.data(), encoded.size());
}

} // namespace gpu
