/*
 * Turns DDS data into images and images back into DDS bytes. Every reading path goes through
 * ParseInfo, which decodes the header, picks the pixel format and checks that the payload fits in
 * the file before a caller allocates or copies it. The info readers stop there; ReadDds copies the
 * payload from memory, while ReadDdsFile seeks past the header and reads it from the stream.
 * EncodeDds goes the other way and shares the mask table with FormatOf, so a layout written by its
 * masks is recognised when read back.
 */
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/FailWith.h"

#include "platform/gpu/Formats.h"
#include "platform/os/Files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace gpu {
namespace {

constexpr uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
// Excludes the four magic bytes, so the payload starts at byte 128.
constexpr size_t kHeaderSize = 124;

constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                   DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000,
                   DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;

// The fields of the header we use, as 32-bit words from offset 4.
struct Header {
    uint32_t size, flags, height, width, pitch, depth, mipCount;
    uint32_t pfSize, pfFlags, fourCC, bitCount, rMask, gMask, bMask, aMask;
    uint32_t caps, caps2;
};

uint32_t Word(const uint8_t* p, size_t index)
{
    uint32_t v;
    // Copied rather than cast, because p is a byte pointer that may not be aligned for a 32-bit
    // read.
    std::memcpy(&v, p + index * 4, 4);
    return v;
}

Header ParseHeader(const uint8_t* p)
{
    // Word offsets within the 124-byte header.
    Header h{};
    // p points just past the magic. Words 7 to 17 are not read.
    h.size = Word(p, 0), h.flags = Word(p, 1), h.height = Word(p, 2), h.width = Word(p, 3);
    h.pitch = Word(p, 4), h.depth = Word(p, 5), h.mipCount = Word(p, 6);
    h.pfSize = Word(p, 18), h.pfFlags = Word(p, 19), h.fourCC = Word(p, 20), h.bitCount = Word(p, 21);
    h.rMask = Word(p, 22), h.gMask = Word(p, 23), h.bMask = Word(p, 24), h.aMask = Word(p, 25);
    h.caps = Word(p, 26), h.caps2 = Word(p, 27);
    return h;
}

// One row serves both directions: FormatOf searches by masks to find the format, EncodeDds by
// format to find the masks.
struct MaskFormat {
    uint32_t format, flags, bits, r, g, b, a;
};

// Uncompressed layouts by their masks; flags are the pixel-format kind bits.
constexpr std::array kMaskFormats = {
    MaskFormat{FMT_A8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    MaskFormat{FMT_X8R8G8B8, DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    MaskFormat{FMT_A8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    MaskFormat{FMT_X8B8G8R8, DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    MaskFormat{FMT_G16R16, DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    MaskFormat{FMT_A2B10G10R10, DDPF_RGB, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    MaskFormat{FMT_A2R10G10B10, DDPF_RGB, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    MaskFormat{FMT_R8G8B8, DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    MaskFormat{FMT_R5G6B5, DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0},
    MaskFormat{FMT_A1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    MaskFormat{FMT_X1R5G5B5, DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0},
    MaskFormat{FMT_A4R4G4B4, DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0xF000},
    MaskFormat{FMT_L8, DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0},
    MaskFormat{FMT_L16, DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0},
    MaskFormat{FMT_A8L8, DDPF_LUMINANCE, 16, 0xFF, 0, 0, 0xFF00},
    MaskFormat{FMT_A8, DDPF_ALPHA, 8, 0, 0, 0, 0xFF},
};

// Four-character codes that carry a format number rather than letters.
constexpr std::array kNumberedFourCC = {
    uint32_t(FMT_A16B16G16R16), uint32_t(FMT_R16F), uint32_t(FMT_G16R16F), uint32_t(FMT_A16B16G16R16F),
    uint32_t(FMT_R32F), uint32_t(FMT_G32R32F), uint32_t(FMT_A32B32G32R32F)};

uint32_t FormatOf(const Header& h)
{
    if (h.pfFlags & DDPF_FOURCC) {
        // These constants are the four-character codes themselves, so the code is returned as the
        // format.
        if (h.fourCC == FMT_DXT1 || h.fourCC == FMT_DXT3 || h.fourCC == FMT_DXT5)
            return h.fourCC;
        for (uint32_t f : kNumberedFourCC)
            if (h.fourCC == f)
                return f;
        return FMT_UNKNOWN;
    }
    const uint32_t kind = h.pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA);
    // The alpha mask counts only when a flag announces alpha. A 32-bit file with mask 0xFF000000
    // but no alpha flag therefore reads as FMT_X8R8G8B8, not FMT_A8R8G8B8.
    const uint32_t aMask = (h.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? h.aMask : 0;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.flags != kind || m.bits != h.bitCount)
            continue;
        // Alpha-only files are matched by the alpha mask alone; whatever their colour masks hold
        // is ignored.
        if (kind == DDPF_ALPHA ? aMask == m.a : (h.rMask == m.r && h.gMask == m.g && h.bMask == m.b && aMask == m.a))
            return m.format;
    }
    return FMT_UNKNOWN;
}


// Total bytes of every face and level, or 0 when it would not fit in max.
uint64_t PayloadBytes(const ImageInfo& info, uint32_t faces)
{
    // The result is dereferenced unchecked, so the format must be a known one: ParseInfo and
    // EncodeDds both reject others before calling.
    const FormatInfo* f = FindFormat(info.format);
    uint64_t total = 0;
    for (uint32_t l = 0; l < info.mipLevels; ++l)
        total += LevelBytes(*f, LevelDim(info.width, l), LevelDim(info.height, l), LevelDim(info.depth, l));
    return total * faces;
}

// pData holds the file's first bytes (the header or more), fileBytes is the
// whole file's size: the payload is only measured, never read.
bool ParseInfo(const uint8_t* pData, size_t size, uint64_t fileBytes, ImageInfo& info, uint32_t& faces,
               std::string* pError)
{
    // Requiring fileBytes to be at least size, and size at least 128, also keeps the subtraction
    // in the truncation check from wrapping.
    if (!pData || size < 4 + kHeaderSize || fileBytes < size)
        return FailWith(pError, "file shorter than a DDS header");
    if (Word(pData, 0) != kMagic)
        return FailWith(pError, "not a DDS file");
    const Header h = ParseHeader(pData + 4);
    if (h.size != kHeaderSize || h.pfSize != 32)
        return FailWith(pError, "bad DDS header size");
    // FormatOf would refuse this code too; testing it here gives the more precise message.
    if (h.fourCC == MakeFourCC('D', 'X', '1', '0') && (h.pfFlags & DDPF_FOURCC))
        return FailWith(pError, "DDS files with the extended header are not supported");
    info = ImageInfo{};
    info.fileFormat = IFF_DDS;
    info.width = h.width;
    info.height = h.height;
    info.format = FormatOf(h);
    if (info.format == FMT_UNKNOWN)
        return FailWith(pError, "unsupported DDS pixel format");
    if (h.width == 0 || h.height == 0 || h.width > kMaxTextureSize || h.height > kMaxTextureSize)
        return FailWith(pError, "DDS size out of range");
    faces = 1;
    // The cube flag wins when both are set. A volume needs its caps bit and the depth flag
    // together; with only one of them the file is taken as a plain texture.
    if (h.caps2 & DDSCAPS2_CUBEMAP) {
        if ((h.caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
            return FailWith(pError, "cube maps must hold all six faces");
        if (h.width != h.height)
            return FailWith(pError, "cube map faces must be square");
        info.type = RT_CUBE;
        faces = 6;
    } else if ((h.caps2 & DDSCAPS2_VOLUME) && (h.flags & DDSD_DEPTH)) {
        if (h.depth == 0 || h.depth > kMaxVolumeDepth)
            return FailWith(pError, "DDS volume depth out of range");
        info.type = RT_VOLUME;
        info.depth = h.depth;
    }
    if (FindFormat(info.format)->compressed && info.type == RT_VOLUME)
        return FailWith(pError, "compressed volume textures are not supported");
    // A missing flag or a count of 0 both mean just the top level.
    info.mipLevels = (h.flags & DDSD_MIPMAPCOUNT) && h.mipCount > 0 ? h.mipCount : 1;
    // Must come before PayloadBytes, which loops once per level: the count comes straight from the
    // file and could be billions.
    if (info.mipLevels > FullChainLength(info.width, info.height, info.depth))
        return FailWith(pError, "more mip levels than the size allows");
    // Only a shortage fails; extra bytes after the last level are accepted.
    if (PayloadBytes(info, faces) > fileBytes - 4 - kHeaderSize)
        return FailWith(pError, "DDS file is truncated");
    return true;
}

void PutWord(std::vector<uint8_t>& out, size_t index, uint32_t v)
{
    // Counterpart of Word for the header, using the same indexes as ParseHeader; the 4 skips the
    // magic. The vector must already hold all 128 bytes, as nothing here grows it.
    std::memcpy(out.data() + 4 + index * 4, &v, 4);
}

} // namespace

bool ReadDdsInfo(const uint8_t* pData, size_t size, ImageInfo& info, std::string* pError)
{
    // The whole file is in memory, so its size serves both as bytes available and as file length.
    uint32_t faces = 1;
    return ParseInfo(pData, size, size, info, faces, pError);
}

bool ReadDdsInfoFromStart(const uint8_t* pStart, size_t startBytes, uint64_t fileBytes, ImageInfo& info,
                          std::string* pError)
{
    uint32_t faces = 1;
    return ParseInfo(pStart, startBytes, fileBytes, info, faces, pError);
}

bool ReadDds(const uint8_t* pData, size_t size, Image& image, std::string* pError)
{
    // Cleared first, so a failed read leaves an empty image rather than the caller's old one.
    image = Image{};
    ImageInfo info;
    uint32_t faces = 1;
    if (!ParseInfo(pData, size, size, info, faces, pError))
        return false;
    image.info = info;
    image.faces = faces;
    const size_t bytes = size_t(PayloadBytes(info, faces));
    // ParseInfo has shown that this many bytes follow the header. Trailing bytes are left out, so
    // the data ends with the last level.
    image.data.assign(pData + 4 + kHeaderSize, pData + 4 + kHeaderSize + bytes);
    return true;
}

std::vector<uint8_t> EncodeDds(const Image& image)
{
    const ImageInfo& info = image.info;
    const FormatInfo* f = FindFormat(info.format);
    // An empty result is the failure signal, which WriteDds tests for. Depth formats are refused
    // along with unknown ones.
    if (!f || f->depth || info.width == 0 || info.height == 0 || info.mipLevels == 0)
        return {};
    const uint32_t faces = info.type == RT_CUBE ? 6 : 1;
    const uint64_t payload = PayloadBytes(info, faces);
    if (image.data.size() < payload)
        return {};
    std::vector<uint8_t> out(4 + kHeaderSize, 0);
    std::memcpy(out.data(), &kMagic, 4);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    flags |= f->compressed ? DDSD_LINEARSIZE : DDSD_PITCH;
    if (info.mipLevels > 1)
        flags |= DDSD_MIPMAPCOUNT;
    if (info.type == RT_VOLUME)
        flags |= DDSD_DEPTH;
    PutWord(out, 0, kHeaderSize);
    PutWord(out, 1, flags);
    PutWord(out, 2, info.height);
    PutWord(out, 3, info.width);
    // The field has two meanings, told apart by the flag chosen above: the top level's total bytes
    // for compressed formats, the bytes of one row for the others.
    PutWord(out, 4, uint32_t(f->compressed ? LevelBytes(*f, info.width, info.height, 1) : RowPitch(*f, info.width)));
    PutWord(out, 5, info.type == RT_VOLUME ? info.depth : 0);
    PutWord(out, 6, info.mipLevels);
    PutWord(out, 18, 32);
    bool written = false;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.format != info.format)
            continue;
        // The alpha flag accompanies colour or luminance layouts that have an alpha mask. FMT_A8
        // goes without it, as its kind bit already says alpha and FormatOf accepts either.
        const uint32_t alpha = m.a && m.flags != DDPF_ALPHA ? DDPF_ALPHAPIXELS : 0;
        PutWord(out, 19, m.flags | alpha);
        PutWord(out, 21, m.bits);
        PutWord(out, 22, m.r), PutWord(out, 23, m.g), PutWord(out, 24, m.b), PutWord(out, 25, m.a);
        written = true;
    }
    // Formats without a mask row, such as FMT_DXT1 or FMT_R16F, are stored by their number in the
    // four-character field, where FormatOf looks for them.
    if (!written) {
        PutWord(out, 19, DDPF_FOURCC);
        PutWord(out, 20, info.format);
    }
    uint32_t caps = DDSCAPS_TEXTURE;
    if (info.mipLevels > 1)
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    if (info.type == RT_CUBE || info.type == RT_VOLUME)
        caps |= DDSCAPS_COMPLEX;
    PutWord(out, 26, caps);
    PutWord(out, 27, info.type == RT_CUBE ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES
                     : info.type == RT_VOLUME ? DDSCAPS2_VOLUME : 0);
    // Takes just the measured payload, even when the image holds more data than its levels need.
    out.insert(out.end(), image.data.begin(), image.data.begin() + size_t(payload));
    return out;
}

bool ReadDdsFile(std::istream& file, const uint8_t* pStart, size_t startBytes, uint64_t fileBytes, Image& image,
                 std::string* pError)
{
    image = Image{};
    ImageInfo info;
    uint32_t faces = 1;
    if (!ParseInfo(pStart, startBytes, fileBytes, info, faces, pError))
        return false;
    const auto bytes = std::streamsize(PayloadBytes(info, faces));
    // The allocation is bounded by the file's real length, because ParseInfo compared the payload
    // with fileBytes.
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    // Reading the start of a short file may have left the stream in a failed state, in which seekg
    // would do nothing.
    file.clear();
    file.seekg(std::streamoff(4 + kHeaderSize));
    // The file can still yield less than fileBytes promised, so the count is checked again. The
    // image is filled only after this, and stays empty on failure.
    if (bytes > 0 && file.read(reinterpret_cast<char*>(data.data()), bytes).gcount() != bytes)
        return FailWith(pError, "DDS file is truncated");
    image.info = info;
    image.faces = faces;
    image.data = std::move(data);
    return true;
}

bool WriteDds(const std::string& path, const Image& image)
{
    const std::vector<uint8_t> bytes = EncodeDds(image);
    // When encoding is refused, the path is not touched.
    return !bytes.empty() && os::WriteFileWhole(path, bytes.data(), bytes.size());
}

} // namespace gpu
