// The wheelhouse's instruments on the boat's detailed house: their positions
// from the vessel's state, their poses, and what the helm team is handed.
#include "BridgeStandIns.h"
#include "BridgeVessel.h"
#include "NavalFixture.h"

#include "naval/CNavalCabin.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "world/CGameObject.h"

#include <cmath>
#include <string>

using navaltest::BridgeVessel;
using navaltest::NavalFixture;

namespace {

// The tachometer cases rest on these numbers: an order of 240 over the drive gear of 60 gives 4,
// measured against the maximum speed of 20.
constexpr const char* kEngine =
    "<root><name>engine</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"1000\"/></root>";

// The range is symmetric about zero. An fMax of 0 puts both limits at zero, which is the gear
// without a range in the wheel test.
std::string Steering(float fAngle, float fMax = 35.0f)
{
    return "<root><name>steering</name><min_angle val=\"" + std::to_string(-fMax) + "\"/><max_angle val=\"" +
           std::to_string(fMax) + "\"/><angle val=\"" + std::to_string(fAngle) + "\"/></root>";
}

// The section names here must match those in kEngine and Steering, and the team's clsid must match
// the name BridgeStandIns registers. The tachometer asks for ENGINE in capitals on purpose: one
// test checks that case does not matter.
std::string CabinXml(float fWheelTurn, uint32_t dwThrottleType)
{
    return "<root><name>cabin</name><hipoly_mesh>NAVALS/Elco/wheelhouse_hi.vq</hipoly_mesh>"
           "<lopoly_mesh>NAVALS/Elco/wheelhouse_lo.vq</lopoly_mesh>"
           "<compass><ani>compass</ani></compass>"
           "<tachometer><ani>tachometer</ani><machine_section>ENGINE</machine_section></tachometer>"
           "<clock><second_ani>clock_second</second_ani><minute_ani>clock_minute</minute_ani>"
           "<hour_ani>clock_hour</hour_ani></clock>"
           "<steering_wheel><ani>wheel</ani><max_angle val=\"" +
           std::to_string(fWheelTurn) +
           "\"/><rool_section>steering</rool_section></steering_wheel>"
           "<course_slider><ani>course</ani><rool_section>steering</rool_section></course_slider>"
           "<throttle_control><ani>throttle</ani><machine_section>engine</machine_section><throttle_type val=\"" +
           std::to_string(dwThrottleType) +
           "\"/></throttle_control>"
           "<team><clsid>cabin_team</clsid></team></root>";
}

class NavalCabinInstrumentsTest : public NavalFixture {
protected:
    // The pointers refer to components held in the vessel's own list, so they are good only as
    // long as this Bridge lives.
    struct Bridge {
        BridgeVessel vessel;
        CNavalMachineSection* pEngine = nullptr;
        CNavalRoolSection* pSteering = nullptr;
        CNavalCabin* pCabin = nullptr;
    };
    // A vessel with an engine, a steering gear at an angle and a cabin whose
    // helm team stands by; the cabin shows its detailed house.
    std::unique_ptr<Bridge> Make(float fRudder = 0.0f, float fWheelTurn = 360.0f, uint32_t dwThrottleType = 0,
                                 float fRudderRange = 35.0f)
    {
        auto bridge = std::make_unique<Bridge>();
        bridge->pEngine = bridge->vessel.AddFrom<CNavalMachineSection>(kEngine);
        bridge->pSteering =
            bridge->vessel.AddFrom<CNavalRoolSection>(Steering(fRudder, fRudderRange).c_str());
        // The crew and both sections are in place before the cabin is loaded and the components
        // are attached, so whichever of those steps looks them up can find them.
        bridge->vessel.GiveCrew();
        bridge->pCabin =
            bridge->vessel.AddFrom<CNavalCabin>(CabinXml(fWheelTurn, dwThrottleType).c_str());
        bridge->vessel.AttachComponents();
        bridge->pCabin->SetHighDetail(true);
        return bridge;
    }
    static float NodeYaw(CNavalCabin& cabin, const char* pszNode)
    {
        CGameObject* pMesh = cabin.GetMesh();
        // Brings the node matrices up to date with the pose just set; without it the row read
        // below could be from an earlier one.
        pMesh->UpdateNodeObjects();
        const float3 z = pMesh->GetNodeObjects()[uint32_t(pMesh->FindNode(pszNode))].Row(2);
        // Yaw of the node's z axis: 0 along +z and a quarter turn along +x. The answer lies within
        // half a turn either way, so three quarters of a turn comes back as minus one quarter, and
        // the compass test compares modulo a full turn.
        return std::atan2(z.x, z.z);
    }

    // Declared ahead of m_standIns, whose registered maker and the teams it creates hold a
    // reference to this log. Members are destroyed in reverse order, so the registration ends
    // first.
    navaltest::TeamLog m_team;
    navaltest::BridgeStandIns m_standIns{m_team};
};

} // namespace

TEST_F(NavalCabinInstrumentsTest, TheCompassReadsTheHeadingOnTheSeaWhateverTheHullsPitch)
{
    auto bridge = Make();
    CNavalCabin& cabin = *bridge->pCabin;
    const CNavalCabin::Compass& compass = cabin.compass.GetHead()->value;
    ASSERT_GE(compass.m_nAni, 0);
    struct Case {
        const char* pszName;
        float3 vcZ;
        float fExpected;
    };
    const float s = std::sqrt(0.5f);
    // The reading is 0.5 less the heading as a share of a full turn, with +z as north and +x as
    // east: north-east is 0.5 - 45 / 360 = 0.375, and west is 0.5 + 0.25 = 0.75. In the tilted
    // rows the y part must drop out, so (0.3, -0.954, 0) still reads as due east.
    const Case cases[] = {
        {"north", {0.0f, 0.0f, 1.0f}, 0.5f},
        {"east", {1.0f, 0.0f, 0.0f}, 0.25f},
        {"south", {0.0f, 0.0f, -1.0f}, 0.0f},
        {"west", {-1.0f, 0.0f, 0.0f}, 0.75f},
        {"north, bow pitched up", {0.0f, 0.6f, 0.8f}, 0.5f},
        {"east, bow pitched down hard", {0.3f, -0.954f, 0.0f}, 0.25f},
        {"north-east, rolling", {s * 0.9f, 0.436f, s * 0.9f}, 0.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        float4x3 m = float4x3::Identity();
        // Only the hull's z axis is replaced and the other rows stay at identity, so most of these
        // matrices are not true rotations. The reading has to come from this row alone.
        m.SetRow(2, c.vcZ);
        cabin.SetWorldMatrixRelative(m);
        const float v = cabin.CompassPosition(compass);
        EXPECT_NEAR(v, c.fExpected, 1e-4f);
        cabin.UpdateInstruments();
        // The card's node turns a full circle over the animation.
        EXPECT_NEAR(std::remainder(NodeYaw(cabin, "compass_card") - v * 6.2831853f, 6.2831853f), 0.0f, 1e-3f);
    }
    CNavalCabin::Compass south;
    // North now points along -z, so a hull facing +z heads south and reads 0. The length of 2 must
    // cancel out.
    south.north_dir = float2{0.0f, -2.0f};
    cabin.SetWorldMatrixRelative(float4x3::Identity());
    EXPECT_NEAR(cabin.CompassPosition(south), 0.0f, 1e-4f) << "a north given at any length";
}

TEST_F(NavalCabinInstrumentsTest, TheWheelTurnsWithTheRudderAndRestsWithoutARange)
{
    struct Case {
        const char* pszName;
        float fRudder;
        float fRange;
        float fExpected;
    };
    // With a wheel turn of 360 degrees, hard over is one whole turn: the position is 0.5 - angle /
    // range, so 8.75 / 35 gives 0.25 and 35 / 35 gives -0.5. The result is neither clamped nor
    // wrapped. Without a range there is nothing to divide by, and the wheel rests at 0.5.
    const Case cases[] = {
        {"centred", 0.0f, 35.0f, 0.5f},
        {"a quarter to the positive side", 8.75f, 35.0f, 0.25f},
        {"a quarter to the negative side", -8.75f, 35.0f, 0.75f},
        {"hard over, passed on below zero", 35.0f, 35.0f, -0.5f},
        {"a gear without a range", 10.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The log is shared by all bridges of the loop. Emptying it keeps the last case's value
        // from passing for this one's.
        m_team.rules.clear();
        auto bridge = Make(c.fRudder, 360.0f, 0, c.fRange);
        const CNavalCabin::SteeringWheel& wheel = bridge->pCabin->steering_wheel.GetHead()->value;
        EXPECT_EQ(wheel.m_pSection, bridge->pSteering);
        EXPECT_NEAR(CNavalCabin::WheelPosition(wheel), c.fExpected, 1e-5f);
        bridge->pCabin->UpdateInstruments();
        ASSERT_FALSE(m_team.rules.empty());
        EXPECT_NEAR(m_team.rules.back(), c.fExpected, 1e-5f) << "the helmsman is handed the wheel";
        // The row with a range of zero matters here, since a plain division by it would give
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(CNavalCabin::SliderPosition(*bridge->pSteering)));
    }
}

TEST_F(NavalCabinInstrumentsTest, TheTelegraphShowsItsRangeMagnitudeOrDirection)
{
    struct Case {
        uint32_t dwType;
        float fSlider;
        float fExpected;
    };
    // Type 0 maps -1 to 1 onto 0 to 1, so -0.3 gives 0.7 / 2 = 0.35. Type 1 shows the size without
    // the sign. Type 2 shows only the direction: 0 astern, 0.5 stopped, 1 ahead, even at 0.01. A
    // type that is not known, here 7, gives 0.
    const Case cases[] = {
        {0, -0.3f, 0.35f}, {0, 0.0f, 0.5f}, {0, 1.0f, 1.0f},   {1, -0.3f, 0.3f}, {1, 0.6f, 0.6f},
        {2, -0.3f, 0.0f},  {2, 0.0f, 0.5f}, {2, 0.01f, 1.0f},  {7, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.dwType << " at " << c.fSlider);
        m_team.throttles.clear();
        auto bridge = Make(0.0f, 360.0f, c.dwType);
        bridge->pEngine->SetSpeedSlider(c.fSlider);
        EXPECT_NEAR(CNavalCabin::ThrottlePosition(*bridge->pEngine, c.dwType), c.fExpected, 1e-5f);
        bridge->pCabin->UpdateInstruments();
        ASSERT_FALSE(m_team.throttles.empty());
        EXPECT_NEAR(m_team.throttles.back(), c.fExpected, 1e-5f);
        // In low detail nothing is posed, and the helm takes the full range.
        bridge->pCabin->SetHighDetail(false);
        bridge->pCabin->UpdateInstruments();
        // The throttle type no longer counts: type 1 at -0.3 handed over 0.3 in high detail and
        // hands over 0.35 now.
        EXPECT_NEAR(m_team.throttles.back(), (c.fSlider + 1.0f) * 0.5f, 1e-5f);
    }
}

TEST_F(NavalCabinInstrumentsTest, TheTachometerMeasuresAgainstTheSpeedTheEngineCanStillGive)
{
    auto bridge = Make();
    CNavalMachineSection& engine = *bridge->pEngine;
    EXPECT_EQ(bridge->pCabin->tachometer.GetHead()->value.m_pSection, &engine) << "found without regard to case";
    engine.SetOrderImmediate(1, 240.0f);
    // 240 / 60 = 4, and 4 / 20 = 0.2.
    EXPECT_NEAR(CNavalCabin::TachometerPosition(engine), 0.2f, 1e-4f);
    engine.SetHP(40.0f, 100.0f);
    // 40 % health: the reference is 0.4 x 20 = 8, the needle at 4 / 8.
    EXPECT_NEAR(CNavalCabin::TachometerPosition(engine), 0.5f, 1e-4f);
    engine.SetOrderImmediate(1, 6000.0f);
    // 6000 / 60 = 100 against a reference of 8 would be 12.5, far past the end of the dial.
    EXPECT_NEAR(CNavalCabin::TachometerPosition(engine), 0.999f, 1e-6f) << "pinned below the stop";

    // This vessel needs neither crew nor cabin, because TachometerPosition is static and works
    // from the section alone.
    BridgeVessel bare;
    auto* pNoGear = bare.AddFrom<CNavalMachineSection>(
        "<root><name>engine</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/></root>");
    pNoGear->SetOrderImmediate(1, 240.0f);
    EXPECT_EQ(CNavalCabin::TachometerPosition(*pNoGear), 0.0f) << "an engine without a gear rests the needle";
}

TEST_F(NavalCabinInstrumentsTest, TheClockStartsAtTenPastTwoAndStepsItsHands)
{
    struct Case {
        float fTime;
        float fHours, fMinutes, fSeconds;
    };
    // Hours and minutes move in whole steps while seconds run on: at 59.5 the minute is still 10.
    // 3000 seconds are 50 minutes, which carries ten past two to three o'clock exactly.
    const Case cases[] = {
        {0.0f, 2.0f, 10.0f, 0.0f},
        {59.5f, 2.0f, 10.0f, 59.5f},
        {3000.0f, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTime);
        const float3 hms = CNavalCabin::ClockPositions(c.fTime);
        EXPECT_NEAR(hms.x, c.fHours / 60.0f, 1e-5f);
        EXPECT_NEAR(hms.y, c.fMinutes / 60.0f, 1e-5f);
        EXPECT_NEAR(hms.z, c.fSeconds / 60.0f, 1e-4f);
    }
    auto bridge = Make();
    // UpdateInstruments takes the time from the shared frame values, so it is pinned to zero for
    // the hands to stand at the starting time.
    CurrentFrame().fGameTime = 0.0f;
    bridge->pCabin->UpdateInstruments();
    EXPECT_NEAR(NodeYaw(*bridge->pCabin, "clock_minute"), 10.0f / 60.0f * 6.2831853f, 1e-3f);
    EXPECT_NEAR(NodeYaw(*bridge->pCabin, "clock_hour"), 2.0f / 60.0f * 6.2831853f, 1e-3f);
}

// The sections wait while a helmsman still has a change to carry out.
TEST_F(NavalCabinInstrumentsTest, TheSectionsAreHeldUntilTheHelmsmenAreReady)
{
    // One bridge serves all the cases, so each lock is seen closing and opening again.
    // UpdateInstruments therefore has to set both locks on every call, not just when a helmsman
    // falls behind.
    auto bridge = Make();
    struct Case {
        bool bThrottleReady, bRuleReady;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.bThrottleReady << c.bRuleReady);
        m_team.bThrottleReady = c.bThrottleReady;
        m_team.bRuleReady = c.bRuleReady;
        bridge->pCabin->UpdateInstruments();
        // Each helmsman holds back only his own section: the throttle the engine, the rule the
        // steering gear.
        EXPECT_EQ(bridge->pEngine->IsThrottleLocked(), !c.bThrottleReady);
        EXPECT_EQ(bridge->pSteering->IsRoolForbidden(), !c.bRuleReady);
    }
}
