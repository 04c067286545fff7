// Filling lists with 1,000 rows and one resize of them, against the flat
// loop of the layout benchmark (BM_FlatColumnRects), which computes the same
// 1,000 rectangles.
//
// Measured (release build, cores 0-5 shared with other builds, CPU time):
// the flat loop takes 0.63 us; a list container's 1,000 entries and one
// resize take 1.9 ms, about 3,000 times the flat loop; a list box's
// 1,000 records and one resize take 140 ms, about 220,000 times. Both are
// quadratic by design: every entry added grows its container, which places
// every entry again, and a list box's table also asks every row for its size
// at each row attached. Before the table kept running sums of its rows, each
// row's place was summed afresh and the list box took 870 ms.
#include "gui/ListBox.h"
#include "gui/ListContainer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kRows = 1000;
constexpr float kRowHeight = 0.05f;
constexpr float kListWidth = 80.0f;
constexpr float kListHeight = 40.0f;

// A fresh list container takes 1,000 entries, then is resized once.
void BM_ListContainerPushAndResize(benchmark::State& state)
{
    for (auto _ : state) {
        RefPtr<Gui::ListContainer> list = Gui::ListContainer::create();
        list->setSizeRequest(kListWidth, kListHeight);
        list->pushEntries(kRows, kRowHeight);
        list->setSizeRequest(kListWidth + 1.0f, kListHeight);
        benchmark::DoNotOptimize(list->getEntryCont(kRows - 1)->windowRect());
    }
}
BENCHMARK(BM_ListContainerPushAndResize)->Unit(benchmark::kMillisecond);

// A list box shows a data set of 1,000 records, then is resized once.
void BM_ListBoxSetDataAndResize(benchmark::State& state)
{
    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    std::vector<RefPtr<Gui::Widget>> rows;
    for (uint32_t i = 0; i < kRows; ++i) {
        rows.push_back(Gui::Widget::create());
        rows.back()->setSizeRequest(5.0f, kRowHeight);
        data->addRecord(rows.back().Get());
    }
    RefPtr<Gui::ListBox> box = Gui::ListBox::create();
    float width = kListWidth;
    for (auto _ : state) {
        box->setSizeRequest(kListWidth, kListHeight);
        box->setData(data.Get());
        width = width == kListWidth ? kListWidth + 1.0f : kListWidth;
        box->setSizeRequest(width, kListHeight);
        benchmark::DoNotOptimize(rows.back()->windowRect());
    }
    box->setData(nullptr);
}
BENCHMARK(BM_ListBoxSetDataAndResize)->Unit(benchmark::kMillisecond);

} // namespace
