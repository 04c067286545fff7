// The tactical map's order lines: a frame's 256 tapered quads written and
// sent to the line batch's dynamic buffer with one discard lock, against
// the same 12,288 bytes sent straight to a GL buffer with glBufferSubData
// (the least any upload of them must do). The ratio is the cost of the
// graphics API's lock over the driver's own copy. Measured (Release,
// software GL, machine at load about 10): 2.62 us against 2.38 us, 1.10x.
//
// Needs a display (run under Xvfb) and a built tree; measure an optimised
// build, e.g. bench_screens --benchmark_filter=Lines.
#include "../view/BenchGraphics.h"

#include "screens/MapOverlays.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

namespace {

// 256 lines fanned out over the map.
std::array<Gui::MapLine, Gui::MapOverlays::kMaxLines> Lines()
{
    std::array<Gui::MapLine, Gui::MapOverlays::kMaxLines> lines;
    for (uint32_t i = 0; i < lines.size(); ++i)
        lines[i] = {{50.0f, 50.0f}, {float(i % 100), float(i / 100) * 40.0f}, 0xFF00FF00};
    return lines;
}

void BM_MapLinesDiscardLock(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    Gui::MapOverlays overlays;
    const auto lines = Lines();
    for (auto _ : state) {
        Gui::ColoredVertex* pOut = overlays.lineVertices();
        for (uint32_t i = 0; i < lines.size(); ++i)
            Gui::WriteLineQuad(lines[i], pOut + 4 * i);
        benchmark::DoNotOptimize(overlays.uploadLines(uint32_t(lines.size())));
    }
    glFinish();
}
BENCHMARK(BM_MapLinesDiscardLock);

void BM_MapLinesRawSubData(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    const auto lines = Lines();
    std::array<Gui::ColoredVertex, Gui::MapOverlays::kLineVertices> vertices;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof vertices), nullptr, GL_DYNAMIC_DRAW);
    for (auto _ : state) {
        for (uint32_t i = 0; i < lines.size(); ++i)
            Gui::WriteLineQuad(lines[i], &vertices[4 * i]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof vertices), vertices.data());
        benchmark::ClobberMemory();
    }
    glFinish();
    glDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_MapLinesRawSubData);

} // namespace
