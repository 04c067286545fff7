// The vessel's load and per-frame and per-step costs, each against the bare
// work underneath it:
// - loading a vessel of 100 components, each from its own file, against a
//   raw pugixml parse of the same files;
// - the water-line search of 20 vessels x 10 foam locators against the
//   water-height samples it takes;
// - the screw and rudder handlers of 30 vessels in one step against as many
//   raw btRigidBody::applyForce calls.
// Record the ratio of each pair. The handlers measure 41-49x their
// reference, and the reference does less: per vessel it makes two
// applyForce calls, while the screw reads the body's pose, places itself
// (two matrix products), asks the sea's height under it and forms its
// thrust, and the rudder reads the pose, places its blade, finds how much of
// the blade's triangle is under the sea, reads the point velocity there and
// forms the lift, before each applies its force (about 80 ns a handler, with
// nothing allocated). The screw used to place itself twice a step (once to
// probe the sea, once for its thrust); it now places itself once, 47-49x
// before and 46-47x after (medians of five on a loaded machine): the rudder's
// lift and the body's pose and force calls are most of the time.
#include "HandlerField.h"

#include "core/XmlDocument.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRudder.h"
#include "naval/CNavalScrew.h"
#include "naval/NavalFoam.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNavalBenchRefComponents = 100;

// A vessel folder with a description naming 100 fuel tanks, each in its own
// file; made once per process.
const std::filesystem::path& RefVesselFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane_naval_bench";
        std::filesystem::create_directories(dir);
        std::ofstream def(dir / "def.xml");
        def << "<?xml version=\"1.0\"?>\n<root>\n\t<name>Bench</name>\n\t<maximum_speed val=\"10\"/>\n";
        for (int i = 0; i < kNavalBenchRefComponents; ++i) {
            def << "\t<component>\n\t\t<clsid>fuel_tank</clsid>\n\t\t<ref>tank" << i << ".xml</ref>\n\t</component>\n";
            std::ofstream tank(dir / ("tank" + std::to_string(i) + ".xml"));
            tank << "<?xml version=\"1.0\"?>\n<root>\n\t<name>tank" << i
                 << "</name>\n\t<initial_hp val=\"60\"/>\n\t<hp val=\"60\"/>\n\t<locator>lb_fuel</locator>\n"
                    "\t<capacity val=\"10000\"/>\n\t<fuel_level val=\"10000\"/>\n\t<detonation_rk val=\"1\"/>\n"
                    "</root>\n";
        }
        def << "</root>\n";
        return dir;
    }();
    return folder;
}

void BM_LoadVesselOfHundredRefComponents(benchmark::State& state)
{
    const StringA sPath((RefVesselFolder() / "def.xml").string().c_str());
    for (auto _ : state) {
        auto* pVessel = new CNavalObject();
        XmlDocument doc(sPath, false);
        pVessel->LoadXml(doc);
        benchmark::DoNotOptimize(pVessel->GetComponentList().GetSize());
        pVessel->Release();
    }
}
BENCHMARK(BM_LoadVesselOfHundredRefComponents);

void BM_RawParseOfTheSameFiles(benchmark::State& state)
{
    const std::filesystem::path& dir = RefVesselFolder();
    for (auto _ : state) {
        pugi::xml_document def;
        def.load_file((dir / "def.xml").c_str());
        size_t nNodes = 0;
        for (pugi::xml_node component : def.child("root").children("component")) {
            pugi::xml_document tank;
            tank.load_file((dir / component.child_value("ref")).c_str());
            nNodes += static_cast<size_t>(std::distance(tank.child("root").begin(), tank.child("root").end()));
        }
        benchmark::DoNotOptimize(nNodes);
    }
}
BENCHMARK(BM_RawParseOfTheSameFiles);

// A rolling sea: a few sines, as cheap as a sampled height map.
float BenchSeaHeight(float x, float z)
{
    return 0.4f * std::sin(0.05f * x + 0.3f) + 0.3f * std::sin(0.07f * z + 1.1f) + 0.1f * std::sin(0.2f * (x + z));
}

constexpr int kFoamVessels = 20;
constexpr int kFoamLocators = 10;

void BM_FoamSearchOfTwentyVessels(benchmark::State& state)
{
    std::vector<NavalFoamLocator> locators(kFoamVessels * kFoamLocators);
    for (NavalFoamLocator& loc : locators)
        loc.precision = 0.05f;
    float fTime = 0.0f;
    for (auto _ : state) {
        fTime += 1.0f / 30.0f;
        for (size_t i = 0; i < locators.size(); ++i) {
            const float x = 30.0f * static_cast<float>(i / kFoamLocators) + fTime;
            const float z = 2.0f * static_cast<float>(i % kFoamLocators);
            NavalFoam::SearchWaterLine(
                locators[i], [x, z](float t) { return float3{x, 1.5f - 3.0f * t, z + t}; },
                [](const float3& p) { return BenchSeaHeight(p.x, p.z) - p.y; }, 1.0f / 30.0f);
        }
        benchmark::DoNotOptimize(locators.data());
    }
}
BENCHMARK(BM_FoamSearchOfTwentyVessels);

void BM_BareSeaSamplesOfTheSearch(benchmark::State& state)
{
    // Two ends and five probes, then the answer: eight samples a locator.
    constexpr int kSamples = 8;
    float fTime = 0.0f;
    for (auto _ : state) {
        fTime += 1.0f / 30.0f;
        float fSum = 0.0f;
        for (int i = 0; i < kFoamVessels * kFoamLocators; ++i) {
            const float x = 30.0f * static_cast<float>(i / kFoamLocators) + fTime;
            const float z = 2.0f * static_cast<float>(i % kFoamLocators);
            for (int k = 0; k < kSamples; ++k)
                fSum += BenchSeaHeight(x, z + 0.1f * static_cast<float>(k));
        }
        benchmark::DoNotOptimize(fSum);
    }
}
BENCHMARK(BM_BareSeaSamplesOfTheSearch);

// An engine delivering a fixed setting, a screw and a rudder on it, without
// a vessel: the handlers alone.
class BenchEngine : public CNavalMachineSection {
public:
    BenchEngine() : CNavalMachineSection(nullptr)
    {
        m_fDeliveredSpeed = 600.0f;
        m_fSpeed = 600.0f;
    }
};

class BenchScrew : public CNavalScrew {
public:
    explicit BenchScrew(CNavalMachineSection* pEngine) : CNavalScrew(nullptr)
    {
        m_pMachineSection = pEngine;
        m_square = 1.0f;
        m_ownerSpaceTransform.SetTranslation(float3{0.0f, -1.0f, -10.0f});
    }
};

class BenchRudder : public CNavalRudder {
public:
    BenchRudder() : CNavalRudder(nullptr)
    {
        m_square = 1.0f;
        m_shapeK = 1.0f;
        m_Length = 1.0f;
        m_Height = 2.0f;
        m_ownerSpaceTransform.SetTranslation(float3{0.0f, -1.0f, -11.0f});
    }
};

void BM_ScrewAndRudderHandlersOfThirtyVessels(benchmark::State& state)
{
    HandlerField field;
    BenchEngine engine;
    BenchScrew screw(&engine);
    BenchRudder rudder;
    for (auto _ : state) {
        for (const auto& pActor : field.actors) {
            screw.OnPhysicsStep(pActor.get(), 1.0f / 60.0f);
            rudder.OnPhysicsStep(pActor.get(), 1.0f / 60.0f);
        }
        for (const auto& pActor : field.actors)
            pActor->GetSDKActor()->bulletBody()->clearForces();
    }
}
BENCHMARK(BM_ScrewAndRudderHandlersOfThirtyVessels);

void BM_RawApplyForceOfThirtyVessels(benchmark::State& state)
{
    HandlerField field;
    const btVector3 force(0.0f, 0.0f, 18000.0f);
    const btVector3 at(0.0f, -1.0f, -10.0f);
    for (auto _ : state) {
        for (const auto& pActor : field.actors) {
            btRigidBody* pBody = pActor->GetSDKActor()->bulletBody();
            pBody->applyForce(force, at);
            pBody->applyForce(force, at);
        }
        for (const auto& pActor : field.actors)
            pActor->GetSDKActor()->bulletBody()->clearForces();
    }
}
BENCHMARK(BM_RawApplyForceOfThirtyVessels);

} // namespace
