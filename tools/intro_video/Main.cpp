// Writes the intro video: intro_video <output.ogv>
#include "IntroVideoWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: intro_video <output.ogv>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = introvideo::Encode({});
    if (bytes.empty()) {
        std::fprintf(stderr, "intro_video: the encoder refused the video\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), error);
    const std::filesystem::path temp = out.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "intro_video: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temp, out, error);
    if (error) {
        std::fprintf(stderr, "intro_video: cannot write %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
