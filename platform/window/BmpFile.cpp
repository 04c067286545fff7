/*
 * Writes and reads uncompressed BMP files, holding the picture in memory as bottom-up BGR rows
 * without padding. In the file each row is padded to a multiple of four bytes: SaveBmp adds the
 * padding, and LoadBmp drops it along with any fourth byte per pixel. Header numbers are put
 * together byte by byte in little-endian order, whatever the host uses. LoadBmp checks the header
 * against the data before it touches the image, so a false return leaves the caller's picture as
 * it was.
 */
#include "platform/window/BmpFile.h"

#include "platform/os/Files.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace dxut {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The caller makes sure that at + 3 lies inside the data. The top byte is widened before its
// shift, which could otherwise reach the sign bit of an int.
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
    return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

} // namespace

uint32_t BmpImage::PixelRgb(int x, int y) const {
    // Turns y from the top into a row from the bottom. In a picture 2 wide and 3 high, (1, 0) lies
    // in row 2, at byte (2 * 2 + 1) * 3 = 15. Neither coordinate is range-checked.
    const size_t row = static_cast<size_t>(height - 1 - y);
    const size_t at = (row * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (static_cast<uint32_t>(bgr[at + 2]) << 16) | (bgr[at + 1] << 8) | bgr[at];
}

bool SaveBmp(const std::string& path, const BmpImage& image) {
    // The exact size matters: the row loop below copies by width and height alone.
    if (image.width <= 0 || image.height <= 0 ||
        image.bgr.size() != static_cast<size_t>(image.width) * image.height * 3)
        return false;
    // Rounds the row up to four bytes: 5 pixels take 15 bytes and get 1 of padding, 4 pixels take
    // 12 and get none.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    // The order of these writes fixes the field positions LoadBmp reads: pixel offset at 10, width
    // at 18, height at 22, bits at 28, compression at 30.
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(image.width));
    // A positive height marks the rows as bottom-up, so they can be written in the order they are
    // held.
    Put32(out, static_cast<uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.bgr.data() + static_cast<size_t>(y) * image.width * 3;
        out.insert(out.end(), row, row + image.width * 3);
        out.resize(out.size() + (stride - image.width * 3), 0);
    }
    return os::WriteFileWhole(path, out.data(), out.size());
}

bool LoadBmp(const std::string& path, BmpImage& image) {
    // Opened at the end so that tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A folder opens too and reports an absurd size.
    const std::streamoff size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
    if (size < 0 || size > (std::streamoff(1) << 30))
        return false;
    std::vector<uint8_t> data(size_t(size), 0);
    in.seekg(0);
    if (!data.empty() && in.read(reinterpret_cast<char*>(data.data()), size).gcount() != size)
        return false;
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offset = Get32(data, 10);
    const int32_t width = static_cast<int32_t>(Get32(data, 18));
    const int32_t rawHeight = static_cast<int32_t>(Get32(data, 22));
    const uint16_t bits = Get16(data, 28);
    const uint32_t compression = Get32(data, 30);
    // The height is bounded before it is negated, so the lowest int32, which has no positive
    // counterpart, never gets that far.
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536 ||
        (bits != 24 && bits != 32) || compression != 0)
        return false;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t bpp = bits / 8;
    const size_t stride = (static_cast<size_t>(width) * bpp + 3) & ~size_t(3);
    // The offset is compared first so that the subtraction can't wrap. Passing this test means
    // every row read below lies within the data.
    if (offset > data.size() || data.size() - offset < stride * static_cast<size_t>(height))
        return false;
    image.width = width;
    image.height = height;
    image.bgr.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // With 4 rows stored top-down, y = 0 takes stored row 3, the bottom one.
        const int srcRow = rawHeight < 0 ? height - 1 - y : y; // stored top-down when negative
        const uint8_t* src = data.data() + offset + stride * static_cast<size_t>(srcRow);
        uint8_t* dst = image.bgr.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, src + x * bpp, 3);
    }
    return true;
}

} // namespace dxut
