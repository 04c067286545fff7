// A video's pictures reach its textures through the graphics API, on the
// real OpenGL device under Xvfb.
#include "soundscene/VideoManager.h"

#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include "../sound/FakeSceneSound.h"
#include "GlDeviceFixture.h"
#include "IntroVideoWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class VideoTextureTest : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_dir.str().c_str()));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
        m_saved = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/").c_str();
    }
    void TearDown() override
    {
        VideoManager::DestroyInstance();
        ProgramFolder = m_saved;
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        GlDeviceFixture::TearDown();
    }

    // The left edge of the bright bar in the middle row; -1 when none.
    static int BarInTexture(API3DBaseTexture& texture, int width, int height)
    {
        API3DLockedRect locked;
        if (!texture.AsTexture() || !texture.AsTexture()->LockRect(0, locked, nullptr, 0x10000000))
            return -2;
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + (height / 2) * locked.Pitch;
        int left = -1;
        for (int x = 0; x < width && left < 0; ++x)
            if (row[4 * x + 1] > 160) // green is high in the bar, low in the sea
                left = x;
        texture.AsTexture()->UnlockRect(0);
        return left;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
    StringA m_saved;
};

TEST_F(VideoTextureTest, PicturesAreShownOneConversionLaterFromTheTexturePair)
{
    introvideo::Options options;
    options.width = 64;
    options.height = 48;
    const std::vector<uint8_t> bytes = introvideo::Encode(options);
    m_dir.write("GAMEDATA/VIDEO/logo.ptv", std::string(bytes.begin(), bytes.end()));
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("/VIDEO/logo.ptv");
    ASSERT_EQ(id, 0);
    FakeSceneSound sound;
    videos.Find(id)->SetSound(&sound);
    const double frame = 1.0 / options.fps;

    RefPtr<API3DBaseTexture> texture;
    EXPECT_TRUE(videos.Update(id, texture));
    EXPECT_FALSE(texture); // no sound yet, nothing shown
    sound.m_dPosition = 0.0;
    EXPECT_TRUE(videos.Update(id, texture)); // frame 0 is never shown
    EXPECT_FALSE(texture);
    EXPECT_TRUE(videos.Update(id, texture));
    ASSERT_TRUE(texture);
    EXPECT_EQ(BarInTexture(*texture, 64, 48), -1); // the first texture handed out is still empty
    sound.m_dPosition = 10.5 * frame;
    ASSERT_TRUE(videos.Update(id, texture));
    // Frame 1's picture, converted at the previous update.
    const int bar = BarInTexture(*texture, 64, 48);
    EXPECT_NEAR(bar, introvideo::BarX(options, 1), 1);
    sound.m_dPosition = 20.5 * frame;
    ASSERT_TRUE(videos.Update(id, texture));
    EXPECT_NEAR(BarInTexture(*texture, 64, 48), introvideo::BarX(options, 11), 1);
    videos.Find(id)->SetSound(nullptr);
}

} // namespace
