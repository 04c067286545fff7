// Any bytes as the video the video screen plays (headers cut short, pages
// out of order, streams without a picture): opened through the program's
// video table and drawn frame after frame on a sound clock running ahead,
// never a crash, and the screen finishes at most once; a file that does not
// open finishes at the first frame. The intro video tool writes the seeds.
#include "app/VideoServicesSeam.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "gui/Renderer.h"
#include "gui/VideoScreen.h"
#include "soundscene/VideoManager.h"

#include "../../sound/FakeSceneSound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path s_folder = fs::temp_directory_path() / ("korvane-fuzz-video-screen-" + std::to_string(getpid()));
    static VideoServicesSeam s_services;
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        ::ProgramFolder = (s_folder.string() + "/").c_str();
        Gui::setVideoServices(&s_services);
        return true;
    }();
    (void)s_bReady;

    std::error_code error;
    fs::create_directories(s_folder / "GAMEDATA" / "VIDEO", error);
    {
        std::ofstream file(s_folder / "GAMEDATA" / "VIDEO" / "fuzz.ptv", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FakeSceneSound clock;
    clock.m_dPosition = 0.0;
    int finished = 0;
    {
        RefPtr<Gui::VideoScreen> screen = Gui::VideoScreen::create();
        screen->signalFinished.connect([&finished] { ++finished; });
        screen->play("VIDEO/fuzz.ptv");
        const bool bOpened = screen->isPlaying();
        if (VideoClip* pClip = VideoManager::Instance().Find(screen->getVideoId()))
            pClip->SetSound(&clock);
        Gui::Renderer renderer(nullptr);
        for (int frame = 0; frame < 64 && screen->isPlaying(); ++frame) {
            clock.m_dPosition = clock.m_dPosition.load() + 0.25;
            screen->render(renderer);
        }
        if (!bOpened) {
            screen->render(renderer);
            if (finished != 1)
                std::abort(); // a video that cannot open still finishes
        }
        screen->render(renderer);
        if (finished > 1)
            std::abort();
        // The clip may outlive the frames: it forgets the clock before it goes.
        if (VideoClip* pClip = VideoManager::Instance().Find(screen->getVideoId()))
            pClip->SetSound(nullptr);
    }
    fs::remove_all(s_folder, error);
    return 0;
}
