// A script walking a list of 1,000 widget records by index through
// "ListData.getRecord", against the same walk through a bound lookup into a
// std::vector of the widgets; read the pair as a ratio.
#include "BenchPython.h"

#include "gui/Label.h"
#include "gui/ListData.h"
#include "script/GuiScriptObjects.h"

#include <Python.h>
#include <benchmark/benchmark.h>
#include <boost/python.hpp>

#include <cstdint>
#include <vector>

namespace {

namespace bp = boost::python;

constexpr uint32_t kRecords = 1000;

// The reference: the widgets by index in a vector, handed out as the list
// hands them out.
struct WidgetVector {
    bp::object getRecord(uint32_t nIndex) const {
        return nIndex < widgets.size() ? GuiWidgetScriptObject(widgets[nIndex].Get()) : bp::object();
    }
    std::vector<RefPtr<Gui::Widget>> widgets;
};

bp::object& BenchNamespace() {
    static bp::object* s_pNamespace = [] {
        StartBenchPython();
        PyObject* pModule = PyModule_New("_bench_lists");
        PyDict_SetItemString(PyImport_GetModuleDict(), "_bench_lists", pModule);
        bp::scope lists{bp::object(bp::handle<>(pModule))};
        bp::class_<WidgetVector, boost::noncopyable>("WidgetVector", bp::no_init)
            .def("getRecord", &WidgetVector::getRecord);
        auto* pNamespace = new bp::object(bp::dict());
        (*pNamespace)["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        bp::exec("import _hud\n"
                 "def walk(records, count):\n"
                 "    found = 0\n"
                 "    for i in range(count):\n"
                 "        found += records.getRecord(i) is not None\n"
                 "    return found\n",
                 *pNamespace, *pNamespace);
        return pNamespace;
    }();
    return *s_pNamespace;
}

void Walk(benchmark::State& state, const bp::object& records) {
    bp::object walk = BenchNamespace()["walk"];
    int64_t nFound = 0;
    for (auto _ : state)
        nFound += bp::extract<int64_t>(walk(records, kRecords))();
    state.counters["found"] = benchmark::Counter(static_cast<double>(nFound), benchmark::Counter::kAvgIterations);
}

void BM_ScriptWalksListData(benchmark::State& state) {
    BenchNamespace();
    RefPtr<Gui::WidgetListData> pData = Gui::WidgetListData::create();
    for (uint32_t i = 0; i < kRecords; ++i)
        pData->addRecord(Gui::Label::create().Get());
    Walk(state, GuiListDataScriptObject(pData.Get()));
}
BENCHMARK(BM_ScriptWalksListData);

void BM_ScriptWalksWidgetVector(benchmark::State& state) {
    BenchNamespace();
    WidgetVector vector;
    for (uint32_t i = 0; i < kRecords; ++i)
        vector.widgets.emplace_back(Gui::Label::create().Get());
    Walk(state, bp::object(bp::ptr(&vector)));
}
BENCHMARK(BM_ScriptWalksWidgetVector);

} // namespace
