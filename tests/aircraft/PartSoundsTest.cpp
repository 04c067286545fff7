// The sounds of aircraft parts on the shipped seaplane: the engine drone
// while the engines run and the aircraft moves under thrust, silence when
// they stop, and the whistle of a part fallen loose, over which the drone
// fades, until it is 5 m up.
#include "AirPlaneFixture.h"

#include "aircraft/SPlaneControls.h"

#include <algorithm>

namespace airtest {

// Puts a seaplane in flight, writes the engine flags, the thrust and the attached flag straight
// into its main part's state and controls, and reads back which of that part's two sounds plays. A
// written value counts only from the next Update of the main part, so the checks come after a
// write and one such call. The sounds keep their state from one Update to the next, which makes
// the order of the steps within a test part of what it proves.
class PartSoundsTest : public AirPlaneFixture {
protected:
    CAirPlane* FlyingSeaplane()
    {
        CAirPlane* pAirPlane = ShippedInScene("Seaplane", 300.0f);
        Frames(5);
        return pAirPlane;
    }
};

TEST_F(PartSoundsTest, TheDroneRunsWhileAnEngineDrivesTheAircraftAndFallsSilentWhenItStops)
{
    CAirPlane* pAirPlane = FlyingSeaplane();
    CAirPlane::CPart* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain, nullptr);
    ASSERT_FALSE(pMain->GetChildParts().IsEmpty());
    CAirPlane::CPart* pChild = pMain->GetChildParts()[0];
    CEngineSound& drone = pMain->GetFlySound();
    ASSERT_TRUE(drone.IsReady());
    ASSERT_GT(Length(pAirPlane->GetVelocity()), 0.1f) << "the seaplane flies";
    EXPECT_LE(std::fabs(pMain->GetFlyPitchOffset()), 0.05f);

    struct Case {
        const char* pszWhat;
        bool bOwnEngine;
        bool bChildEngine;
        float fThrust;
        bool bDrone;
    };
    // Thrust stays at 1000 in the first three rows so that the engine flags alone decide. The last
    // row comes after two sounding ones, so its silence means a playing drone was stopped.
    const Case cases[] = {
        {"no engine reports running", false, false, 1000.0f, false},
        {"its own engine runs", true, false, 1000.0f, true},
        {"an engine of a part it carries runs", false, true, 1000.0f, true},
        {"the engine runs without thrust", true, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        pMain->OwnState().m_bEngineRunning = c.bOwnEngine;
        pChild->OwnState().m_bEngineRunning = c.bChildEngine;
        pAirPlane->GetControls()->m_fThrust = c.fThrust;
        pMain->Update(float4x3::Identity());
        EXPECT_EQ(drone.IsPlaying(), c.bDrone) << c.pszWhat;
        EXPECT_FALSE(pMain->GetFallingSound().IsPlaying()) << c.pszWhat;
    }
    // The offset lies within 0.05 of zero, but the pitch is capped at 1: an offset of -0.03 gives
    // 0.97, while 0.03 still gives 1.
    EXPECT_FLOAT_EQ(drone.GetPitch(), std::clamp(1.0f + pMain->GetFlyPitchOffset(), 0.0f, 1.0f));
}

TEST_F(PartSoundsTest, ALoosePartWhistlesUntilItIsFiveMetresUpAndSilencesTheDrone)
{
    CAirPlane* pAirPlane = FlyingSeaplane();
    CAirPlane::CPart* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain, nullptr);
    pMain->OwnState().m_bEngineRunning = 1;
    pAirPlane->GetControls()->m_fThrust = 1000.0f;
    pMain->Update(float4x3::Identity());
    ASSERT_TRUE(pMain->GetFlySound().IsPlaying());

    pMain->OwnState().m_bAttached = 0;
    pMain->Update(float4x3::Identity());
    EXPECT_TRUE(pMain->GetFallingSound().IsPlaying()) << "high up it whistles";
    // The drone fades out from the whistle's start.
    EXPECT_GE(pMain->GetFlySound().GetStopTime(), 0.0f);
    // The check before this one rules out two equal negative times.
    EXPECT_EQ(pMain->GetFlySound().GetStopTime(), pMain->GetFallingSound().GetStartTime());

    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 5.0f, 0.0f});
    // The pose is set before the Update that reads it, at exactly 5, so the boundary itself counts
    // as silent.
    pMain->SetTreePose(mx);
    pMain->Update(float4x3::Identity());
    EXPECT_FALSE(pMain->GetFallingSound().IsPlaying()) << "5 m up it is silent";
}

} // namespace airtest
