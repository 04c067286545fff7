// One engine step over 64 voices and 8 streams (compare with BM_RawVorbisRead
// for the refill's share), and posting and draining commands from several
// threads against a std::deque behind a std::mutex.
#include "sound/SoundEngine.h"

#include "core/FileSystem.h"
#include "platform/audio/WaveWriter.h"
#include "VorbisWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>

namespace {

// The static's lambda runs on the first call only, so both sound files are encoded and written
// once per process; later calls just copy the path, which ends in a slash.
std::string BenchGameData()
{
    static const std::string folder = [] {
        const auto root = std::filesystem::temp_directory_path() / "korvane-sound-bench";
        std::filesystem::create_directories(root / "gamedata");
        // 44100 * 2 interleaved samples make one second of stereo. EncodeWave takes its length in
        // bytes, hence size() * 2 = 176400.
        std::vector<int16_t> pcm(44100 * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(6000 * std::sin(double(i) * 0.02));
        const std::vector<uint8_t> wav = audio::EncodeWave(audio::PcmFormat(2, 44100), {}, pcm.data(), pcm.size() * 2);
        const std::vector<uint8_t> ogg = vorbiswriter::EncodeVorbis(pcm, 2, 44100);
        std::FILE* f = std::fopen((root / "gamedata/loop.wav").c_str(), "wb");
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
        f = std::fopen((root / "gamedata/music.ogm").c_str(), "wb");
        std::fwrite(ogg.data(), 1, ogg.size(), f);
        std::fclose(f);
        return root.string() + "/";
    }();
    return folder;
}

void BM_EngineTick(benchmark::State& state)
{
    // The 0 keeps a driver already set in the environment; otherwise OpenAL Soft gets its null
    // output, which needs no sound card. This has to come before the device is created.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ProgramFolder = BenchGameData().c_str();
    SoundEngine engine;
    engine.CreateDeviceForTest();
    SoundPlayParams params;
    for (int i = 0; i < 64; ++i)
        engine.StartVoice("loop.wav", float(i) * 0.01f, true, params, true, nullptr);
    // Set only now because the 64 WAV voices above share these params and start without it.
    params.nMask |= SoundPlayParams::Streaming;
    for (int i = 0; i < 8; ++i)
        engine.StartVoice("music.ogm", 0.0f, true, params, true, nullptr);
    engine.DrainQueue();
    for (auto _ : state)
        engine.Tick();
    engine.ReleaseDeviceForTest();
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMicrosecond);

SoundEngine* BenchEngine()
{
    // The benchmark threads share one engine: the first to arrive builds it while the others wait
    // on the static's initialization.
    static SoundEngine* engine = [] {
        auto* e = new SoundEngine();
        e->SetDeviceReadyForTest(true);
        return e;
    }();
    return engine;
}

void BM_EnginePostDrain(benchmark::State& state)
{
    SoundEngine* engine = BenchEngine();
    SoundPlayParams params;
    int n = 0;
    for (auto _ : state) {
        engine->UpdateVoice(7, params, true);
        // Only thread 0 drains, once per 64 of its own posts, so with 4 threads at an equal pace a
        // drain meets about 256 commands.
        if (state.thread_index() == 0 && ++n % 64 == 0)
            engine->DrainQueue();
    }
    // Google Benchmark holds the threads together at the loop's end, so the others have stopped
    // posting by this last drain.
    if (state.thread_index() == 0)
        engine->DrainQueue();
}
BENCHMARK(BM_EnginePostDrain)->Threads(1)->Threads(4);

struct BenchCommand {
    int handle;
    SoundPlayParams params;
};

void BM_DequeMutexPostDrain(benchmark::State& state)
{
    static std::mutex mutex;
    static std::deque<BenchCommand> queue;
    SoundPlayParams params;
    int n = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back({7, params});
        }
        if (state.thread_index() == 0 && ++n % 64 == 0) {
            // Held until the deque is empty, so posting threads wait out the whole drain.
            std::lock_guard<std::mutex> lock(mutex);
            while (!queue.empty()) {
                benchmark::DoNotOptimize(queue.front().handle);
                queue.pop_front();
            }
        }
    }
}
BENCHMARK(BM_DequeMutexPostDrain)->Threads(1)->Threads(4);

} // namespace
