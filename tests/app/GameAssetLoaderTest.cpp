#include "app/GameAssetLoader.h"
#include "app/MissionResourceCache.h"
#include "render/API3DTexture.h"
#include "scene/XMesh.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The game's loader over the graphics API's Direct3D 9 back end and the
// built game data.
class GameAssetLoaderTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        m_pLoader = std::make_unique<GameAssetLoader>(*m_pApi);
        SetMissionAssetLoader(m_pLoader.get());
    }
    void TearDown() override
    {
        SetMissionAssetLoader(nullptr);
        m_pLoader.reset();
        Dx9ApiFixture::TearDown();
    }

    std::unique_ptr<GameAssetLoader> m_pLoader;
};

TEST_F(GameAssetLoaderTest, MissionCacheLoadsGeneratedHullsAndTextures)
{
    testsupport::LogCapture log;
    {
        MissionResourceCache cache;
        XMesh* pHull = cache.GetMesh("NAVALS\\Elco\\hull.vq");
        ASSERT_NE(pHull, nullptr);
        EXPECT_EQ(pHull->m_aLevels[0].m_sName, "MAIN");
        EXPECT_EQ(cache.GetMesh("NAVALS\\Elco\\hull.vq"), pHull);
        EXPECT_EQ(cache.GetMesh("NAVALS\\nothing.vq"), nullptr);
        EXPECT_TRUE(log.Contains("nothing.vq is not found!"));

        MissionTextureRef texture = cache.GetTexture("default.dds");
        ASSERT_TRUE(texture.Get());
        EXPECT_GE(texture.Get()->GetRefCount(), 2);  // the cache's and this one
    }
    // The cache gave every texture reference back on its way out.
    RefPtr<API3DBaseTexture> again;
    m_pApi->GetTexture(again, "default.dds", TextureLoadParams());
    ASSERT_TRUE(again);
}

} // namespace
