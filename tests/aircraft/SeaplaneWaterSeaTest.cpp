// The shipped seaplane over the shaped sea: it lands at a point along a
// direction, floats with its propeller still, taxis to another point
// laying a wake, then starts its engines, runs up with its propeller
// blurred, takes off and climbs back to cruise height, handing its wake
// back to the sea; each step announces itself once.
#include "AirPlanePartFixture.h"

#include "aircraft/AirplaneAIManeuver.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/CWaterTrack.h"
#include "aircraft/SFlightController.h"

#include "config/ICamera.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace airtest {
namespace {

using AirplaneAI::SManeuver;

// A camera that hears what the test puts it beside.
class SeaplaneEarCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 vcEye;
};

class SeaplaneWaterSeaTest : public AirPlanePartFixture {
protected:
    void TearDown() override
    {
        if (CurrentFrame().pCamera == &m_ear)
            CurrentFrame().pCamera = nullptr;
        AirPlanePartFixture::TearDown();
    }
    // The one-shot sounds in the scene playing a sample of a name.
    int SamplesPlaying(const char* pszWord) const
    {
        int n = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            if (const auto* pSound = dynamic_cast<const C3DSound*>(m_pRoot->GetChild(i)))
                n += std::string(pSound->GetSampleName().c_str()).find(pszWord) != std::string::npos;
        return n;
    }

    SeaplaneEarCamera m_ear;
    // Outlives the scene, whose one-shot sounds it plays.
    SoundEngine m_sound;
};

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
    auto* pWake = dynamic_cast<CWaterTrack*>(pPlane->GetMainPart()->FindComponent(StringA("wake")));
    ASSERT_NE(pWake, nullptr);
    bool bWake = false;
    for (int i = 0; i < FramesFor(120.0f) && nTaxied == 0; ++i) {
        Frames(1);
        bWake = bWake || pWake->IsLaying();
    }
    ASSERT_EQ(nTaxied, 1);
    EXPECT_TRUE(bWake) << "the floats lay a wake on the way";
    EXPECT_LT(std::hypot(flight.m_vcPosition.x - vcQuay.x, flight.m_vcPosition.z - vcQuay.y), 2.0f);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, SManeuver::ORDER_AWAITING_ON_WATER);
    EXPECT_TRUE(EveryPartOnWater(*pPlane, true));

    // The run and the climb back to cruise height; heard from beside the
    // seaplane, the run starts one engine sample for each part the
    // fuselage carries.
    m_ear.vcEye = flight.m_vcPosition;
    CurrentFrame().pCamera = &m_ear;
    ASSERT_EQ(SamplesPlaying("Engine_Start"), 0);
    pPlane->WaterTakeOff();
    EXPECT_TRUE(EveryPartOnWater(*pPlane, false)) << "the float's end clears the flags";
    bool bRunning = false;
    int nStarts = 0;
    for (int i = 0; i < FramesFor(120.0f) && nTookOff == 0; ++i) {
        Frames(1);
        bRunning = bRunning || pEngine->GetShown() == CPropulsor::SHOWN_RUNNING;
        if (i < 10)
            nStarts = std::max(nStarts, SamplesPlaying("Engine_Start"));
    }
    ASSERT_EQ(nTookOff, 1);
    EXPECT_TRUE(bRunning) << "the propeller blurs on the run";
    EXPECT_EQ(nStarts, int(pPlane->GetMainPart()->GetChildParts().GetSize()));
    EXPECT_EQ(nStarts, 2) << "the wing and the tail";
    EXPECT_FALSE(pWake->IsLaying()) << "the wake is handed back to the sea";
    EXPECT_NEAR(flight.m_vcPosition.y, fCruise, 30.0f);
    EXPECT_EQ(pAI->GetCurrentManeuver()->m_nId, SManeuver::PATROL);
    EXPECT_EQ(pPlane->GetFlightState(), FS_CONTROLLED);
}

} // namespace
} // namespace airtest
