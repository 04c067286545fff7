// The sound thread reads a video's sound while the main thread shows its
// pictures and closes it (also under TSan).
#include "soundscene/VideoManager.h"

#include "core/FileSystem.h"

#include "../sound/FakeSceneSound.h"
#include "IntroVideoWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(VideoThread, SoundReadsBesidePictureUpdatesAndTheCloseThread)
{
    testsupport::TempDir dir;
    const StringA saved = ProgramFolder;
    ProgramFolder = (dir.str() + "/").c_str();
    introvideo::Options options;
    const std::vector<uint8_t> bytes = introvideo::Encode(options);
    dir.write("GAMEDATA/VIDEO/a.ptv", std::string(bytes.begin(), bytes.end()));
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/a.ptv");
    ASSERT_EQ(id, 0);
    FakeSceneSound sound;
    sound.m_dPosition = 0.0;
    videos.Find(id)->SetSound(&sound);

    std::atomic<int> reads{0};
    std::thread reader([&] {
        uint8_t pcm[256];
        while (GetVideoSoundTracks()->ReadAudio(id, pcm, sizeof(pcm)) == 1)
            ++reads;
    });
    // Pictures decoded while the thread reads sound from the same file.
    while (reads.load() == 0)
        std::this_thread::yield();
    RefPtr<API3DBaseTexture> texture;
    for (int i = 0; i < 40 && videos.Update(id, texture); ++i)
        sound.m_dPosition = sound.m_dPosition.load() + 1.0 / options.fps;
    videos.Find(id)->SetSound(nullptr);
    videos.Close(id); // the reader then gets 0 and stops
    reader.join();
    EXPECT_GT(reads.load(), 0);
    VideoManager::DestroyInstance();
    ProgramFolder = saved;
}

// The engine answers a sound's play position under the lock its thread holds
// while it reads a video's sound, so the answer waits for such a read.
class EngineLockedSound : public FakeSceneSound {
public:
    explicit EngineLockedSound(int32_t nVideoId) : m_nVideoId(nVideoId) {}
    double GetPlayPosition() const override
    {
        auto read = std::async(std::launch::async, [id = m_nVideoId] {
            uint8_t pcm[64];
            return GetVideoSoundTracks()->ReadAudio(id, pcm, sizeof(pcm));
        });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ++m_nStalls;
            m_stalled.push_back(std::move(read)); // finishes once the table lets go
        }
        return FakeSceneSound::GetPlayPosition();
    }
    mutable std::atomic<int> m_nStalls{0};

private:
    int32_t m_nVideoId;
    mutable std::vector<std::future<int>> m_stalled;
};

TEST(VideoThread, PicturesAskTheSoundsPositionWithoutHoldingTheTable)
{
    testsupport::TempDir dir;
    const StringA saved = ProgramFolder;
    ProgramFolder = (dir.str() + "/").c_str();
    introvideo::Options options;
    const std::vector<uint8_t> bytes = introvideo::Encode(options);
    dir.write("GAMEDATA/VIDEO/a.ptv", std::string(bytes.begin(), bytes.end()));
    VideoManager& videos = VideoManager::Instance();
    const int32_t id = videos.Open("VIDEO/a.ptv");
    ASSERT_GE(id, 0);
    {
        EngineLockedSound sound(id);
        sound.m_dPosition = 0.0;
        videos.Find(id)->SetSound(&sound);
        RefPtr<API3DBaseTexture> texture;
        for (int i = 0; i < 3; ++i) {
            videos.Update(id, texture);
            sound.m_dPosition = sound.m_dPosition.load() + 1.0 / options.fps;
        }
        EXPECT_EQ(sound.m_nStalls.load(), 0) << "the sound thread's read waited for the picture update";
        videos.Find(id)->SetSound(nullptr);
    }
    videos.Close(id);
    VideoManager::DestroyInstance();
    ProgramFolder = saved;
}

} // namespace
