// A shipped boat at sea under its own naval AI sails a route of three
// points, telling each one reached, and stays once the route is done.
#include "../naval/SeaSceneFixture.h"

#include "ai/CNavalAI.h"
#include "naval/NavalServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct RouteAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class RouteSeaTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        NavalServices::Register(&m_services);
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }

    RouteAIServices m_services;
};

TEST_F(RouteSeaTest, ARouteOfThreePointsIsSailedPointByPoint)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    std::vector<int32_t> left;
    ai.m_signalWaypointsChanged.connect([&](int32_t n) { left.push_back(n); });
    ai.SetBehavior(NAI::BehaviorStay);
    for (const float2 p : {float2{0.0f, 300.0f}, float2{200.0f, 600.0f}, float2{0.0f, 900.0f}})
        ASSERT_TRUE(ai.PushWaypoint(p.x, p.y));
    left.clear();
    ai.SetBehavior(NAI::BehaviorWaypoints);
    for (int i = 0; i < FramesFor(180.0f) && left.size() < 3; ++i)
        Frames(1);
    EXPECT_EQ(left, (std::vector<int32_t>{2, 1, 0}));
    // The last point is reached within three of the boat's radii.
    EXPECT_LT(std::hypot(pBoat->GetPosition().x, pBoat->GetPosition().z - 900.0f),
              3.0f * pBoat->GetBoundingRadius() + 20.0f);
    // With the route done the boat stays.
    Frames(FramesFor(1.0f));
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);
}

} // namespace
