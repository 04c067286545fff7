// The shipped seaplane over the shaped sea: it lands at a point along a
// direction, floats with its propeller still, taxis to another point,
// then runs up with its propeller blurred, takes off and climbs back to
// cruise height; each step announces itself once.
#include "AirPlanePartFixture.h"

#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/SFlightController.h"

#include <cmath>

namespace airtest {
namespace {

using SeaplaneWaterSeaTest = AirPlanePartFixture;
using AirplaneAI::SManeuver;

bool EveryPartOnWater(CAirPlane& plane, bool bOn)
{
    CAirPlane::CPart* pMain = plane.GetMainPart();
    ARRAY<CAirPlane::CPart*> parts;
    pMain->CollectParts(parts);
    parts.Add(pMain);
    for (const CAirPlane::CPart* p : parts)
        if (p->IsOnWater() != bOn)
            return false;
    return true;
}

TEST_F(SeaplaneWaterSeaTest, TheSeaplaneLandsTaxisTakesOffAndClimbsToCruiseHeight)
{
    CAirPlane* pPlane = Shipped("Seaplane");
    CAirplaneAI* pAI = pPlane->GetAI();
    ASSERT_NE(pAI, nullptr);
    const float fCruise = pPlane->GetManual()->m_fCruiseHeight;
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, fCruise, -3500.0f});
    pPlane->SetFlightTransform(mx);
    pAI->Flight().SetSpeed(pPlane->GetManual()->m_fSpeed);
    m_pRoot->AttachChild(pPlane);
    Frames(2);
    auto* pEngine = dynamic_cast<CPropulsor*>(pPlane->GetMainPart()->FindComponent(StringA("propeller")));
    ASSERT_NE(pEngine, nullptr);
    int nLanded = 0;
    int nTaxied = 0;
    int nTookOff = 0;
    pPlane->signalWaterLandingCompleted.connect([&] { ++nLanded; });
    pPlane->signalGoToCompleted.connect([&] { ++nTaxied; });
    pPlane->signalWaterTakeOffCompleted.connect([&] { ++nTookOff; });
    const SFlightController& flight = pAI->Flight();

    // Down at the origin, along +z.
    pPlane->WaterLanding({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    for (int i = 0; i < FramesFor(240.0f) && nLanded == 0; ++i)
        Frames(1);
    ASSERT_EQ(nLanded, 1);
    Frames(30);
    EXPECT_EQ(nLanded, 1);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, SManeuver::ORDER_AWAITING_ON_WATER);
    EXPECT_GT(flight.m_vcPosition.z, -2.0f) << "run out to the point";
    EXPECT_LT(flight.m_vcPosition.z, 150.0f);
    EXPECT_LT(std::fabs(flight.m_vcPosition.x), 30.0f);
    EXPECT_LT(std::fabs(flight.m_vcPosition.y - pPlane->GetPhysParams().m_fWaterHeight), 2.0f) << "on the water";
    EXPECT_TRUE(EveryPartOnWater(*pPlane, true));
    EXPECT_EQ(pEngine->GetShown(), CPropulsor::SHOWN_STILL);
    EXPECT_EQ(pPlane->GetFlightState(), FS_CONTROLLED);

    // Taxi to a point off to the side and stop there.
    const float2 vcQuay{flight.m_vcPosition.x + 120.0f, flight.m_vcPosition.z + 80.0f};
    // The approach to the landing announced its own arrival.
    nTaxied = 0;
    pPlane->GoToWater(vcQuay, true);
    for (int i = 0; i < FramesFor(120.0f) && nTaxied == 0; ++i)
        Frames(1);
    ASSERT_EQ(nTaxied, 1);
    EXPECT_LT(std::hypot(flight.m_vcPosition.x - vcQuay.x, flight.m_vcPosition.z - vcQuay.y), 2.0f);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, SManeuver::ORDER_AWAITING_ON_WATER);
    EXPECT_TRUE(EveryPartOnWater(*pPlane, true));

    // The run and the climb back to cruise height.
    pPlane->WaterTakeOff();
    EXPECT_TRUE(EveryPartOnWater(*pPlane, false)) << "the float's end clears the flags";
    bool bRunning = false;
    for (int i = 0; i < FramesFor(120.0f) && nTookOff == 0; ++i) {
        Frames(1);
        bRunning = bRunning || pEngine->GetShown() == CPropulsor::SHOWN_RUNNING;
    }
    ASSERT_EQ(nTookOff, 1);
    EXPECT_TRUE(bRunning) << "the propeller blurs on the run";
    EXPECT_NEAR(flight.m_vcPosition.y, fCruise, 30.0f);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, SManeuver::PATROL);
    EXPECT_EQ(pPlane->GetFlightState(), FS_CONTROLLED);
}

} // namespace
} // namespace airtest
