// Stand-alone driver for fuzz targets when libFuzzer is not linked: runs the
// target named by -target=NAME on every file of the given corpus folders, then
// on random mutations of them: -runs=N of them, or as many as the time given by
// -max_total_time=N (seconds) allows (a longer hunt by hand). Crashes surface
// through the sanitizers. The files are read in the order of their names and
// the generator starts from a fixed seed (-seed=N), so a number of runs is the
// same set of inputs on every machine and a failure found in CI comes back.
#include "FuzzTargets.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void runOne(FuzzEntry target, const Bytes& input) {
    // A copy of exact size, so that reads past the end are caught.
    std::vector<uint8_t> copy(input);
    target(copy.empty() ? nullptr : copy.data(), copy.size());
}

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937& rng) {
    Bytes out = corpus.empty() ? Bytes{} : corpus[rng() % corpus.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        const size_t pos = out.empty() ? 0 : rng() % out.size();
        switch (rng() % 6) {
        case 0: if (!out.empty()) out[pos] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: if (!out.empty()) out[pos] = static_cast<uint8_t>(rng()); break;
        case 2: out.insert(out.begin() + static_cast<long>(pos), static_cast<uint8_t>(rng())); break;
        case 3: if (!out.empty()) out.erase(out.begin() + static_cast<long>(pos)); break;
        case 4: out.resize(pos); break;
        case 5:
            if (!corpus.empty()) {
                const Bytes& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    const size_t from = rng() % other.size();
                    out.insert(out.begin() + static_cast<long>(pos), other.begin() + static_cast<long>(from), other.end());
                }
            }
            break;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    long long runs = -1; // by time
    unsigned seed = 12345;
    const char* name = "";
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
            seconds = std::atof(argv[i] + 16);
            continue;
        }
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::atoll(argv[i] + 6);
            continue;
        }
        if (std::strncmp(argv[i], "-seed=", 6) == 0) {
            seed = static_cast<unsigned>(std::strtoul(argv[i] + 6, nullptr, 10));
            continue;
        }
        if (std::strncmp(argv[i], "-target=", 8) == 0) {
            name = argv[i] + 8;
            continue;
        }
        if (argv[i][0] == '-')
            continue;
        std::error_code ec;
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p, ec)) {
            // A folder lists its files in no fixed order: sorted, every
            // machine mutates the same seeds with the same draws.
            std::vector<std::filesystem::path> inFolder;
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file())
                    inFolder.push_back(e.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            files.push_back(p);
        }
    }
    const FuzzEntry target = FindFuzzTarget(name);
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz: no target named '%s' (give -target=NAME)\n", name);
        return 2;
    }
    std::vector<Bytes> corpus;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    runOne(target, {});
    for (const Bytes& input : corpus)
        runOne(target, input);
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long done = 0;
    while (runs >= 0 ? done < runs : std::chrono::steady_clock::now() < end) {
        runOne(target, mutate(corpus, rng));
        ++done;
    }
    std::printf("fuzz: %zu seeds, %lld mutated runs from seed %u, no crash\n", corpus.size(), done, seed);
    return 0;
}
