// Reading every shipped particle effect against the plainest code that reads
// the same bytes: a raw pugixml parse of each file. Run from a built tree
// (the effects' meshes come from the built game data).
//
// Ratio (Release, pinned, minimum of 5 repetitions on a loaded machine):
// 19x when first reported, 5.5x before the layers were read in place
// (each 60 KB layer record was made, copied and grown into: some 5 MB of
// writes a pass), 5.0x after. The reference does less than a load must: it
// parses the XML only, while each of the 19 layers also finds and reads
// its mesh file (particle.vq, debris.vq) and finds its textures through the
// search folders; those lookups are the file-lookup pair's.
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "view/ParticleEffectDesc.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ParticleFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVANE_GAMEDATA_DIR) + "/PARTICLES"))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path().string());
    return files;
}

void UseBuiltGameData()
{
    std::string folder = KORVANE_GAMEDATA_DIR;
    ProgramFolder = folder.substr(0, folder.rfind("gamedata")).c_str();
    CFileSystem::DestroyInstance();
}

void BM_LoadParticleEffects(benchmark::State& state)
{
    UseBuiltGameData();
    const std::vector<std::string> files = ParticleFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            XmlDocument doc(StringA(file.c_str()), false);
            ParticleEffectDesc effect;
            effect.LoadXml(doc);
            benchmark::DoNotOptimize(effect.particles.GetSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}
BENCHMARK(BM_LoadParticleEffects);

void BM_RawParseOfTheSameFiles(benchmark::State& state)
{
    const std::vector<std::string> files = ParticleFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_file(file.c_str(), XmlDocument::kParseOptions));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}
BENCHMARK(BM_RawParseOfTheSameFiles);

} // namespace
