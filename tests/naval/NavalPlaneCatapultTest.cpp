// The aircraft catapult: its turns to the stops and back to the middle, the
// launch along its measured rail with a stand-in aircraft, the orders it
// refuses and an aircraft that goes away while carried.
#include "NavalFixture.h"

#include "naval/CNavalPlaneCatapult.h"
#include "naval/INavalCatapultPlane.h"
#include "world/CGameObject.h"
#include "world/ScriptObjectSignals.h"

#include <cmath>
#include <map>
#include <string>

using navaltest::NavalFixture;

namespace catapulttest {

// One update step. The time tolerances below are multiples of it, since a state change can be seen
// no finer than a frame.
constexpr float kFrame = 1.0f / 30.0f;

// Records what the catapult asks of its aircraft. It needs both bases: AttachPlane is handed an
// interactive object and refuses one that does not implement INavalCatapultPlane, as a later test
// shows.
class FakePlane : public CAbstractInteractiveObject, public INavalCatapultPlane {
public:
    void ResetForCatapult() override { ++nResets; }
    void BindToCarrier(CNavalObject* pCarrier, bool bBound) override
    {
        (void)pCarrier;
        this->bBound = bBound;
    }
    void SetFlightTransform(const float4x3& mx) override
    {
        mxPlaced = mx;
        ++nPlaced;
    }
    float GetManualSpeed() const override { return fManualSpeed; }
    void SetFullPropulsion() override { bFullPropulsion = true; }
    void SetSpeed(float fSpeed) override { fSetSpeed = fSpeed; }
    void ClearFlightState() override { ++nCleared; }
    void Patrol(const float3& vcAround) override
    {
        (void)vcAround;
        bPatrolling = true;
    }

    float fManualSpeed = 80.0f;
    int nResets = 0, nPlaced = 0, nCleared = 0;
    bool bBound = false, bFullPropulsion = false, bPatrolling = false;
    // Starts at a value no launch here sets, so a launch at speed 0 can be told from one that
    // never called SetSpeed.
    float fSetSpeed = -1.0f;
    float4x3 mxPlaced;
};

// Counts the script-object signals with the objects they carry.
class SignalCounter : public ScriptObjectSignals {
public:
    void Emit(ScriptSignalObject& signal, CAbstract3DObject* pObject) override
    {
        ++counts[&signal];
        last[&signal] = pObject;
    }
    std::map<const ScriptSignalObject*, int> counts;
    std::map<const ScriptSignalObject*, CAbstract3DObject*> last;
};

class NavalPlaneCatapultTest : public NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        ScriptObjectSignals::Set(&m_signals);
    }
    // The signals are unhooked first, so nothing sent while the catapult is released reaches the
    // counter. The catapult then goes before the base fixture takes down what it set up.
    void TearDown() override
    {
        ScriptObjectSignals::Set(nullptr);
        if (m_pCatapult)
            m_pCatapult->Release();
        NavalFixture::TearDown();
    }
    // The fixture holds one catapult at a time. A second call releases the first, so a reference
    // kept from an earlier call must not be used after it.
    CNavalPlaneCatapult& Make(const std::string& sFields)
    {
        if (m_pCatapult)
            m_pCatapult->Release();
        m_pCatapult = new CNavalPlaneCatapult(nullptr);
        XmlDocument doc;
        doc.ParseText(("<root><name>catapult</name>" + sFields + "</root>").c_str());
        m_pCatapult->LoadXml(doc);
        return *m_pCatapult;
    }
    // These numbers fix the times the tests expect: full speed takes 0.25 / 0.5 = 0.5 s, and the
    // stops lie 0.5 to either side of the middle. The launch speed is half the aircraft's manual
    // speed.
    CNavalPlaneCatapult& MakeTurning()
    {
        return Make("<left_pos val=\"0.5\"/><right_pos val=\"-0.5\"/><rotation_acceleration val=\"0.5\"/>"
                    "<rotation_max_speed val=\"0.25\"/><shoot_delay val=\"0.2\"/>"
                    "<plane_velocity_fraction val=\"0.5\"/>");
    }
    FakePlane* NewPlane()
    {
        auto* pPlane = new FakePlane();
        m_pRoot->AttachChild(pPlane);
        return pPlane;
    }
    // Frames until the state changes (at most a minute); the time it took.
    float RunWhile(CNavalPlaneCatapult& catapult, int32_t nState)
    {
        int n = 0;
        // The cap of 1800 frames keeps a catapult that is stuck from hanging the run. The time
        // returned does not tell a change from the cap, so callers check the state afterwards. If
        // the state differs already, no frame is run and the result is 0.
        while (catapult.GetState() == nState && n < 1800) {
            catapult.Animate(kFrame);
            ++n;
        }
        return float(n) * kFrame;
    }
    int Count(const ScriptSignalObject& signal) { return m_signals.counts[&signal]; }

    SignalCounter m_signals;
    CNavalPlaneCatapult* m_pCatapult = nullptr;
};

TEST_F(NavalPlaneCatapultTest, ALeftTurnAcceleratesRunsAndStopsExactlyAtTheStopOnce)
{
    CNavalPlaneCatapult& catapult = MakeTurning();
    catapult.RotateLeft();
    for (int i = 0; i < 15; ++i)
        catapult.Animate(kFrame);
    EXPECT_NEAR(catapult.GetTurnSpeed(), 0.25f, 1e-5f) << "at full speed after half a second";
    // 0.0625 while accelerating, the remaining 0.4375 at 0.25 per second.
    const float fTime = 0.5f + RunWhile(catapult, CNavalPlaneCatapult::kTurningLeft);
    // Half a second to reach full speed plus 0.4375 / 0.25 = 1.75 s at that speed makes 2.25 s.
    // Two frames are allowed for stepping.
    EXPECT_NEAR(fTime, 2.25f, 2.0f * kFrame);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kAtLeft);
    // Compared exactly, because a frame's step can carry the turn past the stop: the position must
    // be set to the stop itself, not left where the step ended.
    EXPECT_EQ(catapult.GetTurnPosition(), 0.5f);
    EXPECT_EQ(catapult.GetTurnSpeed(), 0.0f);
    EXPECT_EQ(Count(catapult.signalTurnOffToPython), 1);
    EXPECT_EQ(m_signals.last[&catapult.signalTurnOffToPython], &catapult);
    for (int i = 0; i < 30; ++i)
        catapult.Animate(kFrame);
    EXPECT_EQ(Count(catapult.signalTurnOffToPython), 1) << "resting at the stop says nothing more";

    catapult.RotateRight();
    RunWhile(catapult, CNavalPlaneCatapult::kTurningRight);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kAtRight);
    EXPECT_EQ(catapult.GetTurnPosition(), -0.5f);
    EXPECT_EQ(Count(catapult.signalTurnOffToPython), 2);
}

TEST_F(NavalPlaneCatapultTest, ParkingReturnsToTheMiddleAndStopsDeadThere)
{
    CNavalPlaneCatapult& catapult = MakeTurning();
    catapult.RotateLeft();
    for (int i = 0; i < 10; ++i)
        catapult.Animate(kFrame);
    // Ten frames into the turn the catapult is still close to the middle. Parking from here ends
    // in one update, while parking from the stop, further down, goes through kReturning first.
    catapult.Park();
    catapult.Animate(kFrame);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kIdle) << "parked while turning left: in the middle at once";
    EXPECT_EQ(catapult.GetTurnPosition(), 0.0f);

    catapult.RotateLeft();
    RunWhile(catapult, CNavalPlaneCatapult::kTurningLeft);
    catapult.Park();
    RunWhile(catapult, CNavalPlaneCatapult::kReturning);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kIdle);
    EXPECT_EQ(catapult.GetTurnPosition(), 0.0f);
    EXPECT_EQ(catapult.GetTurnSpeed(), 0.0f);
}

TEST_F(NavalPlaneCatapultTest, ALaunchRunsTheRailAtTheLaunchSpeedAndLetsTheAircraftGo)
{
    CNavalPlaneCatapult& catapult = MakeTurning();
    catapult.SetRailLength(20.0f);
    FakePlane* pPlane = NewPlane();
    ASSERT_TRUE(catapult.AttachPlane(pPlane));
    EXPECT_EQ(pPlane->nResets, 1);
    EXPECT_TRUE(pPlane->bBound);
    // The manual speed of 80 times the fraction 0.5 gives 40, and the 20 of rail at that speed
    // takes 0.5 s.
    EXPECT_EQ(catapult.GetLaunchSpeed(), 40.0f);
    EXPECT_FLOAT_EQ(catapult.GetLaunchTime(), 0.5f);
    EXPECT_TRUE(catapult.CanShoot());
    // CanShoot and Shoot answer different questions. In the middle with an aircraft aboard
    // CanShoot is true and Shoot refuses; at the left stop it is the other way round. One must not
    // be used as the guard for the other.
    EXPECT_FALSE(catapult.Shoot()) << "only at a side stop";

    catapult.RotateLeft();
    RunWhile(catapult, CNavalPlaneCatapult::kTurningLeft);
    EXPECT_FALSE(catapult.CanShoot());
    ASSERT_TRUE(catapult.Shoot());
    const float fDelay = RunWhile(catapult, CNavalPlaneCatapult::kWaiting);
    EXPECT_NEAR(fDelay, 0.2f, 1.5f * kFrame);
    EXPECT_TRUE(pPlane->bFullPropulsion);
    for (int i = 0; i < 7; ++i)
        catapult.Animate(kFrame);
    // The shoot position is the share of the launch time that has passed, not a distance: 7 frames
    // are 0.2333 s, and over 0.5 s that gives about 0.467.
    EXPECT_NEAR(catapult.GetShootPosition(), 7.0f * kFrame / 0.5f, 1e-4f);
    const float fStroke = 7.0f * kFrame + RunWhile(catapult, CNavalPlaneCatapult::kLaunching);
    EXPECT_NEAR(fStroke, 0.5f, 1.5f * kFrame);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kReturning);
    EXPECT_FALSE(pPlane->bBound);
    EXPECT_EQ(pPlane->fSetSpeed, 40.0f);
    EXPECT_EQ(pPlane->nCleared, 1);
    EXPECT_TRUE(pPlane->bPatrolling);
    EXPECT_EQ(Count(catapult.signalShotOffToPython), 1);
    // Unlike the turn signal, which carries the catapult, this one carries the aircraft, although
    // the catapult has let go of it by the time the test looks.
    EXPECT_EQ(m_signals.last[&catapult.signalShotOffToPython], pPlane);
    EXPECT_EQ(catapult.GetPlane(), nullptr) << "the catapult forgets the aircraft";
    EXPECT_EQ(catapult.GetShootPosition(), 0.0f);
    RunWhile(catapult, CNavalPlaneCatapult::kReturning);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kIdle);
}

// Without speed (a velocity fraction of 0) or without rail the launch has no
// time: it ends in the first update of the stroke, its pose at the start.
TEST_F(NavalPlaneCatapultTest, ALaunchWithoutSpeedOrRailEndsAtOnceWithoutANaN)
{
    EXPECT_EQ(CNavalPlaneCatapult::LaunchTime(20.0f, 0.0f), 0.0f);
    EXPECT_EQ(CNavalPlaneCatapult::LaunchTime(0.0f, 40.0f), 0.0f);
    EXPECT_EQ(CNavalPlaneCatapult::LaunchTime(20.0f, -3.0f), 0.0f);
    EXPECT_EQ(CNavalPlaneCatapult::LaunchTime(20.0f, 40.0f), 0.5f);
    CNavalPlaneCatapult& catapult = Make("<left_pos val=\"0.1\"/><rotation_acceleration val=\"1\"/>"
                                         "<rotation_max_speed val=\"1\"/>");
    catapult.SetRailLength(20.0f);
    FakePlane* pPlane = NewPlane();
    ASSERT_TRUE(catapult.AttachPlane(pPlane));
    EXPECT_EQ(catapult.GetLaunchTime(), 0.0f);
    catapult.RotateLeft();
    RunWhile(catapult, CNavalPlaneCatapult::kTurningLeft);
    ASSERT_TRUE(catapult.Shoot());
    // No shoot delay is given, so this first update ends the wait and enters the stroke without
    // finishing it. The second update ends the stroke, as its launch time is 0.
    catapult.Animate(kFrame);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kLaunching);
    catapult.Animate(kFrame);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kReturning);
    EXPECT_EQ(catapult.GetShootPosition(), 0.0f);
    EXPECT_EQ(pPlane->fSetSpeed, 0.0f);
}

TEST_F(NavalPlaneCatapultTest, ItTakesOneAircraftAtATimeAndForgetsOneThatWentAway)
{
    CNavalPlaneCatapult& catapult = MakeTurning();
    EXPECT_FALSE(catapult.AttachPlane(nullptr));
    auto* pNotAPlane = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pNotAPlane);
    EXPECT_FALSE(catapult.AttachPlane(pNotAPlane));
    FakePlane* pFirst = NewPlane();
    FakePlane* pSecond = NewPlane();
    ASSERT_TRUE(catapult.AttachPlane(pFirst));
    EXPECT_FALSE(catapult.AttachPlane(pSecond)) << "one is carried already";
    // The refusal comes before the second aircraft is touched: it has not been reset.
    EXPECT_EQ(pSecond->nResets, 0);

    // The aircraft is released while carried. The catapult must then report none, and the Update
    // and the shot that follow have to run without one.
    pFirst->Release();
    EXPECT_EQ(catapult.GetPlane(), nullptr);
    EXPECT_FALSE(catapult.CanShoot());
    catapult.Update(float4x3::Identity());
    catapult.RotateLeft();
    RunWhile(catapult, CNavalPlaneCatapult::kTurningLeft);
    ASSERT_TRUE(catapult.Shoot()) << "a shot is taken without an aircraft";
    RunWhile(catapult, CNavalPlaneCatapult::kWaiting);
    RunWhile(catapult, CNavalPlaneCatapult::kLaunching);
    EXPECT_EQ(catapult.GetState(), CNavalPlaneCatapult::kReturning);
    EXPECT_EQ(m_signals.last[&catapult.signalShotOffToPython], nullptr);
    // Once the stroke is over the place is free again, even while the catapult is still returning
    // to the middle.
    EXPECT_TRUE(catapult.AttachPlane(pSecond));
}

TEST_F(NavalPlaneCatapultTest, TheRailIsMeasuredAlongTheShootAnimationWhenHung)
{
    CNavalPlaneCatapult& catapult =
        Make("<mesh>NAVALS/Transport/catapult.vq</mesh><tip_locator>tip</tip_locator><shoot_ani>shoot</shoot_ani>"
             "<rotation_ani>rotate</rotation_ani><air_plane>Seaplane</air_plane>");
    ASSERT_NE(catapult.GetMeshObject(), nullptr);
    catapult.AttachToOwner();
    // From 1.0 down to 0.1 of a 12 m stroke.
    EXPECT_NEAR(catapult.GetRailLength(), 10.8f, 1e-3f);
    EXPECT_EQ(catapult.GetPlaneName(), "Seaplane");

    // This call releases the catapult made above, so its reference is dead from here on. The rail
    // is then left at 0 for want of an aircraft name, though the mesh, tip and shoot animation are
    // the same.
    CNavalPlaneCatapult& bare = Make("<mesh>NAVALS/Transport/catapult.vq</mesh><tip_locator>tip</tip_locator>"
                                     "<shoot_ani>shoot</shoot_ani>");
    bare.AttachToOwner();
    EXPECT_EQ(bare.GetRailLength(), 0.0f) << "no aircraft named: no rail";
}

} // namespace catapulttest
