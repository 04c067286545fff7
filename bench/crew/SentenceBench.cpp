// Sentence files and their tracks. Reading: 1,000 sentence files of a line
// of a dozen words (words, phonemes, two mouth tracks, head and eye keys,
// about 2 kB each) read and checked chunk by chunk, against plain stdio
// reads of the same files into a buffer. Tracks: a mouth track of 200 keys
// evaluated at steadily rising times through its cursor, against a binary
// search for the key pair at each time. The ratios are what to watch:
// what checking and decoding cost on top of the reading, and what the
// cursor saves over searching.
// Measured optimised (-O3), CPU time on a busy shared machine: 1,000 files
// read in 189 ms against 14 ms of stdio reads, about 13 times the plain
// copy of the bytes (mapping, checking every chunk and building the
// records); 1,000 rising times through the cursor in 5.4 us against 6.7 us
// with a binary search, the cursor 1.2 times as fast.
#include "crew/CSentence.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 1000;
constexpr int kKeys = 200;

CSentence MakeLine()
{
    CSentence s;
    s.m_sText = "Enemy ship ahead, all hands to your stations and stand by to fire";
    s.m_soundInfo.m_sFile = "SOUNDS\\Speech\\line.wav";
    s.m_fDuration = 4.0f;
    for (int w = 0; w < 12; ++w) {
        WORD_KEY& word = *s.m_words.AddNew();
        word.m_sWord = "word";
        word.m_fStart = float(w) / 3.0f;
        for (int p = 0; p < 4; ++p)
            s.m_phonemes.Add(PHONEME_KEY{uint32_t(p * 7 % 41), word.m_fStart + float(p) / 12.0f, 0.0f});
    }
    for (uint32_t k = 0; k < 2; ++k) {
        MORF_TRACK& track = *s.m_mouthTracks.AddNew();
        track.m_nKey = k;
        for (int i = 0; i < 50; ++i)
            track.m_keys.Add(MORF_KEY{float(i) * 0.08f, float(i % 3) * 0.5f});
    }
    for (int i = 0; i < 12; ++i)
        s.m_headAngles.m_keys.Add(ANGLE_KEY{float3(0.0f, float(i % 2), 0.0f), float(i) / 3.0f});
    return s;
}

struct Files {
    Files()
    {
        folder = std::filesystem::temp_directory_path() / "korvane-sentence-bench";
        std::filesystem::create_directories(folder);
        CSentence line = MakeLine();
        for (int i = 0; i < kFiles; ++i) {
            paths.push_back((folder / ("line" + std::to_string(i) + ".stc")).string());
            SaveSentenceFile(paths.back().c_str(), line);
        }
    }
    ~Files() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    std::vector<std::string> paths;
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void BM_LoadSentenceFiles(benchmark::State& state)
{
    const Files& files = TheFiles();
    for (auto _ : state)
        for (const std::string& path : files.paths) {
            CSentence sentence;
            benchmark::DoNotOptimize(LoadSentenceFile(path.c_str(), sentence));
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_LoadSentenceFiles)->Unit(benchmark::kMillisecond);

void BM_StdioReadFiles(benchmark::State& state)
{
    const Files& files = TheFiles();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state)
        for (const std::string& path : files.paths) {
            FILE* file = std::fopen(path.c_str(), "rb");
            if (!file)
                continue;
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
            std::fclose(file);
        }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StdioReadFiles)->Unit(benchmark::kMillisecond);

MORF_TRACK LongTrack()
{
    MORF_TRACK track;
    for (int i = 0; i < kKeys; ++i)
        track.m_keys.Add(MORF_KEY{float(i) * 0.05f, float(i % 5) * 0.25f});
    return track;
}

constexpr int kSteps = 1000;
constexpr float kSpan = kKeys * 0.05f;

void BM_TrackCursor(benchmark::State& state)
{
    MORF_TRACK track = LongTrack();
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i)
            benchmark::DoNotOptimize(track.Evaluate(kSpan * float(i) / kSteps));
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_TrackCursor);

void BM_TrackBinarySearch(benchmark::State& state)
{
    const MORF_TRACK track = LongTrack();
    const MORF_KEY* pBegin = track.m_keys.begin();
    const MORF_KEY* pEnd = track.m_keys.end();
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            const float t = kSpan * float(i) / kSteps;
            const MORF_KEY* p =
                std::upper_bound(pBegin, pEnd, t, [](float v, const MORF_KEY& k) { return v < k.fTime; });
            float value;
            if (p == pBegin)
                value = p->fValue;
            else if (p == pEnd)
                value = (p - 1)->fValue;
            else {
                const MORF_KEY& a = *(p - 1);
                const float s = (t - a.fTime) / (p->fTime - a.fTime);
                value = a.fValue * (1.0f - s) + p->fValue * s;
            }
            benchmark::DoNotOptimize(value);
        }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_TrackBinarySearch);

} // namespace
