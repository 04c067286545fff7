// The avoidance and the move behaviours on shipped vessels at sea: ships
// meeting head on, a ship following another, a ship sailing at land, each
// control stepped as the naval AI steps it, every 0.3 s of physics time.
#include "../naval/SeaSceneFixture.h"
#include "ControlFixture.h"
#include "LandBlock.h"

#include "ai/CNavalControl.h"
#include "physics/PhysActor.h"
#include "platform/rigid/Actor.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float kSeaPi = std::numbers::pi_v<float>;

class AvoidanceSeaTest : public navaltest::SeaSceneFixture {
protected:
    void TearDown() override
    {
        m_controls.clear();
        IslandTriangles::Clear();
        navaltest::SeaSceneFixture::TearDown();
    }
    NAI::CNavalControl* Steer(CNavalObject* pShip)
    {
        m_controls.push_back(std::make_unique<NAI::CNavalControl>(pShip));
        m_controls.back()->Enable();
        return m_controls.back().get();
    }
    // Frames of some seconds; every control steps each 0.3 s; the check
    // runs after every frame.
    template <class Check>
    void Sail(float fSeconds, Check check)
    {
        const int nEvery = FramesFor(CNavalObject::kCheckPeriod);
        for (int i = 0; i < FramesFor(fSeconds); ++i) {
            Frames(1);
            if (i % nEvery == 0)
                for (auto& pControl : m_controls)
                    pControl->Update(CNavalObject::kCheckPeriod);
            check();
        }
    }
    static float Apart(const CNavalObject& a, const CNavalObject& b)
    {
        const float3 d = a.GetPosition() - b.GetPosition();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    std::vector<std::unique_ptr<NAI::CNavalControl>> m_controls;
};

TEST_F(AvoidanceSeaTest, ShipsOnReciprocalCoursesPassWithoutContact)
{
    UseSeaFloor();
    auto* pNorth = Spawn("Elco", float3(0.0f, 0.0f, 0.0f));
    auto* pSouth = Spawn("Elco", float3(0.0f, 0.0f, 900.0f), kSeaPi);
    Frames(1);
    Steer(pNorth)->MoveToPoint(float3(0.0f, 0.0f, 1800.0f), false, 40.0f, 0.0f);
    Steer(pSouth)->MoveToPoint(float3(0.0f, 0.0f, -900.0f), false, 40.0f, 0.0f);
    for (auto& pControl : m_controls)
        pControl->SetMaximumSpeed(10.0f);
    float fClosest = std::numeric_limits<float>::max();
    bool bPassed = false;
    Sail(120.0f, [&] {
        fClosest = std::min(fClosest, Apart(*pNorth, *pSouth));
        bPassed = bPassed || pNorth->GetPosition().z > pSouth->GetPosition().z + 100.0f;
    });
    EXPECT_TRUE(bPassed) << "they met and went on";
    // Hulls of 26 m, 5 m beam: centres more than a hull length apart never touch.
    EXPECT_GT(fClosest, 2.0f * pNorth->GetBoundingRadius()) << "closest " << fClosest;
}

TEST_F(AvoidanceSeaTest, AFollowerKeepsItsDistanceForFiveMinutes)
{
    UseSeaFloor();
    auto* pLeader = Spawn("Elco", float3(0.0f, 0.0f, 0.0f));
    auto* pFollower = Spawn("Elco", float3(-150.0f, 0.0f, -150.0f));
    Frames(1);
    auto* pLead = Steer(pLeader);
    pLead->SetMaximumSpeed(6.0f);
    pLead->MoveToPoint(float3(0.0f, 0.0f, 4000.0f), false, 40.0f, 0.0f);
    auto* pFollow = Steer(pFollower);
    NAI::MoveBehaviorParams params;
    params.m_pTargetObject.Reset(pLeader);
    params.m_fMaxDistance = 80.0f;
    params.m_vOffsetFromTarget = float2(0.0f, -60.0f);
    pFollow->SetMoveBehaviorParams(params);
    pFollow->SetMoveBehavior(NAI::CNavalControl::kFollow);
    float fNearest = std::numeric_limits<float>::max(), fFarthest = 0.0f;
    Sail(60.0f, [] {});
    Sail(300.0f, [&] {
        const float d = Apart(*pLeader, *pFollower);
        fNearest = std::min(fNearest, d);
        fFarthest = std::max(fFarthest, d);
    });
    EXPECT_GT(pLeader->GetPosition().z, 1500.0f) << "the leader sailed on";
    EXPECT_GT(fNearest, 2.0f * pLeader->GetBoundingRadius()) << "never alongside";
    EXPECT_LT(fFarthest, 80.0f + pLeader->GetBoundingRadius() + 150.0f) << "never dropped behind";
    EXPECT_EQ(pFollow->GetMoveBehavior(), NAI::CNavalControl::kFollow);
}

TEST_F(AvoidanceSeaTest, AShipSteeredAtLandTurnsAwayBeforeIt)
{
    UseSeaFloor();
    auto* pShip = Spawn("Elco", float3(0.0f, 0.0f, 0.0f));
    Frames(1);
    // A block of land 200 across whose front lies 400 ahead; the route runs
    // straight through it (the island map does not hold it).
    const float R = 100.0f;
    const float3 centre(40.0f, 0.0f, 500.0f);
    aitest::LandBlock land(*m_pRoot, centre, R);

    auto* pControl = Steer(pShip);
    pControl->MoveToPoint(float3(0.0f, 0.0f, 1200.0f), false, 40.0f, 0.0f);
    float fNearest = std::numeric_limits<float>::max();
    float fWidest = 0.0f;
    Sail(90.0f, [&] {
        const float3 p = pShip->GetPosition();
        fNearest = std::min(fNearest, std::max(std::fabs(p.x - centre.x), std::fabs(p.z - centre.z)) - R);
        fWidest = std::max(fWidest, std::fabs(Heading(*pShip)));
    });
    EXPECT_GT(fNearest, 0.0f) << "the hull's centre never reached the land";
    EXPECT_GT(fWidest, 0.5f) << "she turned well away";
}

} // namespace
