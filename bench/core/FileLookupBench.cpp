// A data-file lookup that walks five search folders (the newest folder and
// its ancestors down to the game-data root) against one stat() of the path.
// 7-11x, with the listings cached: the four folders that lack the file each
// cost one stat to see whether the folder changed since it was listed (a
// file written since must be found), and the folder that has it one stat to
// prove the file is still there: five stats against one, plus the path text.
#include "core/FileSystem.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

class LookupTree {
public:
    LookupTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "Prog/gamedata/Missions/Campaign/Episode1/Intro");
        std::FILE* f = std::fopen((m_root / "Prog/gamedata/Settings.xml").c_str(), "wb");
        std::fclose(f);
        m_sOldProgramFolder = ProgramFolder;
        ProgramFolder = (m_root.string() + "/Prog/").c_str();
        CFileSystem::DestroyInstance();
        CFileSystem::Instance().PushSearchPath(GetGameDataPath() + "MISSIONS\\campaign\\EPISODE1\\intro\\");
    }
    ~LookupTree() {
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
        std::filesystem::remove_all(m_root);
    }
    std::string Direct() const { return (m_root / "Prog/gamedata/Settings.xml").string(); }

private:
    std::filesystem::path m_root;
    StringA m_sOldProgramFolder;
};

void BM_FindFileThroughFiveFolders(benchmark::State& state) {
    LookupTree tree;
    const StringA sName("settings.XML");
    CFileSystem& fs = CFileSystem::Instance();
    if (fs.FindFile(sName, true) == sName)
        state.SkipWithError("lookup failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(fs.FindFile(sName, true));
}
BENCHMARK(BM_FindFileThroughFiveFolders);

void BM_SingleStat(benchmark::State& state) {
    LookupTree tree;
    const std::string path = tree.Direct();
    struct stat st;
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(path.c_str(), &st));
}
BENCHMARK(BM_SingleStat);

} // namespace
