// Writes the intro video: intro_video <output.ogv>
// or a few small videos of every pixel format, with and without sound, as
// seeds for the video-file fuzz target: intro_video --seeds <folder>
#include "IntroVideoWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Written to a temporary name and renamed: a stopped build leaves no half file.
bool WriteWhole(const std::filesystem::path& out, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "intro_video: the encoder refused the video\n");
        return false;
    }
    std::error_code error;
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), error);
    const std::filesystem::path temp = out.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "intro_video: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    std::filesystem::rename(temp, out, error);
    if (error) {
        std::fprintf(stderr, "intro_video: cannot write %s: %s\n", out.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool WriteSeeds(const std::filesystem::path& folder) {
    struct Seed {
        const char* name;
        introvideo::Options options;
    };
    const Seed seeds[] = {
        {"sound-420.ptv", {32, 24, 4, 8, 0, true}},
        {"silent-422.ptv", {20, 12, 3, 12, 2, false}},
        {"sound-444.ptv", {16, 16, 2, 4, 3, true}},
    };
    for (const Seed& seed : seeds)
        if (!WriteWhole(folder / seed.name, introvideo::Encode(seed.options)))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0)
        return WriteSeeds(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: intro_video <output.ogv> | intro_video --seeds <folder>\n");
        return 2;
    }
    return WriteWhole(argv[1], introvideo::Encode({})) ? 0 : 1;
}
