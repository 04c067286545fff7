// One update of five groups of 20 members in formation (station keeping of
// every member and the formation's obstacle check) against the same 100
// members each steered alone by its own control along a route. Record the
// ratio of the two.
// Measured (optimised build, loaded machine): 0.14-0.15 ms for the five
// groups against 0.23-0.27 ms for the 100 ships alone, about 0.6: a group's
// update (its leader's route, 20 members' station keeping and one obstacle
// scan of the formation) costs less than steering its members one by one.
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kGroupBenchGroups = 5;
constexpr int kGroupBenchMembers = 20;

const char kGroupBenchShip[] =
    "<root><name>Ship</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<bounding_radius val=\"30\"/><maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/></root>";

class GroupBenchVessel : public CNavalObject {
public:
    void Sail(const float3& vPosition)
    {
        SetLocalMatrix(MatrixFromAngles(0.0f, 0.0f, 0.0f, vPosition));
        SetWorldMatrixRelative(GetLocalMatrix());
        m_direction = float3(0.0f, 0.0f, 1.0f);
        m_velocity = m_direction * 8.0f;
        m_vcPhysBounds = AABB({-6.0f, -5.0f, -30.0f}, {6.0f, 5.0f, 30.0f});
    }
};

class GroupBenchWorld {
public:
    GroupBenchWorld()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pRoot = new CAbstract3DObject();
        for (int g = 0; g < kGroupBenchGroups; ++g) {
            const float3 origin(float(g) * 5000.0f, 0.0f, 0.0f);
            m_groups.push_back(std::make_unique<NAI::CNavalGroupControl>(Ship(origin)));
            NAI::CNavalGroupControl& group = *m_groups.back();
            group.Enable();
            for (int i = 0; i < kGroupBenchMembers; ++i) {
                const float x = float(i % 2 ? 1 : -1) * 90.0f * float(i / 2 + 1);
                m_members.push_back(std::make_unique<NAI::CNavalControl>(Ship(origin + float3(x, 0.0f, 0.0f))));
                m_members.back()->Enable();
                group.AddMember(m_members.back().get());
            }
            group.AddWayNode(origin + float3(0.0f, 0.0f, 50000.0f), float3(0.0f, 0.0f, 1.0f), 20.0f, 0.0f);
            group.SetFormation(NAI::FormationType::LineAbreast);
            group.SetGroupMovementState(NAI::GroupMovementState::Moving);
        }
    }
    ~GroupBenchWorld()
    {
        m_groups.clear();
        m_members.clear();
        m_pRoot->Release();
        PhysicsAPI::DestroyInstance();
    }
    GroupBenchVessel* Ship(const float3& vPosition)
    {
        auto* pShip = new GroupBenchVessel();
        pShip->LoadFromString(kGroupBenchShip, EDAX_MODE_INLINE);
        m_pRoot->AttachChild(pShip);
        pShip->Sail(vPosition);
        return pShip;
    }

    CAbstract3DObject* m_pRoot = nullptr;
    std::vector<std::unique_ptr<NAI::CNavalGroupControl>> m_groups;
    std::vector<std::unique_ptr<NAI::CNavalControl>> m_members;
};

void BM_FiveGroupsOfTwentyInFormation(benchmark::State& state)
{
    GroupBenchWorld world;
    for (auto _ : state)
        for (auto& pGroup : world.m_groups) {
            pGroup->Update(0.3f);
            // Still under way: the state is kept for every iteration.
            pGroup->SetGroupMoveDelayTimer(0.0f);
            benchmark::DoNotOptimize(pGroup->GetNeededSpeed());
        }
}
BENCHMARK(BM_FiveGroupsOfTwentyInFormation);

void BM_TheSameHundredShipsSteeredAlone(benchmark::State& state)
{
    GroupBenchWorld world;
    for (auto& pMember : world.m_members) {
        pMember->SetParentControl(nullptr);
        pMember->MoveToPoint(pMember->GetOwner()->GetPosition() + float3(0.0f, 0.0f, 50000.0f), false, 20.0f, 0.0f);
    }
    for (auto _ : state)
        for (auto& pMember : world.m_members) {
            pMember->Update(0.3f);
            benchmark::DoNotOptimize(pMember->GetRuddersAngle());
        }
}
BENCHMARK(BM_TheSameHundredShipsSteeredAlone);

} // namespace
