// The tactical map's nautical grid on the worst view it can be given: the
// smallest scale, maximised over the whole screen and turned by 45 degrees,
// so that its lines cross the widest sea. One frame is the grid's requests
// to the GUI renderer (queued, no device). The counters set the lines drawn
// against the count the view's bounding box gives: every whole cell across
// it, plus the margin cell and the closing line on each side.
#include "core/Matrix.h"
#include "gui/Renderer.h"
#include "screens/Grid.h"
#include "screens/Map.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kAspect = 4.0f / 3.0f;
constexpr float kTurn = std::numbers::pi_v<float> / 4.0f;

// The map's full transform: turned and scaled, then the maximised map's
// flip and aspect.
float3x2 WorstView()
{
    const float s = Gui::Map::kMinScale, c = std::cos(kTurn), n = std::sin(kTurn);
    const float3x2 turned({s * c, s * n}, {-s * n, s * c}, {0.0f, 0.0f});
    const float3x2 maximised({-1.0f, 0.0f}, {0.0f, kAspect}, {0.0f, 0.0f});
    return turned * maximised;
}

// The screen's corners seen in map space span half extents 1 / s and
// 1 / (s k), turned: the bounding box of that rectangle in cells, with two
// more lines each way for the margins.
double AnalyticLines()
{
    const double s = Gui::Map::kMinScale, c = std::cos(double(kTurn)), n = std::sin(double(kTurn));
    const double hx = 1.0 / s, hy = 1.0 / (s * kAspect);
    const double across = 2.0 * (hx * std::fabs(c) + hy * std::fabs(n));
    const double up = 2.0 * (hx * std::fabs(n) + hy * std::fabs(c));
    return std::ceil(across / Gui::Grid::kCell) + 3.0 + std::ceil(up / Gui::Grid::kCell) + 3.0;
}

void BM_MapGridWorstView(benchmark::State& state)
{
    RefPtr<Gui::Grid> grid = Gui::Grid::create();
    grid->setMapTransform(WorstView());
    Gui::Renderer renderer(nullptr);
    uint32_t queued = 0;
    for (auto _ : state) {
        renderer.beginFrame();
        grid->render(renderer);
        queued = renderer.queuedQuads();
        renderer.flush();
        benchmark::DoNotOptimize(queued);
    }
    state.counters["lines_drawn"] = double(grid->drawnLines());
    state.counters["lines_wanted"] = double(grid->wantedLines());
    state.counters["lines_analytic"] = AnalyticLines();
    state.counters["line_cap"] = double(Gui::Grid::LineCap(kAspect));
    state.counters["quads_per_frame"] = double(queued);
}
BENCHMARK(BM_MapGridWorstView);

} // namespace
