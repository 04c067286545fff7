// Filling a 256 x 256 hue-saturation field, as the chooser draws it into its
// image, against a plain loop that converts each pixel on its own.
// Measured (-O2, loaded 8-core machine): field 0.71 ms, plain loop 0.77 ms of
// CPU per fill, ratio 0.93: one conversion per pixel either way; the fill
// only keeps its saturation per row.
#include "editors/CHls.h"
#include "editors/CHueSatChooser.h"

#include "platform/dialogs/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 256;

void BM_ChooserFillsField(benchmark::State& state) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (auto _ : state) {
        CHueSatChooser::FillField(pixels.data(), kSide, kSide, kSide, 0, kSide);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ChooserFillsField);

void BM_PlainConversionLoop(benchmark::State& state) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels[static_cast<size_t>(y) * kSide + x] = dialogs::PixelOf(
                    CHls(static_cast<double>(x) / kSide, 0.5, 1.0 - static_cast<double>(y) / kSide).ToRGB());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PlainConversionLoop);

} // namespace
