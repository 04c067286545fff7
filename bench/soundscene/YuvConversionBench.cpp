// A 1280 x 720 picture from YUV to BGRA against a plain loop that only
// copies the luma into all four bytes: the cost of the colour formulas.
// Ratio 7.9x before (pixel by pixel with a clamp per channel), 0.4-0.6x
// after (sixteen pixels at a time in 16-bit lanes; the pixel loop is left
// for the row's end and short chroma planes).
#include "soundscene/TexturePair.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct BenchPicture {
    std::vector<uint8_t> y = std::vector<uint8_t>(kWidth * kHeight, 90);
    std::vector<uint8_t> u = std::vector<uint8_t>(kWidth * kHeight / 4, 140);
    std::vector<uint8_t> v = std::vector<uint8_t>(kWidth * kHeight / 4, 110);
    video::YuvPicture picture{kWidth, kHeight, kWidth, kWidth / 2, kHeight / 2, kWidth / 2, y.data(), u.data(), v.data()};
};

void BM_YuvToBgra(benchmark::State& state)
{
    BenchPicture p;
    std::vector<uint8_t> rows(kWidth * kHeight * 4);
    for (auto _ : state) {
        ConvertYuvToBgra(p.picture, rows.data(), kWidth * 4, kWidth, kHeight);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_YuvToBgra)->Unit(benchmark::kMicrosecond);

void BM_LumaCopyLoop(benchmark::State& state)
{
    BenchPicture p;
    std::vector<uint8_t> rows(kWidth * kHeight * 4);
    for (auto _ : state) {
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint8_t l = p.y[size_t(i)];
            rows[size_t(i) * 4 + 0] = rows[size_t(i) * 4 + 1] = rows[size_t(i) * 4 + 2] = l;
            rows[size_t(i) * 4 + 3] = 255;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_LumaCopyLoop)->Unit(benchmark::kMicrosecond);

} // namespace
