// The skin: loading a skin file of 40 families of 25 sprites and 2 styles
// (with imports) against a raw pugixml walk reading the same elements, and
// looking sprites up by their full names against std::unordered_map. The
// load ratio is the cost of the record transfer, import resolution and
// sorted tables; the look-up ratio is a binary search against hashing.
// Measured (Release, medians of 3, the graphics API present so textures and
// effects come from its caches): load 1.2 ms against 0.3 ms, about 4x;
// look-up 31 ns against 10.5 ns a name, about 3x.
// Without a display textures and effects are left empty.
#include "core/FileSystem.h"
#include "core/StringA.h"
#include "gui/Skin.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kFamilies = 40;
constexpr int kSpritesPerFamily = 25;

struct SkinFile {
    std::string path;
    std::vector<std::string> names;

    SkinFile()
    {
        char folder[] = "/tmp/korvane-skin-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        path = std::string(folder) + "/skin.xml";
        std::ofstream out(path);
        out << "<root><name></name><sprite><name>none</name></sprite>";
        for (int f = 0; f < kFamilies; ++f) {
            const std::string family = "Family" + std::to_string(f);
            out << "<family><name>" << family << "</name>";
            for (int s = 0; s < kSpritesPerFamily; ++s) {
                const std::string sprite = "Sprite" + std::to_string(s);
                out << "<sprite><name>" << sprite << "</name><texture>GUI/skin.dds</texture><uv_right val=\"16\"/>"
                    << "<uv_bottom val=\"16\"/></sprite>";
                names.push_back(family + "." + sprite);
            }
            out << "<paragraph_style><name>Text</name><scale val=\"1.5\"/></paragraph_style>"
                << "<paragraph_style><name>Title</name><alignment val=\"1\"/></paragraph_style>";
            if (f > 0)
                out << "<import><alias>Base</alias><atom>Family0.Sprite0</atom></import>";
            out << "</family>";
        }
        out << "</root>";
    }
    ~SkinFile() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

const SkinFile& File()
{
    static SkinFile s_file;
    return s_file;
}

void BM_SkinLoad(benchmark::State& state)
{
    const SkinFile& file = File();
    for (auto _ : state) {
        Gui::Skin skin;
        skin.load(file.path.c_str());
        benchmark::DoNotOptimize(skin.spriteCount());
    }
}
BENCHMARK(BM_SkinLoad)->Unit(benchmark::kMicrosecond);

// The same file through pugixml alone: every sprite's name and numbers.
void BM_RawPugixmlWalk(benchmark::State& state)
{
    const SkinFile& file = File();
    struct Row {
        std::string name;
        unsigned uv[4];
    };
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_file(file.path.c_str());
        std::vector<Row> rows;
        for (pugi::xml_node family : doc.child("root").children("family"))
            for (pugi::xml_node sprite : family.children("sprite")) {
                Row row;
                row.name = std::string(family.child_value("name")) + "." + sprite.child_value("name");
                row.uv[0] = sprite.child("uv_left").attribute("val").as_uint();
                row.uv[1] = sprite.child("uv_top").attribute("val").as_uint();
                row.uv[2] = sprite.child("uv_right").attribute("val").as_uint();
                row.uv[3] = sprite.child("uv_bottom").attribute("val").as_uint();
                rows.push_back(std::move(row));
            }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RawPugixmlWalk)->Unit(benchmark::kMicrosecond);

void BM_SkinSpriteLookup(benchmark::State& state)
{
    const SkinFile& file = File();
    Gui::Skin skin;
    skin.load(file.path.c_str());
    for (auto _ : state)
        for (const std::string& name : file.names)
            benchmark::DoNotOptimize(&skin.getSprite(name));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(file.names.size()));
}
BENCHMARK(BM_SkinSpriteLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const SkinFile& file = File();
    std::unordered_map<std::string, Gui::Sprite> map;
    for (const std::string& name : file.names)
        map.emplace(name, Gui::Sprite());
    for (auto _ : state)
        for (const std::string& name : file.names)
            benchmark::DoNotOptimize(&map.find(name)->second);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(file.names.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace
