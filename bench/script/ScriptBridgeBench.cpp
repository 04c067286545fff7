// The scripting bridge against the bare interpreter. Each pair is read as a
// ratio: the engine's path first, the hand-written baseline after it.
#include "BenchPython.h"

#include "app/MissionScript.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Vector.h"
#include "script/PythonInterpreter.h"
#include "script/SignalBridge.h"

#include <Python.h>
#include <benchmark/benchmark.h>
#include <boost/python.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

std::vector<float3> EchoFloat3Vector(const std::vector<float3>& values) {
    return values;
}

// The shared interpreter and a module of bench helpers.
void StartBridgeBench() {
    static const bool s_bStarted = [] {
        StartBenchPython();
        PyObject* pModule = PyModule_New("_bench");
        PyDict_SetItemString(PyImport_GetModuleDict(), "_bench", pModule);
        bp::scope bench{bp::object(bp::handle<>(pModule))};
        bp::def("echo_float3_vector", &EchoFloat3Vector);
        return true;
    }();
    (void)s_bStarted;
}

// A function defined by script text.
PyObject* ScriptFunction(const char* pszCode, const char* pszName) {
    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pResult = PyRun_String(pszCode, Py_file_input, pNamespace, pNamespace);
    if (!pResult) {
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    PyObject* pFunction = PyDict_GetItemString(pNamespace, pszName);
    Py_INCREF(pFunction);
    Py_DECREF(pNamespace);
    return pFunction;
}

void CallEach(benchmark::State& state, PyObject* pFunction) {
    for (auto _ : state) {
        PyObject* pResult = PyObject_CallNoArgs(pFunction);
        benchmark::DoNotOptimize(pResult);
        Py_XDECREF(pResult);
    }
}

// An empty think() as the mission calls it each frame...
// Ratio to the bare call: 10x before (the watchdog woke its thread and took
// its lock for every timed call), 1.8-2.1x after (the thread polls; the call
// costs a few atomic stores and the checks for a pending script error).
void BM_ThinkThroughMission(benchmark::State& state) {
    StartBridgeBench();
    CMissionScript script;
    if (!script.Load("benchthink"))
        std::abort();
    script.Run();
    for (auto _ : state)
        script.Think();
}
BENCHMARK(BM_ThinkThroughMission);

// ...and called bare.
void BM_ThinkBaseline(benchmark::State& state) {
    StartBridgeBench();
    PyObject* pThink = ScriptFunction("def think():\n    pass\n", "think");
    CallEach(state, pThink);
    Py_DECREF(pThink);
}
BENCHMARK(BM_ThinkBaseline);

constexpr const char* kArithmetic = R"(
def arithmetic(a=None, b=None):
    a = a or float3(1, 2, 3)
    b = b or float3(0.5, 0.25, 2)
    for i in range(100):
        a = (a + b * 0.5 - b) / 1.5
    return a
)";

// 100 float3 operations of each kind...
void BM_Float3Arithmetic(benchmark::State& state) {
    StartBridgeBench();
    PyObject* pFunction = ScriptFunction((std::string("from _common import float3\n") + kArithmetic).c_str(),
                                         "arithmetic");
    CallEach(state, pFunction);
    Py_DECREF(pFunction);
}
BENCHMARK(BM_Float3Arithmetic);

// ...against a plain script class with __slots__.
void BM_Float3ArithmeticBaseline(benchmark::State& state) {
    StartBridgeBench();
    const std::string code = R"(
class float3:
    __slots__ = ('x', 'y', 'z')
    def __init__(self, x, y, z):
        self.x, self.y, self.z = x, y, z
    def __add__(self, o):
        return float3(self.x + o.x, self.y + o.y, self.z + o.z)
    def __sub__(self, o):
        return float3(self.x - o.x, self.y - o.y, self.z - o.z)
    def __mul__(self, f):
        return float3(self.x * f, self.y * f, self.z * f)
    def __truediv__(self, f):
        return float3(self.x / f, self.y / f, self.z / f)
)" + std::string(kArithmetic);
    PyObject* pFunction = ScriptFunction(code.c_str(), "arithmetic");
    CallEach(state, pFunction);
    Py_DECREF(pFunction);
}
BENCHMARK(BM_Float3ArithmeticBaseline);

// 10k float3 from a script list into an engine vector and back...
void BM_Float3ListRoundTrip(benchmark::State& state) {
    StartBridgeBench();
    PyObject* pFunction = ScriptFunction("from _common import float3\nfrom _bench import echo_float3_vector\n"
                                         "values = [float3(i, 2 * i, 3 * i) for i in range(10000)]\n"
                                         "def round_trip():\n    return echo_float3_vector(values)\n",
                                         "round_trip");
    CallEach(state, pFunction);
    Py_DECREF(pFunction);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Float3ListRoundTrip);

// ...and by hand: PyList_New filled with the same objects, read back the same way.
void BM_Float3ListRoundTripBaseline(benchmark::State& state) {
    StartBridgeBench();
    std::vector<float3> values;
    for (int i = 0; i < 10000; ++i)
        values.emplace_back(float(i), float(2 * i), float(3 * i));
    bp::object list = bp::object(bp::handle<>(PyList_New(0)));
    for (const float3& v : values)
        PyList_Append(list.ptr(), bp::object(v).ptr());
    for (auto _ : state) {
        std::vector<float3> in;
        in.reserve(size_t(PyList_GET_SIZE(list.ptr())));
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i)
            in.push_back(bp::extract<const float3&>(PyList_GET_ITEM(list.ptr(), i))());
        PyObject* pOut = PyList_New(Py_ssize_t(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            PyList_SET_ITEM(pOut, Py_ssize_t(i), bp::incref(bp::object(in[i]).ptr()));
        benchmark::DoNotOptimize(pOut);
        Py_DECREF(pOut);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Float3ListRoundTripBaseline);

// An emission of the int kind reaching n script callables...
void BM_SignalEmit(benchmark::State& state) {
    StartBridgeBench();
    ScriptSignalInt signal;
    PyObject* pHandler = ScriptFunction("def handler(n):\n    pass\n", "handler");
    bp::object script(bp::ptr(&signal));
    for (int64_t i = 0; i < state.range(0); ++i)
        script.attr("connect")(bp::object(bp::handle<>(bp::borrowed(pHandler))));
    for (auto _ : state)
        signal.emit(1);
    Py_DECREF(pHandler);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10)->Arg(100);

// ...and the same calls made by hand.
void BM_SignalEmitBaseline(benchmark::State& state) {
    StartBridgeBench();
    PyObject* pHandler = ScriptFunction("def handler(n):\n    pass\n", "handler");
    for (auto _ : state) {
        PyObject* pValue = PyLong_FromLong(1);
        for (int64_t i = 0; i < state.range(0); ++i) {
            PyObject* pResult = PyObject_CallFunctionObjArgs(pHandler, pValue, nullptr);
            Py_XDECREF(pResult);
        }
        Py_DECREF(pValue);
    }
    Py_DECREF(pHandler);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmitBaseline)->Arg(1)->Arg(10)->Arg(100);

} // namespace
