// The texture view on the real graphics API: a texture's size in GUI units
// from the back buffer, one texel on every screen pixel read back, the
// technique kept or replaced, and a followed texture reference switched by
// its keeper.
#include "GuiDeviceFixture.h"

#include "gui/Sprite.h"
#include "gui/TextureView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Gui::TextureView;

// A test builds a patterned texture, hands it to a view, draws one frame through Show and compares
// the pixels read back with Texel. The colours are distinct up to 16 texels each way: x = 15 gives
// 15 * 16 + 8 = 248, which still fits in a byte, while x = 16 would not. Patterns compared by
// colour must therefore stay within 16 x 16.
class TextureViews : public guitest::GuiDeviceFixture {
protected:
    // Every texel a colour of its own: red from x, green from y.
    static uint32_t Texel(uint32_t x, uint32_t y, uint8_t blue) { return (x * 16 + 8) << 16 | (y * 16 + 8) << 8 | blue; }
    RefPtr<API3DBaseTexture> Pattern(uint32_t width, uint32_t height, uint8_t blue)
    {
        std::vector<uint8_t> bgra;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t rgb = Texel(x, y, blue);
                // The bytes go in as blue, green, red, alpha, so the lowest byte of the colour
                // comes first.
                bgra.insert(bgra.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255});
            }
        return MakeTexture(width, height, bgra);
    }
    dxut::BmpImage Show(TextureView& view)
    {
        Begin();
        view.render(*m_pRenderer);
        return FlushAndShow();
    }
};

TEST_F(TextureViews, ATextureMeasuresItsPixelsAgainstTheBackBuffer)
{
    RefPtr<API3DBaseTexture> texture = Pattern(256, 128, 0);
    // The back buffer size is changed around setTexture alone and put back before the first
    // ASSERT, which could otherwise leave the test with the size still changed. The view measures
    // while setTexture runs: 256 / 1024 * 100 = 25 units wide and 128 / 768 * 100 = 16.67 high.
    // The checks below read those values after the real size is back.
    const int32_t savedWidth = m_pApi->m_nBackBufferWidth, savedHeight = m_pApi->m_nBackBufferHeight;
    m_pApi->m_nBackBufferWidth = 1024;
    m_pApi->m_nBackBufferHeight = 768;
    RefPtr<TextureView> view = TextureView::create();
    view->setTexture(texture, true, {});
    m_pApi->m_nBackBufferWidth = savedWidth;
    m_pApi->m_nBackBufferHeight = savedHeight;

    const Gui::Sprite* pSprite = view->getSprite();
    ASSERT_TRUE(pSprite);
    EXPECT_FLOAT_EQ(pSprite->texWidth, 25.0f);
    EXPECT_FLOAT_EQ(pSprite->texHeight, 16.666666f);
    EXPECT_FLOAT_EQ(pSprite->uv.x, 0.0f);
    EXPECT_FLOAT_EQ(pSprite->uv.y, 0.0f);
    EXPECT_FLOAT_EQ(pSprite->uv.z, 1.0f);
    EXPECT_FLOAT_EQ(pSprite->uv.w, 1.0f);
    EXPECT_EQ(pSprite->technique, m_pApi->GetEffect("Gui/menuitem", nullptr, 0)) << "the GUI's plain technique";
    EXPECT_FLOAT_EQ(view->size().x, 25.0f);
    EXPECT_FLOAT_EQ(view->size().y, 16.666666f);
    EXPECT_TRUE(view->getBitmap().IsEmpty());
}

TEST_F(TextureViews, EveryScreenPixelShowsOneTexelAndAFollowedReferenceSwitchesAtTheNextRender)
{
    RefPtr<API3DBaseTexture> first = Pattern(16, 8, 0), second = Pattern(16, 8, 0xFF);
    // The view is given the address of this variable, so it is declared before the view and
    // outlives it.
    RefPtr<API3DBaseTexture> shared = first;
    RefPtr<TextureView> view = TextureView::create();
    view->setTextureSource(&shared, true, {});
    // At pixel (8, 4) of the 64 x 64 back buffer.
    view->setPosition({12.5f, 6.25f});
    // The picture covers columns 8 to 23 and rows 4 to 11, so the three pixels after the loops lie
    // just outside its left, right and lower edges and must stay black. A failed ASSERT leaves
    // this lambda, not the test.
    auto expectPicture = [](const dxut::BmpImage& shown, uint8_t blue) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(shown.PixelRgb(8 + x, 4 + y), Texel(uint32_t(x), uint32_t(y), blue)) << x << ", " << y;
        EXPECT_EQ(shown.PixelRgb(7, 4), 0u);
        EXPECT_EQ(shown.PixelRgb(24, 4), 0u);
        EXPECT_EQ(shown.PixelRgb(8, 12), 0u);
    };
    expectPicture(Show(*view), 0);

    shared = second;
    EXPECT_EQ(view->getTexture(), first) << "the view switches when it is drawn";
    expectPicture(Show(*view), 0xFF);
    EXPECT_EQ(view->getTextureSource(), &shared);

    view->setTexture(first, false, {});
    EXPECT_FALSE(view->getTextureSource()) << "another texture ends the following";
    // If the view still followed the variable, the next render would take the second texture and
    // show blue as 0xFF.
    shared = second;
    expectPicture(Show(*view), 0);
}

TEST_F(TextureViews, TheTechniqueIsKeptOrReplacedAndABadFileShowsTheDefault)
{
    RefPtr<API3DEffect> plain = m_pApi->GetEffect("Gui/menuitem", nullptr, 0);
    RefPtr<API3DEffect> tinted = m_pApi->GetEffect("gui/menuitemcolor", nullptr, 0);
    RefPtr<API3DBaseTexture> texture = Pattern(4, 4, 0);
    RefPtr<TextureView> view = TextureView::create();
    view->setTexture(texture, true, tinted);
    EXPECT_EQ(view->getTechnique(), tinted);
    view->setTexture(texture, true, {});
    EXPECT_EQ(view->getTechnique(), tinted) << "the same texture without a technique keeps it";
    view->setTexture(texture, true, plain);
    EXPECT_EQ(view->getTechnique(), plain);

    view->setTextureFile("no/such/picture.dds", true, {});
    EXPECT_NE(view->getTexture(), texture) << "a file that cannot be read still replaces the picture";
    view->setTexture(RefPtr<API3DBaseTexture>(), true, {});
    EXPECT_FALSE(view->getSprite()) << "no texture, no picture";
    // Nothing is compared here: a view without a sprite just has to get through a whole frame.
    Show(*view);
}

} // namespace
