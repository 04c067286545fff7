// Doors, gun hatches, gadgets and range finders: their moves in game time,
// the vessel's alarm over the transport's hatches, and the range finder
// following the AI's target through the vessel's scene graph.
#include "NavalFixture.h"

#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalGadget.h"
#include "naval/CNavalRangeFinder.h"
#include "world/CGameObject.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

using navaltest::NavalFixture;

namespace fittingstest {

// The tests read fittings from short XML texts or from the shipped transport, push them on in
// chosen time steps and check state, place and pose. A hatch is stepped on its own by passing
// seconds to Animate, whereas doors and range finders are stepped through Tick, which sets the
// frame clock and then calls Update. On the transport, one Tick of the vessel reaches its hatches
// and its range finder. Kinds and services are registered before the vessel is loaded. Fittings
// made from text are handed to Own, and TearDown releases them before the scene ends.
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kPi = std::numbers::pi_v<float>;

// An empty period leaves the whole element out, which is a different input from a period of "0".
std::string HatchXml(const std::string& sPeriod)
{
    return "<root><name>hatch</name><mesh>NAVALS/Transport/hatch.vq</mesh><animation>open</animation>" +
           (sPeriod.empty() ? std::string() : "<animation_period val=\"" + sPeriod + "\"/>") + "</root>";
}

// Each call hands back a new object that the caller has to release; the tests pass it straight to
// Own.
template <class T>
T* Make(const std::string& sXml)
{
    auto* p = new T(nullptr);
    XmlDocument doc;
    doc.ParseText(sXml.c_str());
    p->LoadXml(doc);
    return p;
}

// Where the hatch's lid points (its z axis) as last posed.
float3 LidHeading(CNavalCannonHatch& hatch)
{
    CGameObject* pMesh = hatch.GetMeshObject();
    // The node matrices are brought up to date first, so that the row read below belongs to the
    // latest pose and not to an earlier one.
    pMesh->UpdateNodeObjects();
    return pMesh->GetNodeObjects()[uint32_t(pMesh->FindNode("lid"))].Row(2);
}

class NavalFittingsTest : public NavalFixture {
protected:
    void TearDown() override
    {
        // The fittings go before the base fixture ends the scene root, the physics and the
        // registered meshes. A test that stops early at a failed ASSERT still has its objects
        // released here.
        for (CAbstract3DObject* p : m_owned)
            p->Release();
        NavalFixture::TearDown();
    }
    template <class T>
    T& Own(T* p)
    {
        m_owned.push_back(p);
        return *p;
    }
    // The clock moved on by some seconds, then one update of the object.
    void Tick(CAbstract3DObject& object, float fSeconds)
    {
        FrameValues& v = CurrentFrame();
        // The old time has to be kept before the clock moves on. A step of 0 leaves both times
        // equal, which is how a test asks for an update without any time passing.
        v.fPrevGameTime = v.fGameTime;
        v.fGameTime += fSeconds;
        v.fStep = fSeconds;
        object.Update(float4x3::Identity());
    }

    // Holds the objects made outside the scene; vessels attached to the root are not entered here.
    std::vector<CAbstract3DObject*> m_owned;
};

TEST_F(NavalFittingsTest, AHatchMovesOverItsPeriodAndReportsTheTimeLeftBothWays)
{
    CNavalCannonHatch& hatch = Own(Make<CNavalCannonHatch>(HatchXml("2")));
    ASSERT_NE(hatch.GetMeshObject(), nullptr);
    EXPECT_GE(hatch.GetAnimationIndex(), 0);
    EXPECT_TRUE(hatch.IsClosed()) << "built closed";
    const float3 closed = LidHeading(hatch);

    // From half way with a period of 2, either direction has 0.5 x 2 = 1 second left. No Animate
    // runs between the two orders, so both are answered from the same place.
    hatch.SwitchToStopped(0.5f);
    EXPECT_FLOAT_EQ(hatch.Open(), 1.0f);
    EXPECT_FLOAT_EQ(hatch.Close(), 1.0f);

    hatch.SwitchToClosed();
    EXPECT_FLOAT_EQ(hatch.Open(), 2.0f);
    // 30 frames of 1/30 s make 1 second, half of the period.
    for (int i = 0; i < 30; ++i)
        hatch.Animate(kFrame);
    EXPECT_NEAR(hatch.GetOpening(), 0.5f, 1e-4f);
    EXPECT_EQ(hatch.GetState(), CNavalCannonHatch::kOpening);
    // One frame more than the 30 still needed, because the sum of rounded steps may stop just
    // short of 2 seconds. The place must still be exactly 1, so the surplus is cut off.
    for (int i = 0; i < 31; ++i)
        hatch.Animate(kFrame);
    EXPECT_TRUE(hatch.IsOpened());
    EXPECT_EQ(hatch.GetOpening(), 1.0f) << "ends exactly open";
    const float3 open = LidHeading(hatch);
    EXPECT_GT(open.y, 0.9f) << "the lid stands up";

    // Turned back half way: closing takes what opening took so far.
    EXPECT_FLOAT_EQ(hatch.Close(), 2.0f);
    for (int i = 0; i < 61; ++i)
        hatch.Animate(kFrame);
    EXPECT_TRUE(hatch.IsClosed());
    EXPECT_EQ(hatch.GetOpening(), 0.0f);
    EXPECT_NEAR(LidHeading(hatch).z, closed.z, 1e-4f);
}

TEST_F(NavalFittingsTest, AStoppedHatchKeepsItsPlaceAndItsPose)
{
    CNavalCannonHatch& hatch = Own(Make<CNavalCannonHatch>(HatchXml("2")));
    // Places asked for are limited to 0..1: 1.7 becomes 1, -3 becomes 0 and 0.25 stays.
    // Not-a-number falls back to 0, so it never reaches the pose.
    const struct {
        float fAsked;
        float fPosition;
    } kCases[] = {{1.7f, 1.0f}, {-3.0f, 0.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fAsked);
        hatch.SwitchToStopped(c.fAsked);
        EXPECT_TRUE(hatch.IsStopped());
        EXPECT_EQ(hatch.GetOpening(), c.fPosition);
        const float3 posed = LidHeading(hatch);
        // Ten updates would move a hatch with a period of 2 by about 0.17 if it were not stopped.
        for (int i = 0; i < 10; ++i)
            hatch.Animate(kFrame);
        EXPECT_EQ(hatch.GetOpening(), c.fPosition);
        EXPECT_NEAR(LidHeading(hatch).y, posed.y, 1e-6f);
    }
    // The last case left the hatch at 0, and no update runs between the two orders. Had the stop
    // not counted, the full second below would have brought it to 0.5.
    hatch.Open();
    hatch.Stop();
    hatch.Animate(1.0f);
    EXPECT_EQ(hatch.GetOpening(), 0.0f) << "a stop order halts a moving hatch";
}

// A period of 0 (left out, or none that can be divided by) has no speed: the
// hatch gets to its end in the next update, whatever the time step, even 0.
TEST_F(NavalFittingsTest, AHatchWithoutAPeriodGetsThereInTheNextUpdate)
{
    for (const char* pszPeriod : {"", "0", "-1"}) {
        SCOPED_TRACE(pszPeriod);
        CNavalCannonHatch& hatch = Own(Make<CNavalCannonHatch>(HatchXml(pszPeriod)));
        EXPECT_EQ(hatch.Open(), 0.0f);
        // Open only gives the order and reports 0 seconds; the move itself is made by this update,
        // even though its step is 0.
        hatch.Animate(0.0f);
        EXPECT_TRUE(hatch.IsOpened());
        EXPECT_EQ(hatch.GetOpening(), 1.0f);
        EXPECT_EQ(hatch.Close(), 0.0f);
        hatch.Animate(kFrame);
        EXPECT_TRUE(hatch.IsClosed());
    }
}

TEST_F(NavalFittingsTest, TheTransportsAlarmOpensAndClosesItsHatches)
{
    CNavalCannonHatch::RegisterKind();
    CNavalObject* pVessel = Load("NAVALS/Transport/def.xml");
    m_pRoot->AttachChild(pVessel);
    ASSERT_EQ(pVessel->CountComponents(CNavalCannonHatch::TYPEID), 2u);
    auto* pPort = dynamic_cast<CNavalCannonHatch*>(pVessel->GetComponent(CNavalCannonHatch::TYPEID, 0));
    auto* pStarboard = dynamic_cast<CNavalCannonHatch*>(pVessel->GetComponent(CNavalCannonHatch::TYPEID, 1));
    ASSERT_TRUE(pPort && pStarboard);
    EXPECT_NE(pPort->GetMeshObject(), nullptr);
    EXPECT_EQ(pPort->GetParent(), pVessel->GetHullPartObject(0)) << "on its locator of the bow";

    // Starboard starts half open and needs 1 second, port starts closed and needs 2. The vessel's
    // answer is the larger of the two, not their sum.
    pStarboard->SwitchToStopped(0.5f);
    EXPECT_FLOAT_EQ(pVessel->PrepareToAlarm(true), 2.0f) << "the longest time of all hatches";
    EXPECT_FALSE(pVessel->IsReadyToAlarm());
    // 45 frames are 1.5 seconds: starboard has arrived, while port stands at about 0.75 and holds
    // back the whole vessel.
    for (int i = 0; i < 45; ++i)
        Tick(*pVessel, kFrame);
    EXPECT_TRUE(pStarboard->IsOpened());
    EXPECT_FALSE(pVessel->IsReadyToAlarm()) << "one hatch is still opening";
    // Together with the 45 before, 61 frames, one more than port's 2 seconds need.
    for (int i = 0; i < 16; ++i)
        Tick(*pVessel, kFrame);
    EXPECT_TRUE(pVessel->IsReadyToAlarm());

    // The forced change needs no update: both hatches stand at their end as soon as the call
    // returns, in either direction.
    pVessel->ForceToAlarm(false);
    EXPECT_TRUE(pPort->IsClosed());
    EXPECT_TRUE(pStarboard->IsClosed());
    pVessel->ForceToAlarm(true);
    EXPECT_TRUE(pVessel->IsReadyToAlarm());
}

TEST_F(NavalFittingsTest, ADoorMovesByTheClockAndIgnoresOrdersWhileMoving)
{
    CNavalDoor& door = Own(Make<CNavalDoor>("<root><ani><ani>open</ani><duration val=\"2\"/></ani></root>"));
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpen) << "a description without a state reads 0, open";
    door.Close();
    // One step as long as the whole duration is enough; the door does not depend on how many
    // updates the time is split into.
    Tick(door, 2.0f);
    EXPECT_EQ(door.GetState(), CNavalDoor::kClosed);
    door.Open();
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpening);
    door.Close();
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpening) << "ignored while moving";
    Tick(door, 1.0f);
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpening);
    Tick(door, 1.0f);
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpen) << "ends when the clock reaches the end time";
    // Only a moving door refuses orders. Asking an open one to open starts the move again, so
    // callers that want no second move must look at the state first.
    door.Open();
    EXPECT_EQ(door.GetState(), CNavalDoor::kOpening) << "an open door may open again";

    CNavalDoor& instant = Own(Make<CNavalDoor>("<root><ani><ani>open</ani></ani></root>"));
    instant.Close();
    EXPECT_EQ(instant.GetState(), CNavalDoor::kClosing);
    // Even without a duration the door passes through its moving state, and it takes an update to
    // leave it, though not any game time.
    Tick(instant, 0.0f);
    EXPECT_EQ(instant.GetState(), CNavalDoor::kClosed) << "a duration of 0 ends at the next update";
}

TEST_F(NavalFittingsTest, AGadgetLoopsItsAnimationAndABreakableOneGoesWithADivision)
{
    CNavalGadget& gadget =
        Own(Make<CNavalGadget>("<root><mesh>NAVALS/Transport/anemometer.vq</mesh><ani>spin</ani>"
                               "<breakable val=\"1\"/></root>"));
    ASSERT_NE(gadget.GetMeshObject(), nullptr);
    ASSERT_EQ(gadget.GetMeshObject()->GetPlayingAnimations().GetSize(), 1u);
    EXPECT_EQ(gadget.GetMeshObject()->GetPlayingAnimations().GetHead()->value.nLoop, 1);
    EXPECT_TRUE(gadget.BreaksOffOnDivision());
    // Without an animation name nothing is played, and without the breakable mark the gadget stays
    // when the hull divides.
    CNavalGadget& fixed = Own(Make<CNavalGadget>("<root><mesh>NAVALS/Transport/anemometer.vq</mesh></root>"));
    EXPECT_FALSE(fixed.BreaksOffOnDivision());
    EXPECT_TRUE(fixed.GetMeshObject()->GetPlayingAnimations().IsEmpty());
}

TEST_F(NavalFittingsTest, ATurningStepTakesTheShortWayRound)
{
    // The step changes the angle in place and returns whether it had already arrived. A target
    // within reach is taken exactly but still reports false, as 0 to 0.3 shows; arrival is
    // reported by a later call. A gap of 0.005 counts as arrived and leaves the angle at 1.0.
    // Between 3.1 and -3.1 the short way is only 2 pi - 6.2, about 0.083, so a limit of 0.2
    // reaches the target and 0.05 does not.
    const struct {
        float fFrom, fTarget, fMax, fAfter;
        bool bArrived;
    } kCases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f, false},
        {0.0f, 0.3f, 0.5f, 0.3f, false},
        {1.0f, 1.005f, 0.5f, 1.0f, true},
        // Through pi, not through 0: -3.1 steps below -pi and comes out at the top.
        {-3.1f, 3.1f, 0.05f, -3.15f + 2.0f * kPi, false},
        {3.1f, -3.1f, 0.2f, -3.1f, false},
        {0.0f, 0.0f, 0.5f, 0.0f, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fFrom << " -> " << c.fTarget);
        float fAngle = c.fFrom;
        EXPECT_EQ(CNavalRangeFinder::TurnStep(fAngle, c.fTarget, c.fMax), c.bArrived);
        EXPECT_NEAR(fAngle, c.fAfter, 1e-5f);
        // The result stays within -pi..pi, also after a step across the seam.
        EXPECT_LE(std::fabs(fAngle), kPi);
    }
}

TEST_F(NavalFittingsTest, ARangeFinderWithoutAnAIGoesBackToRest)
{
    CNavalRangeFinder& finder = Own(Make<CNavalRangeFinder>(
        "<root><mesh>NAVALS/Transport/range_finder.vq</mesh><angle_velocity val=\"1\"/></root>"));
    // The order counts as a request to aim even though the direction has no length to divide by.
    finder.RotateTo({0.0f, 0.0f});
    EXPECT_EQ(finder.GetRequest(), CNavalRangeFinder::kAim);
    EXPECT_EQ(finder.GetAimDirection().x, 0.0f) << "a zero direction stays zero";
    // Directions are stored at unit length: 3 / 5 = 0.6.
    finder.RotateTo({3.0f, 4.0f});
    EXPECT_NEAR(finder.GetAimDirection().x, 0.6f, 1e-6f);
    finder.RotateTo({std::numeric_limits<float>::quiet_NaN(), 1.0f});
    EXPECT_NEAR(finder.GetAimDirection().x, 0.6f, 1e-6f) << "a broken direction is refused";
    // With no AI to name a target, the update drops the order given by hand. The angle is still 0,
    // as no turn was made before.
    Tick(finder, kFrame);
    EXPECT_EQ(finder.GetRequest(), CNavalRangeFinder::kIdle);
    EXPECT_EQ(finder.GetAngle(), 0.0f);
}

// An AI that is always after one object.
class TargetAI : public INavalAI {
public:
    // The pointer is bound by reference, so a test changes the target by writing one variable and
    // the next query sees it. GetCurrentTarget may only be called while that variable exists.
    explicit TargetAI(const CAbstractInteractiveObject*& pTarget) : m_pTarget(pTarget) {}
    const CAbstractInteractiveObject* GetCurrentTarget() const override { return m_pTarget; }

private:
    const CAbstractInteractiveObject*& m_pTarget;
};

class TargetServices : public INavalServices {
public:
    INavalAI* CreateAI(CNavalObject& vessel) override
    {
        (void)vessel;
        // Each AI made here reads the same pointer, so all of them share one target.
        return new TargetAI(m_pTarget);
    }
    const CAbstractInteractiveObject* m_pTarget = nullptr;
};

TEST_F(NavalFittingsTest, TheTransportsRangeFinderFollowsTheAIsTargetAndParksWithoutOne)
{
    CNavalRangeFinder::RegisterKind();
    TargetServices services;
    // Registered before the load, so that the vessel gets its AI from the test; the fixture's
    // TearDown takes the registration back.
    NavalServices::Register(&services);
    CNavalObject* pVessel = Load("NAVALS/Transport/def.xml");
    m_pRoot->AttachChild(pVessel);
    CNavalObject* pTarget = Load("NAVALS/Transport/def.xml");
    // The target lies 500 along x from a vessel that faces along z, so the finder has a quarter
    // turn to make.
    pTarget->SetLocalMatrix(MatrixFromAngles(0.0f, 0.0f, 0.0f, {500.0f, 0.0f, 0.0f}));
    m_pRoot->AttachChild(pTarget);
    // The loops below tick only the other vessel, so the target's placement is brought up to date
    // once here.
    pTarget->Update(float4x3::Identity());
    auto* pFinder = dynamic_cast<CNavalRangeFinder*>(pVessel->GetComponent(CNavalRangeFinder::TYPEID, 0));
    ASSERT_NE(pFinder, nullptr);
    ASSERT_NE(pFinder->GetMeshObject(), nullptr);
    EXPECT_TRUE(pFinder->BreaksOffOnDivision());

    // One frame without a target first, so that the finder starts from rest and takes up the
    // target while running.
    Tick(*pVessel, kFrame);
    services.m_pTarget = pTarget;
    // A quarter turn at 0.6 rad/s takes under 3 s.
    for (int i = 0; i < 100; ++i)
        Tick(*pVessel, kFrame);
    EXPECT_EQ(pFinder->GetRequest(), CNavalRangeFinder::kAim);
    // The tolerance leaves room for a turn that counts as arrived slightly before the exact
    // bearing, as TurnStep allows.
    EXPECT_NEAR(pFinder->GetAngle(), kPi / 2.0f, 0.011f);
    // An error of 0.011 rad hardly shows in this axis: cos 0.011 is about 0.99994, well inside the
    // 1e-3 allowed.
    const float3 vcFacing = pFinder->GetMeshObject()->GetWorldMatrixRelative().Row(2);
    EXPECT_NEAR(vcFacing.x, 1.0f, 1e-3f) << "the bar's face looks at the target abeam";

    // The way back is the same quarter turn, and 100 frames at 0.6 rad/s cover 2 rad.
    services.m_pTarget = nullptr;
    for (int i = 0; i < 100; ++i)
        Tick(*pVessel, kFrame);
    EXPECT_EQ(pFinder->GetRequest(), CNavalRangeFinder::kIdle);
    // Parking ends exactly at rest, not merely near it, and the local matrix is the exact identity
    // again.
    EXPECT_EQ(pFinder->GetAngle(), 0.0f);
    EXPECT_EQ(pFinder->GetLocalMatrix(), float4x3::Identity());
}

} // namespace fittingstest
