#include "soundscene/TexturePair.h"
#include "soundscene/VideoManager.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"

#include "../sound/FakeSceneSound.h"
#include "IntroVideoWriter.h"
#include "TempDir.h"
#include "VorbisWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class VideoPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/").c_str();
        VideoManager::DestroyInstance();
    }
    void TearDown() override
    {
        VideoManager::DestroyInstance();
        ProgramFolder = m_saved;
    }
    void WriteVideo(const std::string& name, const introvideo::Options& options)
    {
        const std::vector<uint8_t> bytes = introvideo::Encode(options);
        m_dir.write("GAMEDATA/VIDEO/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Where the bright bar of the test picture begins.
    static int BarLeft(const video::YuvPicture& picture)
    {
        const int row = picture.yHeight / 2;
        for (int x = 0; x < picture.yWidth; ++x)
            if (picture.y[row * picture.yStride + x] > 128)
                return x;
        return -1;
    }

    testsupport::TempDir m_dir;
    StringA m_saved;
    introvideo::Options m_options;
};

TEST_F(VideoPlayerTest, IdsCountUpFromZeroAndAFailedOpenTakesNone)
{
    WriteVideo("a.ptv", m_options);
    VideoManager& videos = VideoManager::Instance();
    EXPECT_EQ(videos.Open("VIDEO/a.ptv"), 0);
    EXPECT_EQ(videos.Open("VIDEO/missing.ptv"), -1);
    EXPECT_EQ(videos.Open("VIDEO/a.ptv"), 1);
    EXPECT_EQ(videos.Open("VIDEO/a.ptv"), 2);
    uint16_t channels = 0;
    uint32_t rate = 0;
    ASSERT_TRUE(videos.GetTrackFormat(1, channels, rate));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 22050u);
    uint8_t pcm[4096];
    EXPECT_EQ(videos.ReadAudio(1, pcm, sizeof(pcm)), 1);
    videos.Close(1);
    videos.Close(1);
    videos.Close(77);
    EXPECT_EQ(videos.Find(1), nullptr);
    EXPECT_EQ(videos.ReadAudio(1, pcm, sizeof(pcm)), 0);
    EXPECT_FALSE(videos.GetTrackFormat(1, channels, rate));
    EXPECT_NE(videos.Find(2), nullptr);
}

TEST_F(VideoPlayerTest, PicturesFollowTheSoundClock)
{
    WriteVideo("a.ptv", m_options);
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/a.ptv");
    VideoClip* clip = videos.Find(id);
    ASSERT_NE(clip, nullptr);
    FakeSceneSound sound;
    clip->SetSound(&sound);
    const double frame = 1.0 / m_options.fps;
    const VideoClip::Frame* picture = nullptr;

    // The sound has not started: nothing to show, but the video goes on.
    EXPECT_EQ(clip->SelectFrame(picture), 0);
    EXPECT_EQ(picture, nullptr);
    // Frame 0 is never shown; frame 1 is due from the start.
    sound.m_dPosition = 0.0;
    EXPECT_EQ(clip->SelectFrame(picture), 0);
    ASSERT_EQ(clip->SelectFrame(picture), 1);
    EXPECT_EQ(BarLeft(picture->picture), introvideo::BarX(m_options, 1));
    // A jump drops the pictures in between.
    sound.m_dPosition = 20.5 * frame;
    ASSERT_EQ(clip->SelectFrame(picture), 1);
    EXPECT_EQ(BarLeft(picture->picture), introvideo::BarX(m_options, 21));
    // Past the last picture the video is over.
    sound.m_dPosition = 100.0;
    EXPECT_EQ(clip->SelectFrame(picture), -1);
    RefPtr<API3DBaseTexture> texture;
    EXPECT_FALSE(clip->Update(texture));
    clip->SetSound(nullptr);
}

TEST_F(VideoPlayerTest, AVideoWithoutSoundEndsAtOnce)
{
    introvideo::Options silent = m_options;
    silent.audio = false;
    WriteVideo("silent.ptv", silent);
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/silent.ptv");
    ASSERT_EQ(id, 0);
    RefPtr<API3DBaseTexture> texture;
    EXPECT_FALSE(videos.Update(id, texture));
    uint8_t pcm[64];
    EXPECT_EQ(videos.ReadAudio(id, pcm, sizeof(pcm)), -1);
}

// The engine gave the sound track no sound (no device, no voice left): the
// pictures follow the clip's own clock, moved on by each frame's real step,
// and the video ends after its length rather than standing still.
TEST_F(VideoPlayerTest, AVideoWhoseSoundTheEngineDidNotGivePlaysOnItsOwnClockAndEnds)
{
    WriteVideo("a.ptv", m_options);
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/a.ptv");
    ASSERT_GE(id, 0);
    ASSERT_EQ(videos.Find(id)->GetSound(), nullptr);
    const float step = 1.0f / float(m_options.fps);
    const float saved = CurrentFrame().fRealStep;
    CurrentFrame().fRealStep = step;
    RefPtr<API3DBaseTexture> texture;
    int updates = 0;
    // Generous: twice the frames the video has.
    while (updates < 2 * m_options.frames && videos.Update(id, texture))
        ++updates;
    CurrentFrame().fRealStep = saved;
    EXPECT_LT(updates, 2 * m_options.frames) << "the video never ended";
    EXPECT_GE(updates, m_options.frames - 2) << "it ended before its length";
    EXPECT_NEAR(videos.Find(id)->GetClock(), double(updates) * step, 1e-3) << "the clock went with the steps";
}

TEST_F(VideoPlayerTest, ASoundTrackOfThreeChannelsEndsInsteadOfHanging)
{
    std::vector<int16_t> pcm(3 * 22050, 1000);
    const std::vector<uint8_t> bytes = vorbiswriter::EncodeVorbis(pcm, 3, 22050);
    ASSERT_FALSE(bytes.empty());
    m_dir.write("GAMEDATA/VIDEO/three.ptv", std::string(bytes.begin(), bytes.end()));
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/three.ptv");
    ASSERT_EQ(id, 0);
    uint8_t buffer[4000];
    int reads = 0;
    while (videos.ReadAudio(id, buffer, sizeof(buffer)) == 1)
        ++reads;
    // 132,300 bytes of sound in reads of 4,000 (each read's last part cut to silence).
    EXPECT_GE(reads, 33);
    EXPECT_LE(reads, 34);
}

TEST(YuvConversion, KnownValuesGiveTheFormulaBytes)
{
    const struct {
        uint8_t y, u, v;
        uint8_t b, g, r;
    } cases[] = {
        {100, 178, 98, 186, 105, 58},  // u 50, v -30
        {250, 255, 128, 255, 208, 250}, // blue clamps at 255
        {10, 0, 0, 0, 142, 0},          // u and v -128: blue and red clamp at 0
        {128, 128, 128, 128, 128, 128},
    };
    for (const auto& c : cases) {
        uint8_t y[4] = {c.y, c.y, c.y, c.y};
        uint8_t u[1] = {c.u}, v[1] = {c.v};
        video::YuvPicture picture;
        picture.yWidth = picture.yHeight = picture.yStride = 2;
        picture.uvWidth = picture.uvHeight = picture.uvStride = 1;
        picture.y = y;
        picture.u = u;
        picture.v = v;
        uint8_t out[16] = {};
        ConvertYuvToBgra(picture, out, 8, 2, 2);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(out[4 * p + 0], c.b) << int(c.y);
            EXPECT_EQ(out[4 * p + 1], c.g) << int(c.y);
            EXPECT_EQ(out[4 * p + 2], c.r) << int(c.y);
            EXPECT_EQ(out[4 * p + 3], 255);
        }
    }
}

// Wide rows go through the whole-row path; each pixel must still be what a
// picture of that one pixel gives, also where the chroma planes are short.
TEST(YuvConversion, WideRowsGiveEachPixelsOwnBytes)
{
    constexpr int kW = 53, kH = 3, kUvW = 20, kUvH = 2;
    std::vector<uint8_t> y(kW * kH), u(kUvW * kUvH), v(kUvW * kUvH);
    uint32_t seed = 7;
    auto next = [&seed] { return uint8_t((seed = seed * 214013u + 2531011u) >> 16); };
    for (uint8_t& b : y)
        b = next();
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = next();
        v[i] = next();
    }
    video::YuvPicture picture{kW, kH, kW, kUvW, kUvH, kUvW, y.data(), u.data(), v.data()};
    std::vector<uint8_t> out(kW * kH * 4);
    ConvertYuvToBgra(picture, out.data(), kW * 4, kW, kH);
    for (int row = 0; row < kH; ++row) {
        for (int x = 0; x < kW; ++x) {
            const int c = std::min(row >> 1, kUvH - 1) * kUvW + std::min(x >> 1, kUvW - 1);
            uint8_t py = y[size_t(row * kW + x)], pu = u[size_t(c)], pv = v[size_t(c)];
            const video::YuvPicture one{1, 1, 1, 1, 1, 1, &py, &pu, &pv};
            uint8_t expected[4] = {};
            ConvertYuvToBgra(one, expected, 4, 1, 1);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(out[size_t((row * kW + x) * 4 + k)], expected[k]) << row << "," << x << "," << k;
        }
    }
}

} // namespace
