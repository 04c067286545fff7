/*
 * Checks how the font cache loads, finds, replaces and releases fonts, over a fake host whose
 * image table decides which font files exist. A request goes from the cache to the host; a name
 * without an image is answered with the default font, and without a default image with the
 * built-in one. Tests therefore fill the table before the first request.
 */
#include "FontTestSupport.h"

#include "core/RecursiveSpinLock.h"
#include "render/FontCache.h"

#include <gtest/gtest.h>

using namespace fonttest;

namespace {

class FontCacheTest : public ::testing::Test {
protected:
    FontImage Sheet()
    {
        FontImage image = BlankImage();
        for (uint32_t c = 'a'; c <= 'z'; ++c)
            PaintCell(image, c, 0, 6, 4, 11);
        return image;
    }

    // The lock and its flag are declared before the cache because its initialiser uses them.
    RecursiveSpinLock m_lock;
    std::atomic<int32_t> m_bLockEnabled{1};
    FontCache m_cache{m_lock, m_bLockEnabled};
    FakeFontHost m_host;
};

} // namespace

TEST_F(FontCacheTest, LoadsOnceAndFindsByNormalisedName)
{
    m_host.images["fonts/menu.dds"] = Sheet();
    RefPtr<API3DFont> first = m_cache.GetFont("fonts/menu.dds");
    ASSERT_TRUE(first);
    EXPECT_EQ(m_cache.GetFont("fonts/menu.dds"), first);
    // Find levels case and surrounding white space. The single read below shows that neither it
    // nor the second GetFont went back to the host.
    EXPECT_EQ(m_cache.Find("  FONTS/Menu.DDS\t"), first);
    EXPECT_EQ(m_host.reads, 1);
    EXPECT_EQ(m_cache.GetSize(), 1u);
}

TEST_F(FontCacheTest, MissingFontsGetTheDefaultFont)
{
    m_host.images["default_font.dds"] = Sheet();
    m_cache.LoadDefaultFont();
    RefPtr<API3DFont> def = m_cache.GetDefaultFont();
    ASSERT_TRUE(def);
    EXPECT_STREQ(def->GetTexture()->m_sName.c_str(), "default_font.dds");
    EXPECT_EQ(m_cache.GetFont("nowhere.dds"), def);
    EXPECT_EQ(m_cache.LoadFont("nowhere.dds"), def);
    // A failed name is not cached: it is tried again.
    EXPECT_FALSE(m_cache.Find("nowhere.dds"));
}

TEST_F(FontCacheTest, AMissingDefaultFontFallsBackToTheBuiltInFont)
{
    m_cache.LoadDefaultFont();
    RefPtr<API3DFont> def = m_cache.GetDefaultFont();
    ASSERT_TRUE(def);
    ASSERT_TRUE(def->GetTexture());
    EXPECT_STREQ(def->GetTexture()->m_sName.c_str(), "built-in");
    // Later lookups of any missing font still get a usable font.
    RefPtr<API3DFont> other = m_cache.GetFont("missing.dds");
    EXPECT_EQ(other, def);
    EXPECT_GT(def->GetLineHeight(), 0.0f);
    EXPECT_GT(def->GetGlyph('W').u1 - def->GetGlyph('W').u0, 0.0f);
    EXPECT_GT(def->GetGlyph(0xC0).u1 - def->GetGlyph(0xC0).u0, 0.0f);
    // A space has nothing to draw, so its texture range stays empty, unlike the letters above.
    EXPECT_EQ(def->GetGlyph(' ').u1, 0.0f);
}

TEST_F(FontCacheTest, WithoutADeviceTheBuiltInFontStillMeasures)
{
    // With no host there is nowhere to make a texture, yet the glyph sizes must still be known for
    // layout.
    IFontHost::Unregister(&m_host);
    RefPtr<API3DFont> font = m_cache.GetFont("default_font.dds");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->GetTexture());
    API3DFontStyle style;
    EXPECT_GT(font->MeasureStyledText(style, "Hello").x, 0.0f);
    // Once a device is there the same font gets its texture.
    IFontHost::Register(&m_host);
    // It must be the same object, so that those who already hold the font get the texture too.
    EXPECT_EQ(m_cache.GetDefaultFont(), font);
    EXPECT_TRUE(font->GetTexture());
}

TEST_F(FontCacheTest, ClearReleasesEveryFont)
{
    m_host.images["default_font.dds"] = Sheet();
    m_cache.LoadDefaultFont();
    RefPtr<API3DFont> def = m_cache.GetDefaultFont();
    // Read after def has taken its own reference, so the difference below is only what Clear gives
    // up.
    const int32_t held = def->GetRefCount();
    m_cache.Clear();
    EXPECT_EQ(m_cache.GetSize(), 0u);
    EXPECT_EQ(def->GetRefCount(), held - 2);  // the cache entry and the default pointer
    // The next lookup before loading again is answered by the built-in font.
    EXPECT_TRUE(m_cache.GetDefaultFont());
}
