// The GUI renderer's pictures read back from the 64 x 64 back buffer:
// tints, turns, tiles, clipping to the pixel, and texts wherever they are
// drawn.
#include "GuiDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using guitest::GuiDeviceFixture;

// Each test draws a frame, reads the back buffer into an image and looks at single pixels or small
// areas. Positions are given in hundredths of the screen, so on 64 pixels one unit is 0.64 pixel
// and 25 lands on pixel 16. Sample points keep away from edges and colour seams wherever filtering
// could blend them, except in the clipping test, which looks at the very border pixels. Where the
// shape of the letters matters, the tests only ask whether an area has a lit pixel, and that
// relies on the black background.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

class RendererPixels : public GuiDeviceFixture {
protected:
    // Left half red, right half blue, four texels each, so that filtering
    // keeps the colours pure away from the middle and the edges.
    RefPtr<API3DBaseTexture> RedBlue()
    {
        std::vector<uint8_t> bgra;
        // The bytes go blue, green, red, alpha, so the first four texels become opaque red and the
        // last four opaque blue.
        for (int i = 0; i < 8; ++i)
            bgra.insert(bgra.end(), {uint8_t(i < 4 ? 0 : 255), 0, uint8_t(i < 4 ? 255 : 0), 255});
        return MakeTexture(8, 1, bgra);
    }
    // The right and bottom bounds are exclusive, so neighbouring areas can share a bound without
    // sharing a pixel. Anything but pure black counts as lit, the soft edges of letters included.
    static bool AnyLit(const dxut::BmpImage& shown, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (shown.PixelRgb(x, y) != kBlack)
                    return true;
        return false;
    }
    // Gives -1 when the rows hold no lit pixel, so a caller must rule that out before comparing
    // the result with an upper limit.
    static int RightmostLit(const dxut::BmpImage& shown, int y0, int y1)
    {
        int right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (shown.PixelRgb(x, y) != kBlack)
                    right = std::max(right, x);
        return right;
    }
};

TEST_F(RendererPixels, AnImageIsTintedByItsColour)
{
    Begin();
    // The draw colour carries alpha in its top byte, while PixelRgb returns only the lower three.
    // A white texture times this tint gives the tint itself. The rectangle 25..75 covers pixels
    // 16..47.
    m_pRenderer->drawSpriteRect(WhiteSprite(), {25, 25, 75, 75}, kScreen, 0xFF00FF00);
    const dxut::BmpImage shown = FlushAndShow();
    EXPECT_EQ(shown.PixelRgb(32, 32), kGreen);
    EXPECT_EQ(shown.PixelRgb(17, 17), kGreen);
    // Two pixels outside the left edge, and the next check looks just beyond the right one.
    EXPECT_EQ(shown.PixelRgb(14, 32), kBlack);
    EXPECT_EQ(shown.PixelRgb(50, 32), kBlack);
}

TEST_F(RendererPixels, ATurnedImageKeepsItsPictureTurned)
{
    // Not tiled, so the natural size of 10 x 10 has no effect and the picture is stretched over
    // the whole rectangle.
    const Gui::Sprite sprite = MakeSprite(RedBlue(), 10, 10);
    Begin();
    // A quarter turn to the left: the red left half goes to the bottom.
    m_pRenderer->drawSpriteRotated(sprite, {25, 25, 75, 75}, kScreen, 0xFFFFFFFF, std::numbers::pi_v<float> / 2,
                                   0.0f, true);
    const dxut::BmpImage shown = FlushAndShow();
    // Rows 20 and 44 lie on either side of the centre row 32, well inside the square of 16..47. A
    // turn the other way would swap the two colours.
    EXPECT_EQ(shown.PixelRgb(32, 20), kBlue);
    EXPECT_EQ(shown.PixelRgb(32, 44), kRed);
    EXPECT_EQ(shown.PixelRgb(32, 10), kBlack);
}

TEST_F(RendererPixels, ATiledImageRepeatsAndTheClipCutsTheLastTile)
{
    // Tiles of 25 x 50 (16 x 32 pixels): red 8 pixels, blue 8 pixels.
    const Gui::Sprite sprite = MakeSprite(RedBlue(), 25, 50, true);
    Begin();
    m_pRenderer->drawSpriteRect(sprite, {0, 0, 60, 50}, {0, 0, 60, 50}, 0xFFFFFFFF);
    const dxut::BmpImage shown = FlushAndShow();
    for (int tile = 0; tile < 2; ++tile) {
        // Offsets 3 and 12 lie inside the red and the blue half of a 16 pixel tile, clear of the
        // seams at 0, 8 and 16.
        EXPECT_EQ(shown.PixelRgb(tile * 16 + 3, 10), kRed) << tile;
        EXPECT_EQ(shown.PixelRgb(tile * 16 + 12, 10), kBlue) << tile;
    }
    // The third tile starts at 32 and is cut at 60 % = 38.4 pixels.
    EXPECT_EQ(shown.PixelRgb(35, 10), kRed);
    // Uncut, the third tile would still be red here, as its red half reaches from 32 to 40. Black
    // therefore proves the cut at 38.4.
    EXPECT_EQ(shown.PixelRgb(39, 10), kBlack);
    // The rectangle is one tile high, 32 pixels, so nothing may repeat below it.
    EXPECT_EQ(shown.PixelRgb(10, 40), kBlack);
}

TEST_F(RendererPixels, ClippingCutsAtThePixelOfTheClipEdge)
{
    Begin();
    m_pRenderer->drawSpriteRect(WhiteSprite(), kScreen, {25, 50, 50, 75}, 0xFFFFFFFF);
    // Height 20 is pixel 12.8, hence the rows 11 to 13 searched below. The line crosses the whole
    // screen, but its clip leaves only columns 16 to 31.
    m_pRenderer->drawLine({0, 20}, {100, 20}, 0xFF0000FF, false, nullptr, {25, 0, 50, 100});
    const dxut::BmpImage shown = FlushAndShow();
    // Columns 16..31 and rows 32..47.
    EXPECT_EQ(shown.PixelRgb(16, 32), kWhite);
    // The last column and row inside the clip. The pixels at 32 and 48 must already be black, so
    // an error of one pixel either way is caught.
    EXPECT_EQ(shown.PixelRgb(31, 47), kWhite);
    EXPECT_EQ(shown.PixelRgb(15, 40), kBlack);
    EXPECT_EQ(shown.PixelRgb(32, 40), kBlack);
    EXPECT_EQ(shown.PixelRgb(20, 31), kBlack);
    EXPECT_EQ(shown.PixelRgb(20, 48), kBlack);
    EXPECT_TRUE(AnyLit(shown, 16, 11, 32, 14)) << "the line inside its clip";
    EXPECT_FALSE(AnyLit(shown, 0, 11, 16, 14)) << "the line left of its clip";
    EXPECT_FALSE(AnyLit(shown, 32, 11, 64, 14)) << "the line right of its clip";
}

TEST_F(RendererPixels, OneCachedTextDrawnAtTwoPlacesShowsAtBoth)
{
    Gui::ParagraphStyle style = Style();
    style.scale = 0.5f;
    Begin();
    m_pRenderer->drawText(style, "Hello world", {0, 0, 100, 40}, kScreen, 0xFFFFFFFF);
    // The same text and style at another place must find the first layout. Rows 0..25 belong to
    // the first rectangle and rows from 38 on to the second, with a dark gap between them.
    m_pRenderer->drawText(style, "Hello world", {0, 60, 100, 100}, kScreen, 0xFFFFFFFF);
    const dxut::BmpImage shown = FlushAndShow();
    // One entry serves both draws, so the place cannot be part of what the cache tells texts apart
    // by.
    EXPECT_EQ(m_pRenderer->cachedTexts(), 1u);
    EXPECT_TRUE(AnyLit(shown, 0, 0, 64, 25));
    EXPECT_TRUE(AnyLit(shown, 0, 38, 64, 64)) << "the second place shows the text too";
    EXPECT_FALSE(AnyLit(shown, 0, 26, 64, 38));

    // The next frame moves the first copy and keeps it in its own colour.
    Begin();
    // Again the cached layout, but in blue: a colour stored with the layout would show up white
    // here.
    m_pRenderer->drawText(style, "Hello world", {0, 60, 100, 100}, kScreen, 0xFF0000FF);
    const dxut::BmpImage moved = FlushAndShow();
    EXPECT_FALSE(AnyLit(moved, 0, 0, 64, 38));
    // Which pixels a letter covers fully depends on the font, so the whole area is searched for
    // one in the pure colour.
    bool bBlue = false;
    for (int y = 38; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bBlue = bBlue || moved.PixelRgb(x, y) == kBlue;
    EXPECT_TRUE(bBlue);
}

TEST_F(RendererPixels, ATextPlacedByItsPivotLiesAroundThePoint)
{
    Gui::ParagraphStyle style = Style();
    style.scale = 0.5f;
    Begin();
    // The point is pixel 32, 32, so a centred text must light both the area left of it and the
    // area right of it.
    m_pRenderer->drawTextAt(style, "WW", {50, 50}, Gui::_PIVOT::Center, kScreen, 0xFFFFFFFF);
    // The point is the corner of the screen, so the text must extend up and to the left to be
    // visible at all.
    m_pRenderer->drawTextAt(style, "WW", {100, 100}, Gui::_PIVOT::BottomRight, kScreen, 0xFFFFFFFF);
    const dxut::BmpImage shown = FlushAndShow();
    EXPECT_TRUE(AnyLit(shown, 24, 24, 32, 40));
    EXPECT_TRUE(AnyLit(shown, 32, 24, 40, 40));
    EXPECT_FALSE(AnyLit(shown, 0, 0, 64, 16));
    EXPECT_TRUE(AnyLit(shown, 48, 52, 64, 64));
    EXPECT_FALSE(AnyLit(shown, 0, 52, 16, 64));
}

TEST_F(RendererPixels, JustifiedTextStretchesEveryLineButTheLastOfItsParagraph)
{
    Gui::ParagraphStyle style = Style();
    style.scale = 0.25f;
    // With this value the lines are stretched to the full width.
    style.alignment = 3;
    const float word = m_pRenderer->measureText(style, "www", Gui::Renderer::kUnlimitedWidth).x;
    // Room for two words and a wide gap on each line.
    const float width = word * 2.5f;
    const float line = m_pRenderer->lineHeight(style);
    Begin();
    m_pRenderer->drawText(style, "www www www", {0, 0, width, 100}, kScreen, 0xFFFFFFFF);
    const dxut::BmpImage shown = FlushAndShow();
    // The line height turned into pixels, rounded down.
    const int linePixels = int(line * 0.64f);
    const int firstRight = RightmostLit(shown, 0, linePixels);
    // Two more rows make up for the rounding in the line height.
    const int lastRight = RightmostLit(shown, linePixels, 2 * linePixels + 2);
    ASSERT_GE(firstRight, 0);
    // Without this check an empty second line would return -1 and pass the upper limit below.
    ASSERT_GE(lastRight, 0);
    EXPECT_GE(firstRight, int(width * 0.64f) - 2) << "the first line ends at the right edge";
    EXPECT_LE(lastRight, int(word * 0.64f) + 1) << "the last line keeps its natural width";
}

} // namespace
