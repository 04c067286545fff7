// The sound thread reads a video's sound while the main thread shows its
// pictures and closes it (also under TSan).
#include "soundscene/VideoManager.h"

#include "core/FileSystem.h"

#include "../sound/FakeSceneSound.h"
#include "IntroVideoWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

} // namespace
