// Packing 1,000 children into a column and one resize of it, against a flat
// loop that computes the same 1,000 rectangles.
//
// Measured (release build, cores 0-5 shared with other builds): packing and
// one resize take about 20,000 times the flat loop (19 ms against 0.9 us).
// Packing is quadratic by design: each child added asks the box for its new
// desired size, which sums every child, and the changed size places every
// child again. A resize alone of the packed column takes about 30 times the
// flat loop (27 us): each child's rectangle goes through its change
// notifications.
#include "gui/Box.h"
#include "gui/GuiRect.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kChildren = 1000;
constexpr float kChildWidth = 5.0f;
constexpr float kChildHeight = 0.05f;
constexpr float kResizedWidth = 80.0f;

std::vector<RefPtr<Gui::Widget>> MakeChildren()
{
    std::vector<RefPtr<Gui::Widget>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(Gui::Widget::create());
        children.back()->setSizeRequest(kChildWidth, kChildHeight);
    }
    return children;
}

void BM_VBoxPackAndResize(benchmark::State& state)
{
    const std::vector<RefPtr<Gui::Widget>> children = MakeChildren();
    for (auto _ : state) {
        RefPtr<Gui::VBox> box = Gui::VBox::create();
        for (const RefPtr<Gui::Widget>& child : children)
            box->packEnd(child.Get(), true, Gui::Box::Shrink, 0.0f, 0.0f);
        box->setSize(kResizedWidth, box->size().y);
        benchmark::DoNotOptimize(children.back()->windowRect());
        box->clear();
    }
}
BENCHMARK(BM_VBoxPackAndResize);

// One resize of a column already packed: every child placed again.
void BM_VBoxResize(benchmark::State& state)
{
    const std::vector<RefPtr<Gui::Widget>> children = MakeChildren();
    RefPtr<Gui::VBox> box = Gui::VBox::create();
    for (const RefPtr<Gui::Widget>& child : children)
        box->packEnd(child.Get(), true, Gui::Box::Shrink, 0.0f, 0.0f);
    float width = kResizedWidth;
    for (auto _ : state) {
        width = width == kResizedWidth ? kResizedWidth + 1.0f : kResizedWidth;
        box->setSize(width, box->size().y);
        benchmark::DoNotOptimize(children.back()->windowRect());
    }
    box->clear();
}
BENCHMARK(BM_VBoxResize);

// The same rectangles: one column, each child its height, full width.
void BM_FlatColumnRects(benchmark::State& state)
{
    std::vector<Gui::Rect> rects(kChildren);
    for (auto _ : state) {
        float top = 0.0f;
        for (Gui::Rect& rect : rects) {
            rect = {0.0f, top, kResizedWidth, top + kChildHeight};
            top += kChildHeight;
        }
        benchmark::DoNotOptimize(rects.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlatColumnRects);

} // namespace
