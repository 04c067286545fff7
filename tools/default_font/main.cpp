// Draws default_font.dds: a 512 x 512 A8R8G8B8 sheet of 16 x 16 cells, cell c
// holding the character of 8-bit (Windows-1251) code c in white with its
// coverage as alpha, every glyph on one baseline so the font loader can read
// each glyph's height from where its pixels start.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/os/TextCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kSheet = 512;
constexpr int kCell = kSheet / 16;
constexpr int kPixelSize = 21;
// Pixels kept clear at every cell edge, so filtering never reaches a neighbour.
constexpr int kBorder = 2;

// The Unicode code point of an 8-bit code, or 0 when the code page leaves it unassigned.
uint32_t CodePointOf(uint8_t code)
{
    if (code < 0x80)
        return code;
    const std::string utf8 = os::TextCodec::Cp1251ToUtf8(std::string(1, char(code)));
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    if (utf8.size() == 2)
        return uint32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    if (utf8.size() == 3) {
        const uint32_t codePoint = uint32_t(p[0] & 0x0F) << 12 | uint32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return codePoint == 0xFFFD ? 0 : codePoint;
    }
    return 0;  // an unassigned code comes back as "?" or the replacement character
}

void BlitGlyph(const FT_Bitmap& bitmap, int x0, int y0, int cellX, int cellY, gpu::Image& image)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = x0 + int(col), y = y0 + int(row);
            if (x < cellX + kBorder || x >= cellX + kCell - kBorder || y < cellY + kBorder ||
                y >= cellY + kCell - kBorder)
                continue;
            const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col];
            uint8_t* pTexel = image.data.data() + (size_t(y) * kSheet + x) * 4;
            pTexel[0] = pTexel[1] = pTexel[2] = 0xFF;
            pTexel[3] = std::max(pTexel[3], coverage);
        }
    }
}

bool DrawSheet(FT_Face face, gpu::Image& image)
{
    if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0)
        return false;
    const int baseline = kBorder + int(face->size->metrics.ascender >> 6);
    for (int code = 0x21; code < 256; ++code) {
        const uint32_t codePoint = CodePointOf(uint8_t(code));
        if (codePoint == 0 || codePoint == 0xA0 || FT_Get_Char_Index(face, codePoint) == 0)
            continue;
        if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const int cellX = (code % 16) * kCell, cellY = (code / 16) * kCell;
        // Glyphs start at the border; a negative bearing is not needed in a cell of its own.
        const int x0 = cellX + kBorder + std::max(0, slot->bitmap_left);
        BlitGlyph(slot->bitmap, x0, cellY + baseline - slot->bitmap_top, cellX, cellY, image);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: default_font <font file> <output dds>\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "default_font: cannot open the font %s\n", argv[1]);
        if (library)
            FT_Done_FreeType(library);
        return 1;
    }
    gpu::Image image;
    image.info.width = kSheet;
    image.info.height = kSheet;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    bool ok = image.Allocate();
    if (ok)
        std::fill(image.data.begin(), image.data.end(), uint8_t(0));
    ok = ok && DrawSheet(face, image);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok || !gpu::WriteDds(argv[2], image)) {
        std::fprintf(stderr, "default_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
