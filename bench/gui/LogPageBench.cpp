// A console page fed 10,000 lines of 80 characters and laid out once, as a
// page is between two frames when a script prints a burst, against the fair
// reference: the same lines appended to a std::string, then one label laid
// out over the same newest 64 KiB that the page keeps. Both lay out with the
// console's own font style (run under Xvfb: the fonts need the device).
//
// Measured (Release, Mesa's software renderer, machine shared with other
// builds, medians of 3): the page takes 0.76 ms against 1.76 ms for the
// reference, about 0.4x: the page never holds more than its kept text and a
// slack, while the reference grows one string to the whole 800 KB. Before
// the slack, each append past the kept size moved the whole kept text, and
// the page took 9.9 ms, about 5x the reference.
#include "BenchGraphics.h"

#include "gui/Label.h"
#include "gui/LogDump.h"
#include "gui/Skin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 10000;
constexpr size_t kLineLength = 80;

std::string Line()
{
    std::string line(kLineLength - 1, 'x');
    for (size_t i = 0; i < line.size(); i += 8)
        line[i] = ' ';
    return line + '\n';
}

bool Ready(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return false;
    }
    Gui::Skin::getInstance();
    return true;
}

void BM_LogPageAppendAndLayout(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string line = Line();
    for (auto _ : state) {
        RefPtr<Gui::LogDump> page = Gui::LogDump::create();
        for (int i = 0; i < kLines; ++i)
            page->append(std::string_view(line));
        page->layoutText();
        benchmark::DoNotOptimize(page->text().c_str());
    }
}
BENCHMARK(BM_LogPageAppendAndLayout)->Unit(benchmark::kMillisecond);

void BM_StringAppendAndLabelLayout(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string line = Line();
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < kLines; ++i)
            text += line;
        StringA kept(text.c_str() + text.size() - Gui::LogDump::kKeptBytes);
        RefPtr<Gui::Label> label = Gui::Label::createWithText(&kept);
        label->setStyle("Debugger.Log.Font");
        label->relayout();
        benchmark::DoNotOptimize(label.Get());
    }
}
BENCHMARK(BM_StringAppendAndLabelLayout)->Unit(benchmark::kMillisecond);

} // namespace
