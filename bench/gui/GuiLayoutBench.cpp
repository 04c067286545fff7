// Packing 1,000 children into a column and one resize of it, against a flat
// loop that computes the same 1,000 rectangles.
//
// Measured (ASan build, two busy cores): the box takes about N times the
// flat loop. Packing is quadratic by design: each child added asks the box
// for its new desired size, which sums every child, and the box then places
// every child again.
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
