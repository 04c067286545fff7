/*
 * Checks how the texture cache forms its keys, reuses, shrinks and purges textures, and logs files
 * it cannot use, with maps in place of game data. On a miss the cache asks FakeSource about the
 * file, and CreateFromFile builds a texture, resolves its parameters and stores it back into the
 * same cache. Cache and source therefore refer to each other: the cache is built first and gets
 * the source through SetSource. The lock belongs to the fixture, so tests can see that it was
 * released.
 */
#include "EffectLogCapture.h"
#include "core/RecursiveSpinLock.h"
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class FakeTexture : public API3DBaseTexture {
public:
    bool IsCreated() const override { return true; }
    uint32_t GetLevelCount() const override { return uint32_t(m_Params.MipLevels); }
};

// Game data as a table of files; creation stores into the cache as the back end does.
class FakeSource : public ITextureSource {
public:
    explicit FakeSource(TextureCache& cache) : m_cache(cache) {}
    StringA FindFile(const StringA& sName) override { return sName; }
    bool FileExists(const StringA& sPath) override
    {
        // A refused file counts as present, so the cache goes on to the reader and gets its reason
        // instead of treating the file as missing.
        return files.count(sPath.c_str()) != 0 || refused.count(sPath.c_str()) != 0;
    }
    bool ReadImageInfo(const StringA& sPath, uint32_t& dwKind, TextureFileInfo& info, StringA& sError) override
    {
        if (refused.count(sPath.c_str())) {
            sError = refused[sPath.c_str()].c_str();
            return false;
        }
        const auto it = files.find(sPath.c_str());
        if (it == files.end())
            return false;
        dwKind = 3;
        info = it->second;
        return true;
    }
    RefPtr<API3DBaseTexture> CreateFromFile(uint32_t, const StringA& sPath, const TextureLoadParams& params) override
    {
        ++created;
        RefPtr<API3DBaseTexture> t(new FakeTexture());
        TextureFileInfo info{};
        uint32_t kind;
        StringA sError;
        ReadImageInfo(sPath, kind, info, sError);
        t->m_sName = sPath;
        // The description has to be complete before the texture is stored, because later requests
        // are compared with it.
        t->m_Params = ResolveTextureParams(params, info, detail);
        // The key is the path without its extension, "foo" for "foo.dds", the form in which Find
        // looks it up.
        return m_cache.StoreTexture(t, RemoveFileExtension(sPath));
    }
    RefPtr<API3DBaseTexture> GetDefaultTexture() override { return defaultTexture; }
    int32_t GetTextureDetail() override { return detail; }

    std::map<std::string, TextureFileInfo> files;
    std::map<std::string, std::string> refused; // files there whose reader says no
    RefPtr<API3DBaseTexture> defaultTexture{new FakeTexture()};
    int created = 0;
    int32_t detail = 2;

private:
    TextureCache& m_cache;
};

class TextureCacheTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so lock, flag and cache exist
    // before the source takes its reference.
    TextureCacheTest() : cache(lock, lockEnabled), source(cache)
    {
        cache.SetSource(&source);
        // Seven levels are the full chain of a 64 texel side: 64, 32, 16, 8, 4, 2, 1.
        source.files["foo.dds"] = {64, 64, 1, 7, 21};
        source.files["big.dds"] = {1024, 512, 1, 11, 21};
    }
    RecursiveSpinLock lock;
    std::atomic<int32_t> lockEnabled{1};
    TextureCache cache;
    FakeSource source;
};

// The extension asked for does not matter to GetTexture: "foo.png" finds foo.dds, and "foo" and
// "foo.dds" reach the same entry. Find only trims and lower-cases, so a name with an extension
// misses.
TEST_F(TextureCacheTest, KeysAreTrimmedAndLowerCasedAndReused)
{
    RefPtr<API3DBaseTexture> a = cache.GetTexture("foo.png", TextureLoadParams());
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.Find(" Foo.DDS ").Get(), nullptr) << "keys are stored without extension";
    EXPECT_EQ(cache.Find(" FOO\t\n").Get(), a.Get());
    EXPECT_EQ(cache.GetTexture("foo.dds", TextureLoadParams()).Get(), a.Get());
    TextureLoadParams otherFilter;
    otherFilter.Filter = 1;
    EXPECT_EQ(cache.GetTexture("foo", otherFilter).Get(), a.Get()) << "resolves to the same description";
    EXPECT_EQ(source.created, 1);
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(TextureCacheTest, DetailZeroShrinksLargeTextures)
{
    source.detail = 0;
    TextureLoadParams params;
    params.Usage = TextureLoadParams::USAGE_DETAIL_REDUCE;
    RefPtr<API3DBaseTexture> t = cache.GetTexture("big", params);
    ASSERT_TRUE(t);
    // Each side is limited by itself, so 1024 x 512 becomes a square 256 x 256 and the aspect
    // ratio is not kept. The mip count shrinks along: 256 down to 1 is 9 levels.
    EXPECT_EQ(t->m_Params.Width, 256);
    EXPECT_EQ(t->m_Params.Height, 256);
    EXPECT_EQ(t->m_Params.MipLevels, 9);
    const TextureLoadParams medium = ResolveTextureParams(params, {1024, 2048, 1, 12, 21}, 1);
    EXPECT_EQ(medium.Width, 512);
    EXPECT_EQ(medium.Height, 512);
    EXPECT_EQ(medium.MipLevels, 10);
    TextureLoadParams full;
    // Zero levels ask for the full chain even though the file holds one. Without the reduce flag
    // detail 0 leaves the size alone, so 1024 gives 11.
    full.MipLevels = 0;
    EXPECT_EQ(ResolveTextureParams(full, {1024, 512, 1, 1, 21}, 0).MipLevels, 11);
}

TEST_F(TextureCacheTest, PurgeKeepsOnlyHeldTextures)
{
    source.files["a.dds"] = source.files["b.dds"] = source.files["c.dds"] = {4, 4, 1, 1, 21};
    // The returned reference is dropped at once, which leaves the cache as the only holder; the
    // texture kept in "held" is the one that survives the purge.
    cache.GetTexture("a", TextureLoadParams());
    RefPtr<API3DBaseTexture> held = cache.GetTexture("b", TextureLoadParams());
    cache.GetTexture("c", TextureLoadParams());
    cache.GetTexture("foo", TextureLoadParams());
    EXPECT_EQ(cache.GetSize(), 4u);
    cache.PurgeUnusedTextures();
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_EQ(cache.Find("b").Get(), held.Get());
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(TextureCacheTest, MissingFilesGiveNullAndEmptyNamesTheDefault)
{
    EXPECT_EQ(cache.GetTexture("nothing.tga", TextureLoadParams()).Get(), nullptr);
    EXPECT_EQ(cache.GetTexture("", TextureLoadParams()).Get(), source.defaultTexture.Get());
    RefPtr<API3DBaseTexture> t(new FakeTexture());
    // The name trims to an empty key. The caller still gets its texture back, but no entry is
    // made.
    EXPECT_EQ(cache.StoreTexture(t, "  \t").Get(), t.Get());
    EXPECT_EQ(cache.GetSize(), 0u) << "an empty key stores nothing";
}

TEST_F(TextureCacheTest, FilesTheReaderRefusesAreLoggedWithItsReasonAndMissingOnesAsMissing)
{
    EffectLogCapture::Install();
    Logger::Instance().SetThreshold(0);
    source.refused["broken.tga"] = "TGA file is truncated";
    const struct {
        const char* name;
        int level;
        const char* line;
    } cases[] = {
        {"broken.tga", Logger::Error, "Unable to read texture broken.tga: TGA file is truncated"},
        {"nothing.tga", Logger::Warning, "Unable to find texture: nothing.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured lines pile up across cases, so they are cleared to keep one case from passing
        // on another's message.
        EffectLogCapture::Lines().clear();
        EXPECT_EQ(cache.GetTexture(c.name, TextureLoadParams()).Get(), nullptr);
        EXPECT_TRUE(EffectLogCapture::Contains(c.level, c.line));
    }
    // Both failures are found before creation, so the source is never asked to build a texture.
    EXPECT_EQ(source.created, 0);
}

} // namespace
