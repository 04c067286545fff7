/*
 * Runs loaded vessels through simulated water and checks their parts, flotation, speed, steering
 * and numerical stability. Two tests Load a definition, inspect the built boat and Release it; the
 * others Spawn vessels in the sea, give them orders and step time with Frames. Nothing moves
 * between Frames calls, so an order shows its effect only after frames have run. Limits are in
 * simulated seconds, turned into frames by FramesFor or added up from kFrameTime.
 */
#include "SeaSceneFixture.h"

#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalScrew.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using navaltest::SeaSceneFixture;

namespace {

class NavalSeaTest : public SeaSceneFixture {
protected:
    std::string ReadText(const std::string& sRelative) const
    {
        // A file that can't be opened yields an empty string, not an error, so callers must check
        // the text before they use it.
        std::ifstream in(m_data.GameData() / sRelative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool IsFinite(const float4x3& m)
    {
        // All four rows are tested, translation included, because a NaN or infinity can sit in one
        // component while the others still look normal.
        for (int r = 0; r < 4; ++r) {
            const float3 v = m.Row(r);
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(NavalSeaTest, LoadedBoatHasItsHullBodyCameraActorAndScrew)
{
    CNavalObject* pBoat = Load("NAVALS/Elco/def.xml");
    CPhysActor* pHull = pBoat->GetHullActor();
    ASSERT_NE(pHull, nullptr);
    EXPECT_FLOAT_EQ(pBoat->initial_mass, pHull->GetMass());
    EXPECT_GT(pBoat->max_mass_offset, 0.0f);
    ASSERT_NE(pBoat->GetCameraActor(), nullptr);
    EXPECT_EQ(pBoat->GetCameraActor()->GetShapeCount(), 1u);
    // The static_cast checks nothing at run time: the kind code passed to GetComponent is what
    // justifies it, and the next assertion catches only a null.
    auto* pScrew = static_cast<CNavalScrew*>(pBoat->GetComponent(NavalKind::FromCode(NavalKind::kScrew), 0));
    ASSERT_NE(pScrew, nullptr);
    EXPECT_NE(pScrew->GetDriveSection(), nullptr);
    // The sign matters as much as the distance: the screw must lie more than 5 units along
    // negative z in the boat's own space.
    EXPECT_LT(pScrew->GetOwnerSpaceTransform().Translation().z, -5.0f);
    pBoat->Release();
}

// The camera actor's capsules: one per entry of positive length, one of
// twice the bounding radius (13) without entries, none when every entry is
// empty; the flood limit is the buoyant volume's water.
TEST_F(NavalSeaTest, CameraCapsulesFollowTheirEntriesAndTheFloodLimitTheBuoyantVolume)
{
    const std::string sDef = ReadText("NAVALS/Elco/def.xml");
    // Must match the definition's text exactly, tabs and line breaks included. If that block is
    // reformatted there, find returns npos and the test stops at the assertion.
    const std::string sShapes = "<camera_shapes>\n\t\t<x val=\"1\"/>\n\t\t<y val=\"8\"/>\n\t</camera_shapes>";
    const size_t at = sDef.find(sShapes);
    ASSERT_NE(at, std::string::npos);
    const auto entry = [](float a, float b) {
        return "<camera_shapes><x val=\"" + std::to_string(a) + "\"/><y val=\"" + std::to_string(b) +
               "\"/></camera_shapes>";
    };
    struct Case {
        std::string sEntries;
        std::vector<float> heights;
    };
    // The second number of an entry decides its capsule. In the second case only 8 survives out of
    // 8, 0 and -1; in the third, the entry 0.5 and 4 gives height 4 and radius 0.4, so the first
    // number is not the radius.
    const Case cases[] = {
        {"", {26.0f}},
        {entry(1.0f, 8.0f) + entry(2.0f, 0.0f) + entry(3.0f, -1.0f), {8.0f}},
        {entry(1.0f, 8.0f) + entry(0.5f, 4.0f), {8.0f, 4.0f}},
        {entry(2.0f, 0.0f), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sEntries);
        // A fresh copy each pass keeps the offset found in sDef valid; replacing inside an already
        // edited text would cut at the wrong length.
        std::string sText = sDef;
        sText.replace(at, sShapes.size(), c.sEntries);
        m_data.Write("NAVALS/Elco/shapes.xml", sText);
        CNavalObject* pBoat = Load("NAVALS/Elco/shapes.xml");
        CPhysActor* pCamera = pBoat->GetCameraActor();
        ASSERT_NE(pCamera, nullptr);
        // Has to be an ASSERT: the loop below indexes heights by shape number and would run past
        // its end if there were more shapes than expected.
        ASSERT_EQ(pCamera->GetShapeCount(), c.heights.size());
        for (uint32_t i = 0; i < pCamera->GetShapeCount(); ++i) {
            const rigid::Shape* pShape = pCamera->GetShape(i)->GetSDKShape();
            EXPECT_FLOAT_EQ(pShape->getHeight(), c.heights[i]);
            EXPECT_FLOAT_EQ(pShape->getRadius(), 0.1f * c.heights[i]);
        }
        CPhysActor* pHull = pBoat->GetHullActor();
        // Without this check a hull with no float volume could satisfy the next comparison as 0
        // equals 0.
        ASSERT_GT(pHull->GetFloatVolume(), 0.0f);
        EXPECT_FLOAT_EQ(pBoat->max_mass_offset, pHull->GetFloatVolume() * m_pWater->m_fWaterDensity);
        pBoat->Release();
    }
}

TEST_F(NavalSeaTest, BoatFloatsLevelForAMinute)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(60.0f));
    const float4x3 m = pBoat->GetWorldMatrix();
    ASSERT_TRUE(IsFinite(m));
    EXPECT_NEAR(m.Translation().y, 0.0f, 1.5f);
    // The y part of the up axis is the cosine of the tilt, so 0.99 allows about 8 degrees of roll
    // and pitch together.
    EXPECT_GT(m.Row(1).y, 0.99f) << "the deck stays level";
    EXPECT_LT(HorizontalSpeed(*pBoat), 0.5f);
}

TEST_F(NavalSeaTest, BoatAnswersItsSpeedAndRudderOrders)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(5.0f));
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    float fTime = 0.0f;
    const float fLimit = 1.2f * pBoat->full_speed_time;
    // Ends at 90% of maximum speed or at the time limit, whichever comes first. The check after it
    // tells the two apart: running out of time leaves fTime at or above fLimit.
    while (fTime < fLimit && HorizontalSpeed(*pBoat) < 0.9f * pBoat->maximum_speed) {
        Frames(1);
        fTime += kFrameTime;
    }
    EXPECT_LT(fTime, fLimit) << "top speed " << HorizontalSpeed(*pBoat);

    // Full rudder: the heading turns all the way round.
    pBoat->SetRudder(1.0f);
    float fTurned = 0.0f;
    float fLast = Heading(*pBoat);
    // The loop aims slightly past a full turn, 6.3 against the 6.28 expected below, and gives up
    // after 120 seconds. The sum is signed, so a turn to either side counts.
    for (int i = 0; i < FramesFor(120.0f) && std::fabs(fTurned) < 6.3f; ++i) {
        Frames(1);
        float d = Heading(*pBoat) - fLast;
        // Brings the step into plus or minus half a turn, so a heading that wraps doesn't count as
        // a turn back: from 3.1 to -3.1 the raw step is -6.2, which becomes about 0.08.
        d = std::remainder(d, 6.2831853f);
        fTurned += d;
        fLast = Heading(*pBoat);
    }
    EXPECT_GE(std::fabs(fTurned), 6.28f);

    pBoat->SetRudder(0.0f);
    pBoat->SetSpeedOrder(CNavalObject::Stop);
    Frames(FramesFor(90.0f));
    EXPECT_LT(HorizontalSpeed(*pBoat), 0.5f);
    EXPECT_TRUE(IsFinite(pBoat->GetWorldMatrix()));
}

TEST_F(NavalSeaTest, TenMinutesOfOrdersStayFinite)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    // Yawed a quarter turn, so its way shows in x, which starts at 0; the last check relies on
    // that.
    CNavalObject* pTarget = Spawn("Transport", float3{0.0f, 0.0f, 300.0f}, 1.5707964f);
    pTarget->SetSpeedOrder(CNavalObject::OneThirdsForward);
    const int orders[] = {CNavalObject::FullForward, CNavalObject::OneHalfBack, CNavalObject::Stop,
                          CNavalObject::TwoThirdsForward};
    for (int minute = 0; minute < 10; ++minute) {
        pBoat->SetSpeedOrder(orders[minute % 4]);
        // Gives -1, 0 and 1 in turn. Orders repeat every four minutes and the rudder every three,
        // so the ten minutes use ten different pairs; minute 5, for example, is half back with the
        // rudder at 1.
        pBoat->SetRudder(minute % 3 - 1.0f);
        Frames(FramesFor(60.0f));
        ASSERT_TRUE(IsFinite(pBoat->GetWorldMatrix())) << minute;
        ASSERT_TRUE(IsFinite(pTarget->GetWorldMatrix())) << minute;
    }
    EXPECT_GT(std::fabs(pTarget->GetPosition().x), 10.0f) << "the target sails across";
}

TEST_F(NavalSeaTest, FullAsternDrivesTheBoatBackwards)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(2.0f));
    pBoat->SetSpeed(-1.0f);
    Frames(FramesFor(30.0f));
    // Speed projected on the bow direction keeps its sign, which a plain horizontal speed would
    // lose: negative means sternway.
    const float fAhead = Dot(pBoat->GetVelocity(), pBoat->GetDirection());
    EXPECT_LT(fAhead, -2.0f) << "the boat makes way astern";
    EXPECT_GT(fAhead, -pBoat->maximum_speed) << "and slower than ahead, at the reverse gear";
    // The boat started at the origin, so its position is also its displacement, here measured
    // along the present heading.
    EXPECT_LT(Dot(pBoat->GetPosition(), pBoat->GetDirection()), -20.0f);
}

TEST_F(NavalSeaTest, TheTransportWorksUpToItsServiceSpeed)
{
    CNavalObject* pShip = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    Frames(FramesFor(2.0f));
    pShip->SetSpeedOrder(CNavalObject::FullForward);
    const float fService = pShip->maximum_speed;
    float fTime = 0.0f;
    while (fTime < 150.0f && HorizontalSpeed(*pShip) < 0.8f * fService) {
        Frames(1);
        fTime += kFrameTime;
    }
    EXPECT_LT(fTime, 150.0f) << "within two and a half minutes; speed " << HorizontalSpeed(*pShip);
    // Leaving the loop too early is a failure as well: 80% of the speed must take between 20 and
    // 150 seconds.
    EXPECT_GT(fTime, 20.0f) << "a laden hull does not leap ahead";
    Frames(FramesFor(30.0f));
    EXPECT_LT(HorizontalSpeed(*pShip), 1.15f * fService) << "nor runs past its speed";
    // Horizontal speed alone would also pass for a ship going astern, so the direction is checked
    // separately.
    EXPECT_GT(Dot(pShip->GetVelocity(), pShip->GetDirection()), 0.0f);
}
