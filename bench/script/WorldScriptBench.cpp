// World objects and the scene root through the scripting bridge, each
// against the bare path it stands on; read the pairs as ratios.
#include "BenchPython.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "script/PythonInterpreter.h"
#include "script/PythonWrapperMap.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <Python.h>
#include <benchmark/benchmark.h>
#include <boost/python.hpp>

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

namespace bp = boost::python;

struct LiveObjects {
    explicit LiveObjects(size_t n) {
        for (size_t i = 0; i < n; ++i)
            objects.push_back(new CAbstractInteractiveObject());
    }
    ~LiveObjects() {
        for (CAbstractInteractiveObject* p : objects)
            p->Release();
    }
    std::vector<CAbstractInteractiveObject*> objects;
};

// Lookups of the one script object among 10k live wrappers...
// Ratio to the hash map: 12x before (an ordered tree of the wrappers),
// 2.0x after (a hash map; the rest is the None test and the wrapper copy).
void BM_WrapperLookup(benchmark::State& state) {
    StartBenchPython();
    LiveObjects live(10000);
    for (CAbstractInteractiveObject* p : live.objects)
        GetPythonWrapper(p);
    size_t i = 0;
    for (auto _ : state) {
        bp::object wrapper = GetPythonWrapper(live.objects[i++ % live.objects.size()]);
        benchmark::DoNotOptimize(wrapper.ptr());
    }
}
BENCHMARK(BM_WrapperLookup);

// ...against a hash map of new references.
void BM_WrapperLookupBaseline(benchmark::State& state) {
    StartBenchPython();
    LiveObjects live(10000);
    std::unordered_map<void*, PyObject*> map;
    for (CAbstractInteractiveObject* p : live.objects)
        map[p] = PyLong_FromVoidPtr(p);
    size_t i = 0;
    for (auto _ : state) {
        PyObject* pObject = map.find(live.objects[i++ % live.objects.size()])->second;
        Py_INCREF(pObject);
        benchmark::DoNotOptimize(pObject);
        Py_DECREF(pObject);
    }
    for (auto& [pKey, pValue] : map)
        Py_DECREF(pValue);
}
BENCHMARK(BM_WrapperLookupBaseline);

// 1k objects made, wrapped and released (their wrappers turn released)...
void BM_WrapperChurn(benchmark::State& state) {
    StartBenchPython();
    for (auto _ : state) {
        LiveObjects live(1000);
        for (CAbstractInteractiveObject* p : live.objects)
            GetPythonWrapper(p);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WrapperChurn);

// ...against the same objects with a hash map of fresh script objects.
void BM_WrapperChurnBaseline(benchmark::State& state) {
    StartBenchPython();
    for (auto _ : state) {
        LiveObjects live(1000);
        std::unordered_map<void*, PyObject*> map;
        for (CAbstractInteractiveObject* p : live.objects)
            map[p] = PyLong_FromVoidPtr(p);
        for (auto& [pKey, pValue] : map)
            Py_DECREF(pValue);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WrapperChurnBaseline);

// A root with 1k waiting chronometers updated once per iteration, the
// chronometers made through the script function...
// Ratio to the plain loop: 7.9x before (every frame walked the timer list),
// 0.06x after (the root remembers the earliest due time and the run count of
// its last walk, and walks again only when a timer falls due or runs anew).
void BM_ChronometerUpdate(benchmark::State& state) {
    StartBenchPython();
    CurrentFrame().fRealTime = 100.0f;
    auto* pRoot = new CRootObject();
    pRoot->UpdateScene();
    bp::object common = bp::import("_common");
    bp::list handles;
    for (int i = 0; i < 1000; ++i) {
        bp::object chronometer = common.attr("createChronometer")();
        chronometer.attr("run")(1.0e6f);
        handles.append(chronometer);
    }
    for (auto _ : state)
        pRoot->UpdateScene();
    handles = bp::list();
    pRoot->Release();
    CurrentFrame().Unbind();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ChronometerUpdate);

// ...against a plain loop over 1k deadlines.
void BM_ChronometerUpdateBaseline(benchmark::State& state) {
    std::vector<float> deadlines(1000, 1.0e6f);
    float fNow = 1.0f;
    for (auto _ : state) {
        int nDue = 0;
        for (auto it = deadlines.rbegin(); it != deadlines.rend(); ++it)
            nDue += *it >= 0.0f && *it <= fNow;
        benchmark::DoNotOptimize(nDue);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ChronometerUpdateBaseline);

// A script ray into a physics scene of one box...
void BM_RaytraceScene(benchmark::State& state) {
    StartBenchPython();
    PhysicsAPI::Instance().Init();
    CPhysActor* pGround = PhysicsAPI::Instance().CreateGroundPlane(-5.0f);
    auto* pOwner = new CAbstractInteractiveObject();
    pGround->SetOwner(pOwner);
    bp::object common = bp::import("_common");
    bp::object raytrace = common.attr("raytraceScene");
    bp::object origin = common.attr("float3")(0.0f, 0.0f, 0.0f);
    bp::object down = common.attr("float3")(0.0f, -1.0f, 0.0f);
    for (auto _ : state) {
        bp::object hit = raytrace(origin, down, 100.0f, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(hit.ptr());
    }
    pOwner->Release();
    PhysicsAPI::DestroyInstance();
}
BENCHMARK(BM_RaytraceScene);

// ...against the engine's ray called directly.
void BM_RaytraceSceneBaseline(benchmark::State& state) {
    PhysicsAPI::Instance().Init();
    PhysicsAPI::Instance().CreateGroundPlane(-5.0f);
    for (auto _ : state) {
        rigid::RaycastHit hit;
        benchmark::DoNotOptimize(
            PhysicsAPI::Instance().RaycastClosest({0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, 0xFFFFFFFFu, hit));
    }
    PhysicsAPI::DestroyInstance();
}
BENCHMARK(BM_RaytraceSceneBaseline);

} // namespace
