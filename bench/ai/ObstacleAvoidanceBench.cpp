// The obstacle avoidance of 60 ships sailing close together among islands
// (every ship sees up to 50 other ships and up to 50 islands and icebergs)
// against the raw cost of what it asks of the world: the same land ray casts
// and the same registry box queries, without the geometry in between.
// Record the ratio of the two.
// Measured on a loaded machine, optimised build without sanitizers: 0.53-0.56
// ms for the 60 ships against 0.085-0.093 ms for their rays and queries,
// about 6x. The geometry of up to 50 ship pairs a ship (the encounter
// prediction's probes against five footprint edges, the pushes) outweighs
// what it asks of the physics scene and the registry.
#include "ai/CNavalBaseControl.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kAvoidBenchShips = 60;
constexpr int kAvoidBenchIslands = 40;
constexpr int kAvoidBenchIcebergs = 20;
constexpr uint32_t kAvoidBenchLandMask = (1u << 12) | (1u << 26);

const char kAvoidBenchShip[] =
    "<root><name>Ship</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<bounding_radius val=\"30\"/><maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/></root>";

class BenchVessel : public CNavalObject {
public:
    void Sail(const float3& vPosition, float fHeading)
    {
        SetLocalMatrix(MatrixFromAngles(fHeading, 0.0f, 0.0f, vPosition));
        SetWorldMatrixRelative(GetLocalMatrix());
        m_direction = float3(std::sin(fHeading), 0.0f, std::cos(fHeading));
        m_velocity = m_direction * 8.0f;
        m_vcPhysBounds = AABB({-6.0f, -5.0f, -30.0f}, {6.0f, 5.0f, 30.0f});
    }
};

class BenchObstacle : public CAbstractInteractiveObject {
public:
    explicit BenchObstacle(TypeId pType) : m_pType(pType) {}
    TypeId GetTypeId() const override { return m_pType; }

private:
    TypeId m_pType;
};

class AvoidBenchWorld {
public:
    AvoidBenchWorld()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CAbstract3DObject();
        for (int i = 0; i < kAvoidBenchShips; ++i) {
            auto* pShip = new BenchVessel();
            pShip->LoadFromString(kAvoidBenchShip, EDAX_MODE_INLINE);
            m_pRoot->AttachChild(pShip);
            pShip->Sail(float3(float(i % 8) * 120.0f - 420.0f, 0.0f, float(i / 8) * 150.0f - 525.0f), float(i) * 0.9f);
            m_controls.push_back(std::make_unique<NAI::CNavalBaseControl>(pShip));
            m_controls.back()->Update(0.3f);
            m_targets.push_back(pShip->GetPosition() + pShip->GetDirection() * 1500.0f);
        }
        for (int i = 0; i < kAvoidBenchIslands + kAvoidBenchIcebergs; ++i) {
            const bool bIsland = i < kAvoidBenchIslands;
            auto* pObject = new BenchObstacle(bIsland ? WorldTypeIds::kIsland : WorldTypeIds::kIceberg);
            m_pRoot->AttachChild(pObject);
            const float x = float(i % 10) * 260.0f - 1170.0f, z = float(i / 10) * 260.0f - 650.0f;
            pObject->SetPosition(float3(x, 0.0f, z + 90.0f));
            pObject->SetBoundingRadius(bIsland ? 60.0f : 15.0f);
            WorldObjectRegistry::Register(bIsland ? WorldObjectRegistry::kIslands : WorldObjectRegistry::kIcebergs,
                                          pObject);
            m_obstacles.push_back(pObject);
            m_land.push_back(std::make_unique<CPhysActor>(12, false, false));
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {40.0f, 10.0f, 40.0f};
            box.group = 12;
            m_land.back()->GetSDKActor()->createShape(box);
            m_land.back()->DisablePlaceholderShape();
            m_land.back()->SetGlobalPosition(float3(x, 0.0f, z + 90.0f));
        }
    }
    ~AvoidBenchWorld()
    {
        m_controls.clear();
        for (BenchObstacle* pObject : m_obstacles) {
            WorldObjectRegistry::Unregister(WorldObjectRegistry::kIslands, pObject);
            WorldObjectRegistry::Unregister(WorldObjectRegistry::kIcebergs, pObject);
        }
        m_pRoot->Release();
        m_land.clear();
        PhysicsAPI::DestroyInstance();
    }

    CAbstract3DObject* m_pRoot = nullptr;
    std::vector<std::unique_ptr<NAI::CNavalBaseControl>> m_controls;
    std::vector<float3> m_targets;
    std::vector<BenchObstacle*> m_obstacles;
    std::vector<std::unique_ptr<CPhysActor>> m_land;
};

void BM_ObstacleInfluenceOfSixtyShips(benchmark::State& state)
{
    AvoidBenchWorld world;
    for (auto _ : state)
        for (size_t i = 0; i < world.m_controls.size(); ++i)
            benchmark::DoNotOptimize(world.m_controls[i]->ComputeObstacleInfluence(&world.m_targets[i]));
}
BENCHMARK(BM_ObstacleInfluenceOfSixtyShips);

// The rays and queries alone: four land rays a call and three more every
// fourth, one box query for ships and two for islands and icebergs.
void BM_ObstacleRawRaysAndQueries(benchmark::State& state)
{
    AvoidBenchWorld world;
    WorldObjectRegistry::ObjectArray found;
    found.reserve(128);
    int nCall = 0;
    for (auto _ : state) {
        ++nCall;
        for (size_t i = 0; i < world.m_controls.size(); ++i) {
            const CNavalObject& ship = *world.m_controls[i]->GetOwner();
            const float3 p = ship.GetPosition(), f = ship.GetDirection();
            const float3 side(f.z, 0.0f, -f.x);
            const int nRays = (nCall % 4 == 0) ? 7 : 4;
            for (int k = 0; k < nRays; ++k) {
                rigid::RaycastHit hit;
                const float3 from = p + side * (float(k % 3) - 1.0f) * 30.0f;
                benchmark::DoNotOptimize(
                    PhysicsAPI::Instance().RaycastClosest(from, f, 1500.0f, kAvoidBenchLandMask, hit));
            }
            found.clear();
            const float3 h(780.0f, 780.0f, 780.0f), hi(800.0f, 800.0f, 800.0f);
            CollectObjectsInBox(WorldTypeIds::kNaval, p - h, p + h, found, 50);
            CollectObjectsInBox(WorldTypeIds::kIsland, p - hi, p + hi, found, 50);
            CollectObjectsInBox(WorldTypeIds::kIceberg, p - hi, p + hi, found, 50);
            benchmark::DoNotOptimize(found.data());
        }
    }
}
BENCHMARK(BM_ObstacleRawRaysAndQueries);

} // namespace
