/*
 * Builds small vessels from descriptions in XML and checks the forces their screws and rudders
 * give, and the angle the screw is shown at. Parts are added first and then linked by name in
 * AttachComponents; after that the engine is given its order directly and a part is asked for its
 * force. No physics step runs, and the vessel's frame is the identity, so forces can be read
 * straight along its axes, with z ahead. The last two tests feed in broken descriptions and frame
 * steps and want finite, bounded results.
 */
#include "NavalFixture.h"

#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalRudder.h"
#include "naval/CNavalScrew.h"

#include <cmath>
#include <limits>

using navaltest::NavalFixture;

namespace {

class DriveVessel : public CNavalObject {
public:
    DriveVessel()
    {
        // Set by hand, since this vessel loads no description of its own and the parts are added
        // to it one at a time.
        m_fInitialHP = 100.0f;
        m_fHP = 100.0f;
        control_without_team = true;
    }
    // Puts the part straight into the component list without going through the vessel's item
    // factory. Names in the description, such as machine_section, lead nowhere until
    // AttachComponents is called, so the tests add all parts first.
    template <class T>
    T* AddFrom(const char* pszXml)
    {
        auto* p = new T(this);
        XmlDocument doc;
        doc.ParseText(pszXml);
        p->LoadXml(doc);
        m_vecComponent.AddTail(p);
        return p;
    }
};

class NavalScrewRudderTest : public NavalFixture {};

constexpr const char* kScrewEngine =
    "<root><name>engine</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"1000\"/></root>";

} // namespace

TEST_F(NavalScrewRudderTest, ScrewThrustFollowsTheEngineTheWaterAndTheDeflection)
{
    struct Case {
        const char* pszName;
        float fDelivered;
        float fSectionAngle;
        int nRotate;
        float fWater;
        float fExpectedSize;
        float fExpectedYawDeg;
        bool bForce;
    };
    // In the deflected case 0.41887903 radians are 24 degrees, with a cosine of about 0.9135. The
    // size is then 18000 * (0.9135 + 0.0865 * 0.8), about 17689. The last case has the same gear
    // angle but rotate_force_dir 0, so the thrust stays straight and whole.
    const Case cases[] = {
        {"ahead", 600.0f, 0.0f, 0, 5.0f, 18000.0f, 0.0f, true},
        {"above the water", 600.0f, 0.0f, 0, 0.1f, 0.0f, 0.0f, false},
        {"stopped", 0.0f, 0.0f, 0, 5.0f, 0.0f, 0.0f, false},
        {"deflected", 600.0f, 30.0f, 1, 5.0f, 18000.0f * (std::cos(0.41887903f) + (1.0f - std::cos(0.41887903f)) * 0.8f),
         24.0f, true},
        {"gear not steering", 600.0f, 30.0f, 0, 5.0f, 18000.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DriveVessel vessel;
        auto* pEngine = vessel.AddFrom<CNavalMachineSection>(kScrewEngine);
        auto* pGear = vessel.AddFrom<CNavalRoolSection>(
            FormatString("<root><name>steering</name><min_angle val=\"-30\"/><max_angle val=\"30\"/>"
                         "<rotation_speed val=\"10\"/><angle val=\"%g\"/><rotate_force_dir val=\"%d\"/></root>",
                         static_cast<double>(c.fSectionAngle), c.nRotate)
                .c_str());
        auto* pScrew = vessel.AddFrom<CNavalScrew>(
            "<root><name>screw</name><square val=\"1\"/><machine_section>engine</machine_section>"
            "<rool_section>steering</rool_section><force_at_max_angle val=\"0.8\"/></root>");
        vessel.AttachComponents();
        pEngine->SetOrderImmediate(1, c.fDelivered);
        (void)pGear;
        float3 vForce{};
        float3 vPoint{};
        const bool bForce = pScrew->ComputeThrust(float4x3::Identity(), c.fWater, vForce, vPoint);
        EXPECT_EQ(bForce, c.bForce);
        // Without thrust only the returned false counts; the force vector is not looked at.
        if (!c.bForce)
            continue;
        EXPECT_NEAR(Length(vForce), c.fExpectedSize, 1.0f);
        // The angle is measured from z towards x and turned into degrees. Its sign is dropped, so
        // this checks how far the thrust is deflected but not to which side.
        EXPECT_NEAR(std::fabs(std::atan2(vForce.x, vForce.z)) * 57.295826f, c.fExpectedYawDeg, 0.01f);
        EXPECT_NEAR(vForce.y, 0.0f, 1e-2f);
    }
}

TEST_F(NavalScrewRudderTest, AsternTheScrewYawsWithoutTilt)
{
    DriveVessel vessel;
    auto* pEngine = vessel.AddFrom<CNavalMachineSection>(kScrewEngine);
    vessel.AddFrom<CNavalRoolSection>("<root><name>steering</name><min_angle val=\"-30\"/><max_angle val=\"30\"/>"
                                      "<angle val=\"30\"/><rotate_force_dir val=\"1\"/></root>");
    auto* pScrew = vessel.AddFrom<CNavalScrew>(
        "<root><name>screw</name><square val=\"1\"/><machine_section>engine</machine_section>"
        "<rool_section>steering</rool_section><horiz_turn_angle val=\"20\"/></root>");
    vessel.AttachComponents();
    float3 vForce{};
    float3 vPoint{};
    // The gear and the screw stay as they are for both orders, so the tilt checked below depends
    // only on the direction of drive. Astern the force has a sideways part but no vertical one;
    // ahead the vertical part appears.
    pEngine->SetOrderImmediate(2, -300.0f);
    ASSERT_TRUE(pScrew->ComputeThrust(float4x3::Identity(), 5.0f, vForce, vPoint));
    EXPECT_NEAR(vForce.y, 0.0f, 1e-3f);
    EXPECT_LT(vForce.z, 0.0f);
    EXPECT_GT(std::fabs(vForce.x), 1.0f);
    pEngine->SetOrderImmediate(1, 300.0f);
    ASSERT_TRUE(pScrew->ComputeThrust(float4x3::Identity(), 5.0f, vForce, vPoint));
    EXPECT_GT(std::fabs(vForce.y), 1.0f) << "ahead the shaft tilts";
}

TEST_F(NavalScrewRudderTest, RudderOpposesMotionAcrossItsBladeOnly)
{
    struct Case {
        const char* pszName;
        int nDepth;
        float3 vVelocity;
        float3 vExpected;
    };
    // With square and shape_k at 1, a speed of 2 across the blade gives a force of 4 against the
    // motion, and motion along the blade gives none. depth_rudder turns the blade so that it works
    // against vertical motion and no longer against sideways motion.
    const Case cases[] = {
        {"sideways", 0, {2.0f, 0.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}},
        {"other side", 0, {-2.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},
        {"along", 0, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}},
        {"plane, vertical", 1, {0.0f, 2.0f, 0.0f}, {0.0f, -4.0f, 0.0f}},
        {"plane, sideways", 1, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DriveVessel vessel;
        auto* pRudder = vessel.AddFrom<CNavalRudder>(
            FormatString("<root><name>rudder</name><square val=\"1\"/><shape_k val=\"1\"/>"
                         "<depth_rudder val=\"%d\"/></root>",
                         c.nDepth)
                .c_str());
        vessel.AttachComponents();
        // Places the blade in the vessel's frame before a force is asked of it, as the force
        // depends on which way the blade faces.
        pRudder->UpdateRudderTransform(float4x3::Identity());
        float3 vForce{};
        ASSERT_TRUE(pRudder->ComputeForce(c.vVelocity, 1.0f, vForce));
        EXPECT_NEAR(vForce.x, c.vExpected.x, 1e-4f);
        EXPECT_NEAR(vForce.y, c.vExpected.y, 1e-4f);
        EXPECT_NEAR(vForce.z, c.vExpected.z, 1e-4f);
        // The second argument is how far the blade is in the water: at 0 there is no force to
        // report, whatever the speed.
        EXPECT_FALSE(pRudder->ComputeForce(c.vVelocity, 0.0f, vForce)) << "dry";
    }
}

TEST_F(NavalScrewRudderTest, GearWithoutRangeLeavesNoNaN)
{
    DriveVessel vessel;
    auto* pEngine = vessel.AddFrom<CNavalMachineSection>(kScrewEngine);
    // Both limits are 10, so the gear's range is zero, and a blade position worked out as a share
    // of that range would be 0 / 0, which is NaN. The screw adds a NaN square and an infinite
    // angle of its own.
    vessel.AddFrom<CNavalRoolSection>("<root><name>steering</name><min_angle val=\"10\"/><max_angle val=\"10\"/>"
                                      "<angle val=\"10\"/><rotate_force_dir val=\"1\"/></root>");
    auto* pScrew = vessel.AddFrom<CNavalScrew>(
        "<root><name>screw</name><square val=\"nan\"/><machine_section>engine</machine_section>"
        "<rool_section>steering</rool_section><horiz_angle val=\"inf\"/></root>");
    auto* pRudder = vessel.AddFrom<CNavalRudder>(
        "<root><name>rudder</name><square val=\"1\"/><shape_k val=\"1\"/><rool_section>steering</rool_section></root>");
    vessel.AttachComponents();
    pEngine->SetOrderImmediate(1, 600.0f);
    EXPECT_TRUE(std::isfinite(pRudder->GetBladePosition()));
    float3 vForce{};
    float3 vPoint{};
    // The result is not checked, as thrust or no thrust will do here. The vector starts at zero,
    // so it is finite even if the call leaves it alone.
    pScrew->ComputeThrust(float4x3::Identity(), 5.0f, vForce, vPoint);
    EXPECT_TRUE(std::isfinite(vForce.x) && std::isfinite(vForce.y) && std::isfinite(vForce.z));
    pScrew->Update(float4x3::Identity());
    EXPECT_LE(std::abs(pScrew->GetVisualAngle()), 360);
}

// A frame step no frame has (a clock thrown far ahead, or broken) turns the
// screw by less than a turn, never past what its angle holds.
TEST_F(NavalScrewRudderTest, AnyFrameStepTurnsTheScrewByLessThanATurn)
{
    DriveVessel vessel;
    auto* pEngine = vessel.AddFrom<CNavalMachineSection>(kScrewEngine);
    auto* pScrew = vessel.AddFrom<CNavalScrew>(
        "<root><name>screw</name><square val=\"1\"/><machine_section>engine</machine_section></root>");
    vessel.AttachComponents();
    pEngine->SetOrderImmediate(1, 600.0f);
    // The frame is shared with other code, so its step is kept here and put back at the end;
    // otherwise later tests would run with the last value of the loop, a NaN.
    const float fStep = CurrentFrame().fStep;
    // A step of 3e9 is already beyond a 32-bit integer, and infinity and NaN have no integer value
    // at all, so converting an angle built from them unchecked would be undefined.
    for (float fAbsurd : {1.0e30f, -1.0e30f, 3.0e9f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
        CurrentFrame().fStep = fAbsurd;
        // Three updates in a row let the angle add up: steps that are each under a turn could
        // still pass 360 together if the sum were not wrapped.
        for (int i = 0; i < 3; ++i)
            pScrew->Update(float4x3::Identity());
        EXPECT_LT(std::abs(pScrew->GetVisualAngle()), 360) << fAbsurd;
    }
    CurrentFrame().fStep = fStep;
}
