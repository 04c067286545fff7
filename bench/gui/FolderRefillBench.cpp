// Refilling the file explorer from a folder of 10,000 files: listing and
// sorting the names the mask takes, against std::filesystem iteration plus
// std::sort of the same names (the fair reference: read the folder, keep the
// files, order them); and the whole refill, which also builds a label per
// file and gives the rows to the list box.
//
// Measured (Release, cores 0-5 shared with other builds, medians of 3): the
// listing takes 18 ms against 11 ms for the reference, about 1.6x (the
// engine path is resolved case-insensitively and every name is matched
// against the pattern); the whole refill takes 1.4 s, about 80x the listing:
// ten thousand labels are made, measured and laid out as table rows.
#include "core/StringA.h"
#include "gui/FileExplorer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;

struct TenThousandFiles {
    std::filesystem::path folder;

    TenThousandFiles()
    {
        char name[] = "/tmp/korvane-folder-bench-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        folder = name;
        // Names out of order, so that the sort has work to do.
        for (int i = 0; i < kFiles; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "file%05d.dat", (i * 7919) % kFiles);
            std::FILE* f = std::fopen((folder / file).c_str(), "w");
            if (!f)
                std::abort();
            std::fclose(f);
        }
    }
    ~TenThousandFiles() { std::filesystem::remove_all(folder); }
    StringA path() const { return (folder.string() + "/").c_str(); }
};

const TenThousandFiles& Folder()
{
    static const TenThousandFiles folder;
    return folder;
}

void BM_ExplorerListing(benchmark::State& state)
{
    const StringA path = Folder().path();
    for (auto _ : state) {
        std::vector<std::string> names = Gui::FileExplorer::matchingFiles(path, "*.*");
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ExplorerListing)->Unit(benchmark::kMillisecond);

void BM_FilesystemIterateAndSort(benchmark::State& state)
{
    const std::filesystem::path folder = Folder().folder;
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
            if (!entry.is_directory())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_FilesystemIterateAndSort)->Unit(benchmark::kMillisecond);

void BM_ExplorerRefill(benchmark::State& state)
{
    RefPtr<Gui::FileExplorer> explorer = Gui::FileExplorer::create();
    explorer->setSizeRequest(80.0f, 60.0f);
    explorer->setPath(Folder().path());
    for (auto _ : state)
        explorer->refresh();
}
BENCHMARK(BM_ExplorerRefill)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
