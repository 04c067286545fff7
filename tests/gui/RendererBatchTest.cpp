// The GUI renderer's batching, capacity, tiling, text cache and measuring,
// with the draw calls counted where the graphics API hands them to the
// device.
#include "GuiDeviceFixture.h"
#include "LevelLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using guitest::GuiDeviceFixture;

// Each test queues sprites, lines and texts between Begin and FlushAndShow, then checks counters
// instead of pixels. Draws() tells how many draw calls the flush made, queuedQuads() how many
// quads wait in the frame, and textLayouts() and cachedTexts() how the text cache behaved. The
// counts depend on the order of requests, because a request may only join the draw right before
// it. The cache outlives a frame, so its tests compare counts before and after a step. The
// measuring tests at the end need no frame at all.
class RendererBatch : public GuiDeviceFixture {};

TEST_F(RendererBatch, SpritesOfOneEffectAndTextureShareADrawAcrossClipsUntilATextComesBetween)
{
    const Gui::Sprite sprite = WhiteSprite();
    const Gui::ParagraphStyle style = Style();
    Begin();
    m_pRenderer->drawSpriteRect(sprite, {10, 10, 20, 20}, {0, 0, 50, 50}, 0xFFFFFFFF);
    // Clip and colour both differ from the first sprite's, and still one draw is expected: neither
    // may become a reason to split a batch.
    m_pRenderer->drawSpriteRect(sprite, {30, 30, 40, 40}, {25, 25, 100, 100}, 0xFFFF0000);
    FlushAndShow();
    EXPECT_EQ(Draws(), 1u);

    Begin();
    m_pRenderer->drawSpriteRect(sprite, {10, 10, 20, 20}, {0, 0, 50, 50}, 0xFFFFFFFF);
    // The text lies between two sprites that could share a draw. Merging them across it would
    // change the painting order, so the count is three: sprite, text, sprite.
    m_pRenderer->drawText(style, "Hi", {0, 50, 100, 100}, kScreen, 0xFFFFFFFF);
    m_pRenderer->drawSpriteRect(sprite, {30, 30, 40, 40}, {25, 25, 100, 100}, 0xFFFF0000);
    FlushAndShow();
    EXPECT_EQ(Draws(), 3u);
}

TEST_F(RendererBatch, AFrameHoldsSixteenThousandThreeHundredEightyFourQuadsAndNoMore)
{
    // Tiles of 1 x 1 over 128 x 128: one quad each.
    const Gui::Sprite tiles = WhiteSprite(1.0f, 1.0f, true);
    const Gui::Sprite single = WhiteSprite();
    testsupport::LevelLog log;
    Begin();
    m_pRenderer->drawSpriteRect(tiles, {0, 0, 128, 128}, kScreen, 0xFFFFFFFF);
    // 128 x 128 tiles of one unit give 16384 quads, which fills the frame to the last place and
    // must still be accepted.
    EXPECT_EQ(m_pRenderer->queuedQuads(), Gui::Renderer::kMaxQuads);
    FlushAndShow();
    ASSERT_EQ(Draws(), 1u);
    // Two triangles for each quad, so the single draw hands over 32768 primitives.
    EXPECT_EQ(m_pCounting->primitives[0], 2 * Gui::Renderer::kMaxQuads);

    Begin();
    m_pRenderer->drawSpriteRect(tiles, {0, 0, 128, 128}, kScreen, 0xFFFFFFFF);
    // This one quad goes past the limit that the tiles have just reached.
    m_pRenderer->drawSpriteRect(single, {0, 0, 10, 10}, kScreen, 0xFFFFFFFF);
    FlushAndShow();
    // An overflow costs the whole frame: even the 16384 quads that did fit are not drawn.
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(log.LevelOf("Too many gui sprites. Gui render overflow"), Logger::Error);

    // The next frame starts afresh.
    Begin();
    // The same sprite that overflowed the last frame is drawn now, so the overflow must not leave
    // its mark on the renderer.
    m_pRenderer->drawSpriteRect(single, {0, 0, 10, 10}, kScreen, 0xFFFFFFFF);
    FlushAndShow();
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(RendererBatch, TiledSpritesRepeatAtTheirNaturalSize)
{
    // One sprite size and target rectangle, with the quads expected from the upright and from the
    // turned draw.
    struct Case {
        float tileWidth, tileHeight;
        Gui::Rect rect;
        uint32_t quads;
        uint32_t turnedQuads; // the turned draw keeps less slack
    };
    // Tiles are counted by rounding up along each side: 25 / 10 = 2.5 gives 3. In the third case
    // the width is about 30.00005, a hair over three tiles. The upright draw forgives that and
    // makes 3 x 2 = 6 quads, the turned one adds a column and makes 4 x 2 = 8. One zero side is
    // enough to stretch the sprite as a single quad.
    const Case cases[] = {
        {10, 10, {0, 0, 25, 10}, 3, 3},
        {10, 10, {0, 0, 30, 10}, 3, 3},      // an exact fit adds no tile of rounding error
        {10, 10, {5, 5, 35.00005f, 25}, 6, 8},
        {0, 0, {0, 0, 30, 10}, 1, 1},        // no natural size: stretched, not ceil(infinity) tiles
        {10, 0, {0, 0, 30, 10}, 1, 1},
    };
    for (const Case& c : cases) {
        const Gui::Sprite sprite = WhiteSprite(c.tileWidth, c.tileHeight, true);
        Begin();
        m_pRenderer->drawSpriteRect(sprite, c.rect, kScreen, 0xFFFFFFFF);
        EXPECT_EQ(m_pRenderer->queuedQuads(), c.quads) << c.tileWidth << " x " << c.tileHeight << " over "
                                                        << c.rect.width() << " x " << c.rect.height();
        // Queued in the same frame as the upright draw, so the next count is the sum of both.
        m_pRenderer->drawSpriteRotated(sprite, c.rect, kScreen, 0xFFFFFFFF, 0.5f, 0.0f, false);
        EXPECT_EQ(m_pRenderer->queuedQuads(), c.quads + c.turnedQuads);
        FlushAndShow();
        // Turning a sprite does not split the batch either.
        EXPECT_EQ(Draws(), 1u);
    }
}

TEST_F(RendererBatch, EveryRequestLiesInFrontOfTheOneBefore)
{
    const Gui::Sprite sprite = WhiteSprite();
    const Gui::ParagraphStyle style = Style();
    Begin();
    // A frame begins at depth 1, the far end, and each request moves nearer from there.
    EXPECT_EQ(m_pRenderer->depth(), 1.0f);
    // A hundred tiles, but one request, so they take a single depth step together.
    m_pRenderer->drawSpriteRect(WhiteSprite(1, 1, true), {0, 0, 10, 10}, kScreen, 0xFFFFFFFF);
    m_pRenderer->drawLine({0, 0}, {10, 10}, 0xFFFFFFFF, false, nullptr, kScreen);
    // An empty text yields no draw, yet it takes its depth step like the others.
    m_pRenderer->drawText(style, "", kScreen, kScreen, 0xFFFFFFFF);
    // The identity: no turn, no scaling and no shift.
    float t[6] = {1, 0, 0, 1, 0, 0};
    m_pRenderer->drawSprite(sprite, kScreen, t, 0xFFFFFFFF);
    // Four requests make four steps, while the draw count below is only three because the empty
    // text has nothing to show.
    EXPECT_EQ(m_pRenderer->depth(), 1.0f - 4 * Gui::Renderer::kDepthStep);
    FlushAndShow();
    EXPECT_EQ(Draws(), 3u) << "sprites, the line, the transformed sprite";
}

TEST_F(RendererBatch, LongTextsAreCachedUnlessTheyLeadWithDigits)
{
    struct Case {
        const char* text;
        bool cached;
    };
    // A text is kept only if it is longer than five characters and has fewer than four digits
    // among its first five. "123 abc" has three and is kept, "1234 m" has four and is laid out
    // each time.
    const Case cases[] = {
        {"Hello", false},      // five characters
        {"1234 m", false},     // four digits among the first five
        {"12345678", false},
        {"Speed 1234", true},  // the digits come last
        {"123 abc", true},     // three digits
        {"       ", false},    // blanks lay out to no quad
    };
    const Gui::ParagraphStyle style = Style();
    for (const Case& c : cases) {
        // Layouts from earlier cases stay in the cache, so only the growth caused by this text is
        // compared.
        const size_t before = m_pRenderer->cachedTexts();
        Begin();
        m_pRenderer->drawText(style, c.text, {0, 0, 100, 20}, kScreen, 0xFFFFFFFF);
        FlushAndShow();
        EXPECT_EQ(m_pRenderer->cachedTexts() - before, c.cached ? 1u : 0u) << c.text;
    }
}

// The cache keeps a bounded number of layouts, giving up the least recently
// drawn first: a text drawn all along stays laid out however many others
// come and go.
TEST_F(RendererBatch, TheTextCacheStaysWithinItsBoundAndKeepsWhatIsDrawnOften)
{
    const Gui::ParagraphStyle style = Style();
    const Gui::Rect rect{0, 0, 100, 20};
    const auto draw = [&](const std::string& text) { m_pRenderer->drawText(style, text, rect, kScreen, 0xFFFFFFFF); };
    draw("Kept along");
    size_t largest = 0;
    for (int i = 0; i < 100000; ++i) {
        // Between two draws of the kept text come 512 different ones. With the least recently
        // drawn given up first, it survives only while the bound is larger than that.
        if (i % 512 == 0) {
            // A frame's worth of texts drawn: the kept one among them.
            m_pRenderer->beginFrame();
            // An unchanged layout count after the draw proves that the text came from the cache.
            const uint64_t before = m_pRenderer->textLayouts();
            draw("Kept along");
            EXPECT_EQ(m_pRenderer->textLayouts(), before) << "laid out again after " << i << " others";
        }
        draw("Text number " + std::to_string(i));
        // The peak is followed after each draw, since a check at the end alone would miss a cache
        // that overshoots and shrinks again.
        largest = std::max(largest, m_pRenderer->cachedTexts());
    }
    EXPECT_LE(largest, Gui::Renderer::kMaxCachedTexts);
    // Far more texts were drawn than fit, so the cache must end exactly full. Emptying it whenever
    // it is full would fail here.
    EXPECT_EQ(m_pRenderer->cachedTexts(), Gui::Renderer::kMaxCachedTexts);
    m_pRenderer->beginFrame();
}

// A layout follows the style's values: a style changed in place is laid
// out anew, and an equal style in another record finds the same layout.
TEST_F(RendererBatch, TheTextCacheIsKeyedByTheStylesValues)
{
    Gui::ParagraphStyle style = Style();
    const Gui::Rect rect{0, 0, 100, 20};
    Begin();
    m_pRenderer->drawText(style, "Speed 12 knots", rect, kScreen, 0xFFFFFFFF);
    const uint64_t first = m_pRenderer->textLayouts();
    // Same values at another address: a cache keyed by the record's address would lay the text out
    // again.
    const Gui::ParagraphStyle copy = style;
    m_pRenderer->drawText(copy, "Speed 12 knots", rect, kScreen, 0xFFFFFFFF);
    EXPECT_EQ(m_pRenderer->textLayouts(), first) << "equal values, the same layout";
    // Same address with another value: here a key made of the address would wrongly find the old
    // layout.
    style.scale *= 2.0f;
    m_pRenderer->drawText(style, "Speed 12 knots", rect, kScreen, 0xFFFFFFFF);
    EXPECT_EQ(m_pRenderer->textLayouts(), first + 1) << "the changed scale";
    FlushAndShow();
}

TEST_F(RendererBatch, TheBottomMarginCountsOnlyUnderSeveralParagraphs)
{
    Gui::ParagraphStyle plain = Style();
    Gui::ParagraphStyle margined = Style();
    margined.bottomMargin = 7.0f;
    for (const char* text : {"one paragraph", "one\ntwo"}) {
        const float2 a = m_pRenderer->measureText(plain, text, 100.0f);
        const float2 b = m_pRenderer->measureText(margined, text, 100.0f);
        EXPECT_EQ(a.x, b.x) << text;
        // Two paragraphs add the margin once, 7 and not 14, so it lies between them and not below
        // the last.
        EXPECT_FLOAT_EQ(b.y - a.y, std::string(text).find('\n') != std::string::npos ? 7.0f : 0.0f) << text;
    }
}

TEST_F(RendererBatch, MeasuringWrapsAtTheWidthAndCountsEveryLine)
{
    const Gui::ParagraphStyle style = Style();
    // Without a width limit the text stays on one line, which gives the height of a line and the
    // width of a word as units for the checks below.
    const float line = m_pRenderer->measureText(style, "word", Gui::Renderer::kUnlimitedWidth).y;
    const float word = m_pRenderer->measureText(style, "word", Gui::Renderer::kUnlimitedWidth).x;
    const float2 wide = m_pRenderer->measureText(style, "word word word", Gui::Renderer::kUnlimitedWidth);
    EXPECT_FLOAT_EQ(wide.y, line);
    // One and a half words of room hold one word but not two, so each of the three words gets its
    // own line.
    const float2 narrow = m_pRenderer->measureText(style, "word word word", word * 1.5f);
    EXPECT_FLOAT_EQ(narrow.y, 3 * line);
    // The width is that of the widest line, and the blanks at which the text was broken do not
    // count.
    EXPECT_FLOAT_EQ(narrow.x, word);
    // The narrowest usable width is that of the longest piece that cannot be broken, here a single
    // word.
    EXPECT_FLOAT_EQ(m_pRenderer->minTextWidth(style, "word word\nword"), word);
    EXPECT_EQ(m_pRenderer->measureText(style, "", 100.0f).y, 0.0f);
}

} // namespace
