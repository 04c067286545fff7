/*
 * Checks a bitmap font's loading, layout, measuring, quad writing and line wrapping without
 * drawing anything. Images are painted cell by cell, so the expected metrics follow from the
 * painted rows and columns. GridFont loads one such image, and UnitLayout scales it until a
 * painted letter advances by 1, which lets widths be counted by hand. Tests that need named images
 * or a certain back buffer create a FakeFontHost first; it registers itself for its lifetime, and
 * without it the font assumes 640 x 480.
 */
#include "FontTestSupport.h"

#include "render/PixelSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace fonttest;

namespace {

// One texel in texture coordinates, valid only for the default 256 x 256 image.
constexpr float kTexel = 1.0f / 256.0f;

// Letters a..z eight texels wide (1/32 of the image), rows 4..11 of their
// cells; 'g' hangs down to row 14; 'A' rises to row 1; digits of varying widths.
FontImage GridImage()
{
    FontImage image = BlankImage();
    // Columns 0..6 are seven texels, and the loader adds half a texel on each side: -0.5 to 7.5
    // makes the eight.
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        PaintCell(image, c, 0, 6, 4, 11);
    PaintCell(image, 'g', 0, 6, 4, 14);
    PaintCell(image, 'A', 0, 6, 1, 11);
    // The '1' has three columns and so measures four texels, half of any other digit, which is
    // what lets the fixed-digit tests see a difference.
    for (uint32_t c = '0'; c <= '9'; ++c)
        PaintCell(image, c, 0, c == '1' ? 2 : 6, 4, 11);
    return image;
}

RefPtr<API3DFont> GridFont()
{
    RefPtr<API3DFont> font(new API3DFont());
    // EXPECT is used because ASSERT can only return from a void function.
    EXPECT_EQ(font->LoadFromImage(GridImage(), "grid"), API3DFont::kOk);
    return font;
}

// Every letter advances exactly 1, a space 1, no kerning: widths count characters.
API3DTextLayout UnitLayout()
{
    API3DTextLayout layout;
    // An eight texel glyph is 1/32 of the image wide, and 1/32 x 32 = 1.
    layout.fScaleX = 32.0f;
    layout.fScaleY = 32.0f;
    layout.fSpaceWidth = 1.0f;
    // Line height and line spacing together move the pen down 2.5 for each newline.
    layout.fLineHeight = 2.0f;
    layout.fLineSpacing = 0.5f;
    layout.fAscent = 0.25f;
    layout.fLetterSpacing = 0.0f;
    // A negative digit width turns fixed digits off, so each digit advances by its own glyph.
    layout.fDigitWidth = -1.0f;
    return layout;
}

} // namespace

// The tested codes up to 0xB0 keep their number as slot. The last two fit code - 0xC0 + 0x410:
// 0xFF gives 0x3F + 0x410 = 0x44F.
TEST(FontSlots, CodesMapToTheirGlyphSlots)
{
    const struct {
        uint8_t code;
        uint32_t slot;
    } cases[] = {{0x00, 0x00}, {'A', 'A'}, {0xA8, 0xA8}, {0xB0, 0xB0}, {0xB1, 0x401}, {0xC0, 0x410}, {0xFF, 0x44F}};
    for (const auto& c : cases)
        EXPECT_EQ(FontGlyphSlot(c.code), c.slot) << int(c.code);
}

TEST(FontLoad, ColumnAndRowScanKeepsHalfTexelMargins)
{
    const struct {
        uint8_t code;
        uint32_t x0, x1, y0, y1;  // inside the cell
        // The summands 48, 112, 160 and 240 are cell origins. 'z' is 0x7A, so it sits in row 7 (7
        // x 16 = 112) and column 10 (160).
        float u0, u1, v0, v1;     // in texels of the whole image
    } cases[] = {
        {0x00, 3, 10, 0, 15, 2.5f, 11.5f, -0.5f, 16.5f},
        {'0', 3, 10, 2, 9, 2.5f, 11.5f, 48 + 1.5f, 48 + 10.5f},
        {'z', 0, 15, 5, 5, 160 - 0.5f, 160 + 16.5f, 112 + 4.5f, 112 + 6.5f},
        {0xFF, 7, 7, 15, 15, 240 + 6.5f, 240 + 8.5f, 240 + 14.5f, 240 + 16.5f},
    };
    for (const auto& c : cases) {
        // A fresh image for each case leaves one painted cell, so no other glyph can influence the
        // scan.
        FontImage image = BlankImage();
        PaintCell(image, c.code, c.x0, c.x1, c.y0, c.y1);
        API3DFont font;
        ASSERT_EQ(font.LoadFromImage(image, "scan"), API3DFont::kOk);
        const API3DFontGlyph& g = font.GetGlyph(c.code);
        EXPECT_FLOAT_EQ(g.u0, c.u0 * kTexel) << int(c.code);
        EXPECT_FLOAT_EQ(g.u1, c.u1 * kTexel) << int(c.code);
        EXPECT_FLOAT_EQ(g.v0, c.v0 * kTexel) << int(c.code);
        EXPECT_FLOAT_EQ(g.v1, c.v1 * kTexel) << int(c.code);
        // The top is measured from the cell's own upper edge, not from the image: for 'z' it is
        // 116.5 - 112 = 4.5 texels.
        EXPECT_FLOAT_EQ(g.top, g.v0 - float(c.code / 16) / 16.0f) << int(c.code);
    }
}

// GetGlyph takes a character code and maps it to a slot, while GetSlot takes the slot itself. Both
// have to reach the same glyph for 0xC0, whose pixels still come from the cell of the code: row 12
// starts at texel 192.
TEST(FontLoad, CodeC0IsDrawnFromRow12Column0InSlot410)
{
    FontImage image = BlankImage();
    PaintCell(image, 0xC0, 2, 9, 3, 12);
    API3DFont font;
    ASSERT_EQ(font.LoadFromImage(image, "cyrillic"), API3DFont::kOk);
    EXPECT_FLOAT_EQ(font.GetSlot(0x410).u0, 1.5f * kTexel);
    EXPECT_FLOAT_EQ(font.GetSlot(0x410).v0, (192 + 2.5f) * kTexel);
    EXPECT_FLOAT_EQ(font.GetGlyph(0xC0).u1, font.GetSlot(0x410).u1);
    // The raw slot of the code stays empty.
    EXPECT_EQ(font.GetSlot(0xC0).u1, 0.0f);
}

// Ascent and line height are taken over the whole font rather than per glyph, so one tall or deep
// letter changes the metrics for all text.
TEST(FontLoad, MetricsComeFromTheExtremeGlyphs)
{
    RefPtr<API3DFont> font = GridFont();
    // 'A' starts at row 1 (top 0.5 texel), 'g' ends at row 14 (gap 0.5 texel).
    EXPECT_FLOAT_EQ(font->GetAscent(), 0.5f * kTexel);
    // A cell is 16 texels high; taking off the gap above 'A' and the one below 'g' leaves 15.
    EXPECT_FLOAT_EQ(font->GetLineHeight(), 1.0f / 16.0f - 0.5f * kTexel - 0.5f * kTexel);
    // Nothing is painted for a space, so its width is derived: half the line height, here 7.5
    // texels.
    EXPECT_FLOAT_EQ(font->GetSpaceWidth(), font->GetLineHeight() * 0.5f);
    // The wide digits set the common width; the '1' alone would give 4 texels.
    EXPECT_FLOAT_EQ(font->GetDigitWidth(), 8.0f * kTexel);
    EXPECT_EQ(font->GetTextureWidth(), 256u);
    // No device registered: scales for a 640 x 480 back buffer.
    EXPECT_FLOAT_EQ(font->GetScaleX(), 2.0f * 256 / 640);
    EXPECT_FLOAT_EQ(font->GetScaleY(), 2.0f * 256 / 480);
    // A character whose cell is empty keeps a zero glyph.
    EXPECT_EQ(font->GetGlyph('#').u1, 0.0f);
}

TEST(FontLoad, UnusableImagesFailInsteadOfGivingNonsenseMetrics)
{
    API3DFont font;
    // A side of 8 divided into 16 cells leaves cells of zero texels.
    EXPECT_EQ(font.LoadFromImage(BlankImage(8), "tiny"), API3DFont::kFailed);
    EXPECT_EQ(font.LoadFromImage(BlankImage(), "empty"), API3DFont::kFailed);
    FontImage truncated = GridImage();
    // 256 x 256 pixels of four bytes need 262144 bytes, so a buffer of 100 must be refused before
    // the scan reads it.
    truncated.bgra.resize(100);
    EXPECT_EQ(font.LoadFromImage(truncated, "truncated"), API3DFont::kFailed);
}

TEST(FontLoad, LoadsThroughTheDeviceAndFailsOnAMissingImage)
{
    // The host has to exist before Load, which gets both the pixels and the back buffer size from
    // it.
    FakeFontHost host(1280, 1024);
    host.images["fonts/grid.dds"] = GridImage();
    RefPtr<API3DFont> font(new API3DFont());
    EXPECT_EQ(font->Load("fonts/grid.dds"), API3DFont::kOk);
    // The next line dereferences the texture, so a null one must end the test here.
    ASSERT_TRUE(font->GetTexture());
    EXPECT_STREQ(font->GetTexture()->m_sName.c_str(), "fonts/grid.dds");
    EXPECT_FLOAT_EQ(font->GetScaleX(), 2.0f * 256 / 1280);
    RefPtr<API3DFont> missing(new API3DFont());
    EXPECT_EQ(missing->Load("fonts/missing.dds"), API3DFont::kFailed);
    EXPECT_FALSE(missing->GetTexture());
}

TEST(PixelSnap, SnapsToWholePixelsRoundingHalvesDown)
{
    const float p = 2.0f / 640.0f;
    const struct {
        float length;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {p * 3, p * 3}, {p * 3.4f, p * 3}, {p * 3.6f, p * 4}, {-p * 2.6f, -p * 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(SnapToPixel(c.length, 640), c.expected, 1e-6f) << c.length;
    // A back buffer of no size is taken as one pixel wide.
    EXPECT_NEAR(SnapToPixel(2.6f, 0), 2.0f, 1e-6f);
}

// The same font and style are laid out twice, first in virtual units and then in pixel units. The
// host comes first so that snapping uses 800 x 600.
TEST(FontLayout, VirtualAndPixelUnitsSnapToPixels)
{
    FakeFontHost host(800, 600);
    RefPtr<API3DFont> font = GridFont();
    API3DFontStyle style;
    style.fScaleX = 1.0f;
    style.fScaleY = 1.0f;
    style.fKerning = 2.7f * kTexel;
    style.fLineSpacing = 1.2f * kTexel;
    style.fSpaceFactor = 2.0f;

    const API3DTextLayout v = font->ComputeLayout(style);
    // 256 x 0.0015625 is 0.4, a scale in which the 800 pixel back buffer has no part; that size
    // only enters through the snapping.
    EXPECT_FLOAT_EQ(font->GetScaleX(), 256 * 0.0015625f);
    EXPECT_FLOAT_EQ(font->GetScaleY(), 256 * 0.0020833334f);
    EXPECT_NEAR(v.fScaleX, SnapToPixel(0.4f, 800), 1e-6f);
    EXPECT_NEAR(v.fScaleY, SnapToPixel(256 * 0.0020833334f, 600), 1e-6f);
    // The snapped scale must be a whole number of pixels: 0.4 / 0.0025 = 160. The tolerance
    // absorbs the float division.
    const float pixels = v.fScaleX / (2.0f / 800);
    EXPECT_NEAR(pixels, std::round(pixels), 1e-3f);
    // Kerning and line spacing drop their fraction of a texel before scaling: 2.7 texels count as
    // 2 and 1.2 as 1.
    EXPECT_NEAR(v.fLetterSpacing, 2.0f * kTexel * v.fScaleX, 1e-6f);
    EXPECT_NEAR(v.fLineSpacing, 1.0f * kTexel * v.fScaleY, 1e-6f);
    EXPECT_FLOAT_EQ(v.fSpaceWidth, 2.0f * font->GetSpaceWidth() * v.fScaleX);
    EXPECT_FLOAT_EQ(v.fLineHeight, font->GetLineHeight() * v.fScaleY);
    EXPECT_FLOAT_EQ(v.fAscent, font->GetAscent() * v.fScaleY);
    EXPECT_EQ(v.fDigitWidth, -1.0f);

    style.nPixelUnits = 1;
    style.nFixedDigits = 1;
    style.fScaleX = 1.5f;
    const API3DTextLayout px = font->ComputeLayout(style);
    // One texel per pixel at scale 1: 1.5 x 256 texels is 384 pixels of 800.
    EXPECT_NEAR(px.fScaleX, 384.0f * 2.0f / 800, 1e-5f);
    EXPECT_NEAR(px.fScaleY, 256.0f * 2.0f / 600, 1e-5f);
    // Eight texels at scale 1.5 are 12 pixels, or 0.03 in clip units.
    EXPECT_FLOAT_EQ(px.fDigitWidth, font->GetDigitWidth() * px.fScaleX);
}

// Spacing is added after every character, the last one and empty glyphs included, but not for a
// newline. The width is that of the widest line: in the fifth case the second line has five
// characters of 1.25, trailing spaces counted, which makes 6.25. The height starts at one line
// even for empty text and grows by 2.5 per newline, so two newlines give 7.
TEST(FontMeasure, WidthsAndHeights)
{
    RefPtr<API3DFont> font = GridFont();
    API3DTextLayout layout = UnitLayout();
    layout.fLetterSpacing = 0.25f;
    const struct {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"", 0.0f, 2.0f},
        {" ", 1.25f, 2.0f},
        {"ab", 2.5f, 2.0f},
        {"ab\n", 2.5f, 4.5f},
        {"a\nabc  ", 6.25f, 4.5f},
        {"a\n\n", 1.25f, 7.0f},
        {"1", 0.25f + 0.5f, 2.0f},
        {"#", 0.25f, 2.0f},
    };
    for (const auto& c : cases) {
        const float2 size = font->MeasureText(c.text, layout);
        EXPECT_FLOAT_EQ(size.x, c.width) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(size.y, c.height) << '"' << c.text << '"';
    }
}

TEST(FontMeasure, FixedDigitsAdvanceAlike)
{
    RefPtr<API3DFont> font = GridFont();
    API3DTextLayout layout = UnitLayout();
    EXPECT_FLOAT_EQ(font->MeasureText("1", layout).x, 0.5f);
    EXPECT_FLOAT_EQ(font->MeasureText("8", layout).x, 1.0f);
    // 8 / 256 x 32 = 1, the advance of a wide digit. "1181" then measures 4, where the glyphs' own
    // widths would give 2.5.
    layout.fDigitWidth = font->GetDigitWidth() * layout.fScaleX;
    EXPECT_FLOAT_EQ(font->MeasureText("1", layout).x, font->MeasureText("8", layout).x);
    EXPECT_FLOAT_EQ(font->MeasureText("1181", layout).x, 4.0f);
}

// The space moves the pen without writing a quad, so three characters give two. The pen and the
// first vertex number are inputs, which allows several texts to share one buffer.
TEST(FontQuads, LetterSpaceLetterWritesTwoQuads)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    API3DFontVertex vertices[12] = {};
    uint16_t indices[18] = {};
    const float4 colour(0.1f, 0.2f, 0.3f, 0.4f);
    const uint32_t n = font->BuildTextQuads("a g", layout, {10.0f, 20.0f}, 100, 0.5f, 0xFF00FF00u, colour, vertices,
                                            indices);
    ASSERT_EQ(n, 2u);
    // Each quad is split into triangles 0, 3, 1 and 2, 1, 3 over its own four vertices, shifted by
    // the first vertex of 100 and by 4 more for the second letter.
    const uint16_t expected[12] = {100, 103, 101, 102, 101, 103, 104, 107, 105, 106, 105, 107};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;

    const API3DFontGlyph& a = font->GetGlyph('a');
    // Y grows upwards, so the glyph's top offset is subtracted. For 'a' it is 3.5 texels: 20 +
    // 0.25 - 0.4375 = 19.8125.
    const float top = 20.0f + layout.fAscent - a.top * 32.0f;
    const float bottom = top - (a.v1 - a.v0) * 32.0f;
    const struct {
        float x, y, u, v;
    } corners[4] = {{10, top, a.u0, a.v0}, {10, bottom, a.u0, a.v1}, {11, bottom, a.u1, a.v1}, {11, top, a.u1, a.v0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(vertices[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(vertices[i].u, corners[i].u) << i;
        EXPECT_FLOAT_EQ(vertices[i].v, corners[i].v) << i;
        EXPECT_EQ(vertices[i].z, 0.5f);
        EXPECT_EQ(vertices[i].dwColor, 0xFF00FF00u);
        EXPECT_EQ(vertices[i].a, 0.4f);
    }
    // The second letter starts after the letter and the space.
    EXPECT_FLOAT_EQ(vertices[4].x, 12.0f);
    // A null vertex array gives no quads, even with an index array to fill.
    EXPECT_EQ(font->BuildTextQuads("ab", layout, {}, 0, 0, 0, colour, nullptr, indices), 0u);
}

TEST(FontQuads, NewlineReturnsThePenAndEmptyGlyphsStillWriteQuads)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    API3DFontVertex vertices[12] = {};
    uint16_t indices[18] = {};
    // The newline writes no quad but the missing glyph '#' does, so buffers sized by the returned
    // count must include such characters.
    ASSERT_EQ(font->BuildTextQuads("a\n#b", layout, {5.0f, 0.0f}, 0, 0, 0, {}, vertices, indices), 3u);
    const float lineDrop = layout.fLineSpacing + layout.fLineHeight;
    EXPECT_FLOAT_EQ(vertices[4].x, 5.0f);
    EXPECT_FLOAT_EQ(vertices[4].x, vertices[6].x);  // '#' has no glyph: zero-sized
    EXPECT_FLOAT_EQ(vertices[8].x, 5.0f);           // and advances by letter spacing only
    // 'a' and 'b' are painted on the same rows, so their tops differ by the line step alone.
    EXPECT_FLOAT_EQ(vertices[8].y - vertices[0].y, -lineDrop);
}

TEST(FontQuads, StopsWhereSixteenBitIndicesEnd)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    API3DFontVertex vertices[12] = {};
    uint16_t indices[18] = {};
    // From vertex 65528 two quads fit (65528..65535); the third would wrap.
    EXPECT_EQ(font->BuildTextQuads("abc", layout, {}, 65528, 0, 0, {}, vertices, indices), 2u);
    // The second quad starts at 65528 + 4, and its last corner, 65535, is the largest value an
    // index can hold.
    EXPECT_EQ(indices[6], 65532);
    EXPECT_EQ(indices[7], 65535);
}

// Takes as many words as fit and spreads the remaining width over the runs of spaces between them.
// The spaces at a break are neither returned nor counted as consumed, and the same holds for a
// newline. With "aa bb cc" in 6 the kept text is 5 wide, so the inner space gets 1 extra. A text
// that fits whole is stretched as well: "ab cd" in 10 gives its space 5.
TEST(FontWrap, FitsJustifiesAndCountsConsumedCharacters)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    const struct {
        const char* text;
        float maxWidth;
        uint32_t consumed;
        std::vector<std::pair<std::string, float>> pieces;
    } cases[] = {
        {"aa bb cc", 5, 5, {{"aa", 0}, {" ", 0}, {"bb", 0}}},
        // Breaks before "cc": the last space goes and the other takes the slack.
        {"aa bb cc", 6, 5, {{"aa", 0}, {" ", 1}, {"bb", 0}}},
        // Runs share the slack in proportion to their lengths.
        {"a  b c dddd", 8, 6, {{"a", 0}, {"  ", 4.0f / 3}, {"b", 0}, {" ", 2.0f / 3}, {"c", 0}}},
        // A word wider than the line is still taken alone.
        {"abcdefgh ij", 3, 8, {{"abcdefgh", 0}}},
        {"ab\ncd", 10, 2, {{"ab", 0}}},
        {"ab cd", 10, 5, {{"ab", 0}, {" ", 5}, {"cd", 0}}},
        {"   ab", 2, 1, {{" ", 1}}},
        {"", 4, 0, {}},
    };
    for (const auto& c : cases) {
        ARRAY<API3DTextPiece> pieces;
        // Nine stale pieces and a count of 77 go in, so the call has to reset both outputs, also
        // for empty text.
        pieces.SetSize(9);
        uint32_t count = 77;
        EXPECT_EQ(font->WrapLine(c.text, layout, c.maxWidth, &count, &pieces), c.consumed) << c.text;
        EXPECT_EQ(count, c.consumed) << c.text;
        // The loop indexes both lists with one counter, so their sizes must agree first.
        ASSERT_EQ(pieces.GetSize(), c.pieces.size()) << c.text;
        for (uint32_t i = 0; i < pieces.GetSize(); ++i) {
            EXPECT_STREQ(pieces[i].sText.c_str(), c.pieces[i].first.c_str()) << c.text << " #" << i;
            EXPECT_NEAR(pieces[i].fExtraWidth, c.pieces[i].second, 1e-5f) << c.text << " #" << i;
        }
    }
}

TEST(FontWrap, ResumingAfterTheConsumedCharactersWrapsAParagraph)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    const std::string text = "the quick brown fox jumps over the lazy dog";
    std::vector<std::string> lines;
    ARRAY<API3DTextPiece> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        // The count pointer may be null; the return value carries the same number.
        const uint32_t n = font->WrapLine(std::string_view(text).substr(pos), layout, 10, nullptr, &pieces);
        std::string line;
        for (const API3DTextPiece& p : pieces)
            line += p.sText.c_str();
        lines.push_back(line);
        pos += n;
        // The break leaves its spaces unconsumed, so the caller skips them; otherwise the next
        // line would begin with a space.
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    }
    // "jumps over" is exactly 10 wide, so a line that just fills the width is kept whole.
    const std::vector<std::string> expected = {"the quick", "brown fox", "jumps over", "the lazy", "dog"};
    EXPECT_EQ(lines, expected);
    // Warm: the same call leaves the array's storage where it was.
    font->WrapLine("aa bb cc", layout, 6, nullptr, &pieces);
    const API3DTextPiece* pData = pieces.GetData();
    font->WrapLine("aa bb cc", layout, 6, nullptr, &pieces);
    // An unchanged address shows that a repeated call reuses the array's storage instead of
    // allocating.
    EXPECT_EQ(pieces.GetData(), pData);
}

// The loading screen draws its text while the loading thread lays out
// labels with the same font: two threads wrapping at once each get their
// own lines.
TEST(FontWrap, TwoThreadsWrappingWithOneFontGetTheirOwnLines)
{
    RefPtr<API3DFont> font = GridFont();
    const API3DTextLayout layout = UnitLayout();
    // Each call has its own piece array and first line, so the font and the constant layout are
    // all that the threads share. A mismatch is returned as a bool and checked on the main thread.
    const auto wrapMany = [&](const std::string& text, float fWidth, std::string& firstLine) {
        ARRAY<API3DTextPiece> pieces;
        // The repetitions give the two threads many chances to overlap.
        for (int i = 0; i < 20000; ++i) {
            font->WrapLine(text, layout, fWidth, nullptr, &pieces);
            std::string line;
            for (const API3DTextPiece& p : pieces)
                line += p.sText.c_str();
            if (i == 0)
                firstLine = line;
            else if (line != firstLine)
                return false;
        }
        return true;
    };
    std::string sShort, sLong;
    bool bShort = false, bLong = false;
    std::thread other([&] { bShort = wrapMany("ab cd", 3, sShort); });
    bLong = wrapMany("a b c d e f g h i j k l m n o p", 40, sLong);
    // The results of the other thread may be read only after the join.
    other.join();
    EXPECT_TRUE(bShort);
    EXPECT_TRUE(bLong);
    EXPECT_EQ(sShort, "ab");
    // Sixteen letters and 15 spaces are 31 wide and fit in 40. The texts differ in length, so any
    // mixing of the two would show.
    EXPECT_EQ(sLong, "a b c d e f g h i j k l m n o p");
}
