// The road (the torpedo run the shipped start-up plays) as the player sees
// it at 1024x768, with the shipped ocean's clouds against the same road with
// the Clouds bit taken out of the ocean: the time of a frame, as the
// program's own frame report measures frames 200 to 399 (game seconds 10 to
// 20, the boat running in at the transport). The ratio is what the clouds,
// their shadows on the sea and the particles' sunlight add to a frame.
//
// Plays the built program beside this benchmark at a constant frame time
// with the launcher answered; needs a display (run under Xvfb) and an
// optimised build: bench_app --benchmark_filter=RoadFrame.
// Measured (optimised build, software renderer under Xvfb, a machine at load
// average 25 on 8 cores): 80 ms without against 105 ms a frame with the
// clouds, about 1.3x; single plays ranged from 87 to 111 ms without and 107
// to 135 ms with them. Nearly all of it is the sea's shadow items (one more
// pass of the sea's grid for each shaded cloud in view): with the shadows
// switched off the clouds' road measured as the cloudless one (106 against
// 111 ms). Neither plays in real time (50 ms a frame) at this load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path BuiltFolder()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment file without the Clouds bit (1024) in any behaviour word
// of the environments themselves (the sea surfaces' words are small).
std::string WithoutClouds(std::string ocean)
{
    const std::string key = "<behaviour val=\"";
    for (size_t at = ocean.find(key); at != std::string::npos; at = ocean.find(key, at + 1)) {
        const size_t value = at + key.size();
        const size_t end = ocean.find('"', value);
        const unsigned long bits = std::stoul(ocean.substr(value, end - value));
        if (bits > 0xFF)
            ocean.replace(value, end - value, std::to_string(bits & ~1024ul));
    }
    return ocean;
}

// A program folder of its own: the built program and start-up file, links
// to the built game data, and its own copy of the ocean.
class RoadFolder {
public:
    explicit RoadFolder(bool bClouds)
    {
        char name[] = "/tmp/korvane-road-bench-XXXXXX";
        if (!mkdtemp(name))
            return;
        m_root = name;
        const fs::path built = BuiltFolder();
        std::error_code error;
        fs::create_hard_link(built / "korvane", m_root / "korvane", error);
        if (error)
            fs::copy_file(built / "korvane", m_root / "korvane", error);
        fs::copy_file(built / "start.ini", m_root / "start.ini", error);
        const fs::path gamedata = m_root / "gamedata";
        fs::create_directories(gamedata / "ENVIRONMENTS", error);
        for (const auto& entry : fs::directory_iterator(built / "gamedata", error))
            if (entry.path().filename() != "ENVIRONMENTS")
                fs::create_symlink(entry.path(), gamedata / entry.path().filename(), error);
        for (const auto& entry : fs::directory_iterator(built / "gamedata" / "ENVIRONMENTS", error))
            if (entry.path().filename() != "Ocean.xml")
                fs::create_symlink(entry.path(), gamedata / "ENVIRONMENTS" / entry.path().filename(), error);
        const std::string ocean = ReadText(built / "gamedata" / "ENVIRONMENTS" / "Ocean.xml");
        std::ofstream(gamedata / "ENVIRONMENTS" / "Ocean.xml") << (bClouds ? ocean : WithoutClouds(ocean));
        fs::create_directories(m_root / "home", error);
    }
    ~RoadFolder()
    {
        std::error_code error;
        if (!m_root.empty())
            fs::remove_all(m_root, error);
    }

    // Plays the road and returns the milliseconds a frame of the measured
    // stretch took; negative when the program said nothing of it.
    double Play() const
    {
        if (m_root.empty())
            return -1.0;
        const std::string command = "XDG_DATA_HOME='" + (m_root / "home").string() +
                                    "' KORVANE_LAUNCHER_ANSWER=ok KORVANE_LAUNCHER_QUALITY=1 "
                                    "KORVANE_FRAME_REPORT=200:399 ALSOFT_DRIVERS=null '" +
                                    (m_root / "korvane").string() +
                                    "' -windowed -width:1024 -height:768 -constantframetime:0.05 "
                                    "-quitafterframe:400 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return -1.0;
        const std::string log = ReadText(m_root / "home" / "Korvane" / "Korvane.log");
        std::smatch match;
        if (!std::regex_search(log, match, std::regex("Frames 200 to 399: ([0-9.]+) ms a frame")))
            return -1.0;
        return std::stod(match[1].str());
    }

private:
    fs::path m_root;
};

// Argument 1: the shipped ocean with its clouds; 0: the same without.
void BM_RoadFrame(benchmark::State& state)
{
    const RoadFolder folder(state.range(0) != 0);
    for (auto _ : state) {
        const double fMs = folder.Play();
        if (fMs < 0.0) {
            state.SkipWithError("the road was not played (a display and the built program are needed)");
            return;
        }
        state.SetIterationTime(fMs / 1000.0);
    }
}
BENCHMARK(BM_RoadFrame)->ArgName("clouds")->Arg(0)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
