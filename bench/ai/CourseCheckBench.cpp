// The course checks of 60 ships (a leg of about 1000 units each, tested
// every 50 units against the island map) against the raw ray casts the same
// samples would take: four downward land probes each, against island boxes
// in the physics scene. Record the ratio of the two.
// Measured on a loaded machine (address-sanitized build at -O1): 0.21 ms for
// the 60 checks on the map against 2.2-2.6 ms for the rays, about 11x. A
// sample on the map is one byte read; a ray walks the physics broadphase.
// Optimised build without sanitizers: 45 us against 331 us, about 7x.
#include "ai/CNavalBaseControl.h"
#include "ai/CObstacleMap.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/IslandTriangles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCourseBenchShips = 60;
constexpr float kCourseBenchLeg = 1000.0f;
constexpr int kCourseBenchIslands = 12;
constexpr uint32_t kCourseBenchLandMask = (1u << 12) | (1u << 26);

const char kCourseBenchShip[] =
    "<root><name>Ship</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<bounding_radius val=\"30\"/><maximum_speed val=\"20\"/><full_speed_time val=\"20\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/></root>";

// Islands in open water between the ships' legs, in the map and as physics boxes.
class CourseBenchWorld {
public:
    CourseBenchWorld()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        for (int i = 0; i < kCourseBenchShips; ++i) {
            auto* pShip = new CNavalObject();
            pShip->LoadFromString(kCourseBenchShip, EDAX_MODE_INLINE);
            pShip->SetPosition(float3(float(i % 10) * 3000.0f - 15000.0f, 0.0f, float(i / 10) * 3000.0f - 9000.0f));
            m_ships.push_back(pShip);
            m_controls.push_back(std::make_unique<NAI::CNavalBaseControl>(pShip));
            const float3 p = pShip->GetPosition();
            const float fAngle = float(i) * 0.7f;
            m_controls.back()->MoveToPoint(
                p + float3(std::cos(fAngle), 0.0f, std::sin(fAngle)) * kCourseBenchLeg, false, 20.0f, 0.0f);
        }
        IslandTriangles::RegisterWithoutMesh(&m_marker);
        AI::CObstacleMap& map = *NAI::CNavalBaseControl::GetObstacleMap();
        for (int i = 0; i < kCourseBenchIslands; ++i) {
            const float x = float(i % 6) * 3000.0f - 13500.0f, z = float(i / 6) * 6000.0f - 7500.0f, h = 200.0f;
            map.RasterizeTriangle({x - h, 10.0f, z - h}, {x + h, 10.0f, z - h}, {x + h, 10.0f, z + h});
            map.RasterizeTriangle({x - h, 10.0f, z - h}, {x + h, 10.0f, z + h}, {x - h, 10.0f, z + h});
            m_land.push_back(std::make_unique<CPhysActor>(12, false, false));
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {h, 10.0f, h};
            box.group = 12;
            m_land.back()->GetSDKActor()->createShape(box);
            m_land.back()->DisablePlaceholderShape();
            m_land.back()->SetGlobalPosition(float3(x, 0.0f, z));
        }
        for (uint32_t i = 0; i < AI::CObstacleMap::kLevelCount; ++i)
            map.SpreadDistances(i);
        map.SetBuilt(true);
    }
    ~CourseBenchWorld()
    {
        m_controls.clear();
        for (CNavalObject* pShip : m_ships)
            pShip->Release();
        m_land.clear();
        IslandTriangles::Clear();
        PhysicsAPI::DestroyInstance();
    }

    std::vector<std::unique_ptr<NAI::CNavalBaseControl>> m_controls;
    std::vector<CNavalObject*> m_ships;
    std::vector<std::unique_ptr<CPhysActor>> m_land;
    CAbstractInteractiveObject m_marker;
};

void BM_CourseChecksOnTheMap(benchmark::State& state)
{
    CourseBenchWorld world;
    for (auto _ : state)
        for (auto& pControl : world.m_controls)
            benchmark::DoNotOptimize(pControl->CheckCourse());
}
BENCHMARK(BM_CourseChecksOnTheMap);

void BM_CourseChecksByRayCasts(benchmark::State& state)
{
    CourseBenchWorld world;
    for (auto _ : state) {
        for (auto& pControl : world.m_controls) {
            const float3 p = pControl->GetOwner()->GetPosition();
            const float3 goal = pControl->GetWayNodes()[0].m_vPosition;
            const float L = std::sqrt((goal.x - p.x) * (goal.x - p.x) + (goal.z - p.z) * (goal.z - p.z));
            const uint32_t n = NAI::CNavalBaseControl::CourseSampleCount(L);
            bool bFree = true;
            for (uint32_t i = 0; i < n && bFree; ++i) {
                const float s = float(i) * (L / float(n)) / L;
                const float x = p.x + (goal.x - p.x) * s, z = p.z + (goal.z - p.z) * s;
                for (int k = 0; k < 4 && bFree; ++k) {
                    rigid::RaycastHit hit;
                    const float3 from(x + ((k % 2) ? -60.0f : 60.0f), 200.0f, z + ((k / 2) ? -60.0f : 60.0f));
                    bFree = !PhysicsAPI::Instance().RaycastClosest(from, float3(0.0f, -1.0f, 0.0f), 200.0f,
                                                                    kCourseBenchLandMask, hit);
                }
            }
            benchmark::DoNotOptimize(bFree);
        }
    }
}
BENCHMARK(BM_CourseChecksByRayCasts);

} // namespace
