// The scene root for mission scripts: the clock as "RootObject" sets it,
// with and without the HUD, chronometers and their handles, the functions
// that need a root, and the ray queries on a real physics scene.
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptScreens.h"
#include "springs/CPhysRope.h"
#include "platform/rigid/Joint.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// The HUD's game-speed step as the in-game screen takes it: halves a fast
// clock, or stops a slow one (asking for the pause toggle) unless the
// profile's option keeps it.
struct TestHudScreens : ScriptScreens {
    bool HasHud() const override { return true; }
    // Works on the current root, so one must be bound first. A scale of 4 becomes 2; a scale of
    // 0.5 becomes 0 unless the profile keeps it. nPauseToggles counts the request only: the root
    // itself is not paused here.
    void ApplyTimeScaleStep() override {
        CRootObject* pRoot = CRootObject::Current();
        const float s = pRoot->GetTimeScale();
        if (s >= 1.1f) {
            pRoot->SetTimeScale(s * 0.5f);
        } else if (!bProfileKeepsSpeed) {
            pRoot->SetTimeScale(0.0f);
            if (!pRoot->IsPaused())
                ++nPauseToggles;
        }
    }
    bool bProfileKeepsSpeed = false;
    int nPauseToggles = 0;
};

class CommonRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        m_ns = bp::dict();
        // The scripts run in a bare dict, so the builtins are put in by hand. PyEval_GetBuiltins
        // lends its reference, and borrowed() makes the handle take one of its own.
        m_ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        bp::exec("import math, _common\n"
                 "from _common import float2, float3\n",
                 m_ns, m_ns);
    }
    void TearDown() override {
        // Script references are dropped before the root and the physics instance go.
        m_ns.attr("clear")();
        ScriptScreens::Set(nullptr);
        // Null when a test made no root or released it itself, as the chronometer test does.
        if (m_pRoot)
            m_pRoot->Release();
        // Comes after the root, which may still own a rope with a joint in the physics scene.
        PhysicsAPI::DestroyInstance();
        // The frame values outlive the test, so the next one must not find this test's time or
        // logic flag.
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
        v.fRealTime = FrameValues::kUnboundTime;
    }
    // A running root, bound as the current one.
    CRootObject& MakeRoot() {
        // Call this once in a test: m_pRoot is the one pointer that TearDown releases.
        m_pRoot = new CRootObject();
        m_pRoot->UpdateScene();
        m_pRoot->Resume();
        return *m_pRoot;
    }
    // Plays one frame and needs MakeRoot first. Real time moves before AdvanceClock so that the
    // clock can see the step, and the scene is updated last, with the new game time. The first
    // Frame(0.1f) takes real time from 100 to 100.1.
    void Frame(float fRealStep) {
        CurrentFrame().fRealTime += fRealStep;
        m_pRoot->AdvanceClock();
        m_pRoot->UpdateScene();
    }
    // Turns a Python exception into a test failure that shows the error and the script. The
    // failure is not fatal, so the C++ checks after a failed script still run.
    void Run(const std::string& code) {
        try {
            bp::exec(code.c_str(), m_ns, m_ns);
        } catch (const bp::error_already_set&) {
            ADD_FAILURE() << FetchPythonErrorText().c_str() << "\n" << code;
        }
    }

    bp::object m_ns;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(CommonRootTest, WithoutARootTheRootFunctionsDoNothingAndSaySo) {
    scripttest::LevelLog log;
    Run("assert _common.getRoot() is None\n"
        "assert _common.createChronometer() is None\n"
        "_common.beginRenderSkipping()\n"
        "_common.endRenderSkipping()\n"
        "assert _common.raytraceScene(float3(0, 0, 0), float3(0, 0, 1), 10.0, 0xFFFFFFFF) is None\n"
        "assert _common.pickUnderCursorObject(0xFFFFFFFF) is None\n"
        "_common._beginReel()\n"
        "_common._endReel()\n");
    // Run would have failed on an exception, so these calls report the absent root in the log
    // alone and give None to the script.
    EXPECT_EQ(log.LevelOf("createChronometer: no scene root is bound"), 4);
    EXPECT_EQ(log.LevelOf("beginRenderSkipping: no scene root is bound"), 4);
}

TEST_F(CommonRootTest, TheClockReadsAndScalesAsScriptsAskWithoutTheHud) {
    CRootObject& root = MakeRoot();
    Frame(0.1f);
    Run("root = _common.getRoot()\n"
        "assert type(root).__name__ == 'RootObject' and root is _common.getRoot()\n"
        "readings = (root.time, root.lastTime, root.dt)\n");
    // Nothing advances the clock between the script's reading and this one, so the floats must be
    // exactly equal. The tuple follows the script's order: time, lastTime, dt.
    const SceneClock& clock = root.Clock();
    m_ns["expected"] = bp::make_tuple(clock.fTime, clock.fPrevTime, clock.fStep);
    Run("assert readings == expected, (readings, expected)\n");
    // Without the HUD the scale is taken as asked, up to a limit of 4, so 10 becomes 4. The last
    // row leaves 1.0, the value the refused calls below must keep.
    const struct { float fAsked, fScale; } rows[] = {{3.0f, 3.0f}, {10.0f, 4.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& row : rows) {
        m_ns["asked"] = row.fAsked;
        Run("root._setTimeScale(asked)\n");
        EXPECT_EQ(root.GetTimeScale(), row.fScale) << row.fAsked;
    }
    // Not finite, or 0 and below (game time would stop or run back with
    // no pause to lift): refused, said and raised, the scale kept.
    scripttest::LevelLog log;
    Run("for bad in (float('nan'), float('inf'), 0.0, -1.0, 0.001):\n"
        "    try:\n"
        "        root._setTimeScale(bad)\n"
        "    except ValueError:\n"
        "        pass\n"
        "    else:\n"
        "        raise AssertionError('the scale took %r' % bad)\n"
        "assert root._getTimeScale() == 1.0\n");
    // One line for each of the five values. 0.001 is positive but still below the lower limit of
    // 0.01.
    EXPECT_EQ(log.Count("the call is refused"), 5);
    EXPECT_EQ(log.LevelOf("_setTimeScale: argument 'scale' = -1 is outside 0.01 to "), Logger::Error);
    // The words after the 0 keep the line about 0.001 from being counted here.
    EXPECT_EQ(log.Count("_setTimeScale: argument 'scale' = 0 is outside"), 1);
    EXPECT_EQ(log.Count("argument 'scale' = nan must be a finite number"), 1);
    Run("root._setTimeScale(0.01)\n");
    EXPECT_EQ(root.GetTimeScale(), 0.01f) << "the slowest scale allowed";
}

TEST_F(CommonRootTest, WithTheHudTheScaleGoesThroughItsGameSpeedStep) {
    TestHudScreens hud;
    ScriptScreens::Set(&hud);
    CRootObject& root = MakeRoot();
    m_ns["root"] = GetPythonWrapper(&root);
    const struct { float fAsked; bool bKeep; float fScale; int nToggles; } rows[] = {
        {3.0f, false, 2.0f, 0},    // doubled, cut to 4, halved
        {1.0f, false, 1.0f, 0},
        {0.25f, false, 0.0f, 1},   // stopped, the pause toggle asked for
        {0.25f, true, 0.5f, 0},    // the profile keeps the speed
    };
    // The result comes from the asked value, not from the scale left by the row before. Row three
    // leaves 0, yet row four asks for 0.25, which is doubled to 0.5 and kept. In row two, 1 is
    // doubled to 2, passes the 1.1 limit and is halved back to 1.
    for (const auto& row : rows) {
        hud.nPauseToggles = 0;
        hud.bProfileKeepsSpeed = row.bKeep;
        m_ns["asked"] = row.fAsked;
        Run("root._setTimeScale(asked)\n");
        EXPECT_EQ(root.GetTimeScale(), row.fScale) << row.fAsked;
        EXPECT_EQ(hud.nPauseToggles, row.nToggles) << row.fAsked;
    }
    hud.nPauseToggles = 0;
    hud.bProfileKeepsSpeed = false;
    // The last row left the scale at 0.5. The toggle count rises only inside ApplyTimeScaleStep,
    // so a count of 1 shows that pause() went through the HUD's step instead of pausing the root.
    Run("root.pause()\n");
    EXPECT_EQ(root.GetTimeScale(), 0.0f);
    EXPECT_EQ(hud.nPauseToggles, 1) << "the HUD pauses through the client";
    EXPECT_FALSE(root.IsPaused());
}

TEST_F(CommonRootTest, FixedTimeIgnoresClockRequestsAndAResumeDoesNotJump) {
    CRootObject& root = MakeRoot();
    m_ns["root"] = GetPythonWrapper(&root);
    // In fixed time mode the pause, the scale and the two-point curve are all dropped without an
    // error. After the mode is switched off, the curve with the single point is taken and the NaN
    // one is not, which gives the count of 1 below.
    Run("root.setFixedTimeMode(True)\n"
        "root.pause()\n"
        "root._setTimeScale(3.0)\n"
        "root.addTimeCurve([float2(1, 2), float2(3, 1)])\n"
        "assert root.isFixedTimeMode() and not root.isPaused() and root._getTimeScale() == 1.0\n"
        "root.setFixedTimeMode(False)\n"
        "assert not root.isFixedTimeMode()\n"
        "root.addTimeCurve([float2(50, 2)])\n"
        "root.addTimeCurve([float2(60, float('nan'))])\n");
    EXPECT_EQ(root.GetTimeCurveCount(), 1u) << "one point makes a curve; a NaN point is refused";
    Run("root.pause()\n"
        "assert root.isPaused()\n");
    const float fPausedAt = root.Clock().fTime;
    for (int i = 0; i < 10; ++i)
        Frame(1.0f);
    EXPECT_EQ(root.Clock().fTime, fPausedAt) << "the paused clock stands";
    Run("root.resume()\n");
    // Had the ten paused seconds been counted, this frame would jump by about 10. The limit of one
    // second tells that apart from the real step of 0.1.
    Frame(0.1f);
    EXPECT_GT(root.Clock().fTime, fPausedAt);
    EXPECT_LT(root.Clock().fTime, fPausedAt + 1.0f) << "ten paused seconds are not made up";
    Run("_common.beginRenderSkipping()\n");
    const float fBefore = root.Clock().fTime;
    // While rendering is skipped, a frame moves game time by 0.5 although real time moves by only
    // 0.01.
    Frame(0.01f);
    EXPECT_FLOAT_EQ(root.Clock().fTime - fBefore, 0.5f);
    Run("_common.endRenderSkipping()\n");
}

TEST_F(CommonRootTest, ChronometersFireRunAgainAndEndWithTheirHandlesSafe) {
    CRootObject& root = MakeRoot();
    // Each handler tests another way to end. "once" just fires. "again" restarts itself from its
    // own signal: the count is 1 at the first call, so it runs again, and 2 at the second, so it
    // stops. "marked" asks for its own removal while its signal is still being delivered.
    Run("fired = []\n"
        "once = _common.createChronometer()\n"
        "again = _common.createChronometer()\n"
        "marked = _common.createChronometer()\n"
        "assert not once.isRunned()\n"
        "once.signalCutoff.connect(lambda: fired.append('once'))\n"
        "def rerun():\n"
        "    fired.append('again')\n"
        "    if fired.count('again') < 2:\n"
        "        again.run(0)\n"
        "again.signalCutoff.connect(rerun)\n"
        "def mark():\n"
        "    fired.append('marked')\n"
        "    _common.markChronometer(marked)\n"
        "marked.signalCutoff.connect(mark)\n"
        "once.run(0)\n"
        "again.run(0)\n"
        "marked.run(0)\n"
        "assert once.isRunned()\n");
    // run(0) does not fire at once: all three wait for the next scene update.
    EXPECT_EQ(root.GetChronometerCount(), 3u);
    Frame(0.1f);
    // "again" is listed once although it restarted with a delay of 0, so a restart made inside a
    // signal waits for the following frame. The marked one has left the root, and its handle now
    // ignores run(5).
    Run("assert sorted(fired) == ['again', 'marked', 'once'], fired\n"
        "assert not once.isRunned() and again.isRunned()\n"
        "assert not marked.isRunned()\n"
        "marked.run(5)\n"
        "assert not marked.isRunned(), 'a marked chronometer is gone after the update'\n");
    EXPECT_EQ(root.GetChronometerCount(), 2u);
    Frame(0.1f);
    // Releasing twice does no harm, and the handle stays usable: run, cancel and connect are
    // accepted without effect. The count falls from 2 to 1, leaving "again".
    Run("assert fired.count('again') == 2\n"
        "_common.releaseChronometer(once)\n"
        "_common.releaseChronometer(once)\n"
        "once.run(1)\n"
        "once.cancel()\n"
        "assert not once.isRunned()\n"
        "once.signalCutoff.connect(lambda: fired.append('late'))\n");
    EXPECT_EQ(root.GetChronometerCount(), 1u);
    m_pRoot->Release();   // the last chronometer goes with its root
    m_pRoot = nullptr;
    // The handle outlives both root and chronometer. It must still answer, with nothing running.
    Run("again.run(1)\n"
        "assert not again.isRunned()\n"
        "_common.markChronometer(again)\n"
        "assert 'late' not in fired\n");
}

// An interactive object owning one static box actor of a group.
struct BoxObject {
    BoxObject(int nGroup, const float3& vPos) : pObject(new CAbstractInteractiveObject()), actor(nGroup, false, false) {
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = {0.5f, 0.5f, 0.5f};
        box.group = nGroup;
        actor.GetSDKActor()->createShape(box);
        // With the placeholder off, the box made above is the shape the rays are meant to meet.
        actor.DisablePlaceholderShape();
        actor.SetGlobalPosition(vPos);
        // The owner is the link from the actor a ray hits to the object the script receives.
        actor.SetOwner(pObject);
        // Object and actor are placed separately and must agree, since scripts aim with
        // getPosition() while rays meet the actor.
        pObject->SetPosition(vPos);
    }
    // The body runs before the members are destroyed, so the object is released while its actor
    // still exists.
    ~BoxObject() { pObject->Release(); }
    CAbstractInteractiveObject* pObject;
    CPhysActor actor;
};

TEST_F(CommonRootTest, RaysAnswerTheObjectBehindTheActorHitFirst) {
    // Starts from a new physics scene. The boxes below are locals, so their actors are gone before
    // TearDown destroys it.
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    ASSERT_TRUE(PhysicsAPI::Instance().IsInitialized());
    BoxObject nearBox(PhysicsAPI::GROUP_NAVAL, {0.0f, 0.0f, 10.0f});
    BoxObject farBox(PhysicsAPI::GROUP_AIR, {0.0f, 0.0f, 20.0f});
    m_ns["near"] = GetPythonWrapper(nearBox.pObject);
    m_ns["far"] = GetPythonWrapper(farBox.pObject);
    // A ray mask has one bit for each group, at the position of the group's number.
    m_ns["naval"] = 1u << PhysicsAPI::GROUP_NAVAL;
    m_ns["air"] = 1u << PhysicsAPI::GROUP_AIR;
    // The near box is at z = 10 and the far one at z = 20. A ray of length 5 ends before both. A
    // target counts as seen only when it is the first hit within the mask: far gives 0 with both
    // groups, because near is in front, and 1 with air alone.
    Run("o = float3(0, 0, 0)\n"
        "ahead = float3(0, 0, 1)\n"
        "both = naval | air\n"
        "assert _common.raytraceScene(o, ahead, 100.0, both) is near\n"
        "assert _common.raytraceScene(o, ahead, 100.0, air) is far, 'the mask leaves a group out'\n"
        "assert _common.raytraceScene(o, ahead, 5.0, both) is None\n"
        "assert _common.raytraceScene(o, float3(0, 1, 0), 100.0, both) is None\n"
        "rows = [(near, both, 1), (far, both, 0), (far, air, 1), (None, both, 0)]\n"
        "for target, mask, seen in rows:\n"
        "    assert _common.checkObjectVisibility(o, target, mask) == seen, (target, mask)\n"
        "assert _common.checkObjectVisibility(near.getPosition(), near, both) == 1, 'from its own position'\n"
        "assert _common.checkObjectVisibility2(o, ahead, near, both) == 1\n"
        "assert _common.checkObjectVisibility2(o, ahead, far, both) == 0\n"
        "assert _common.checkObjectVisibility2(o, float3(1, 0, 0), far, both) == 0, 'missing gives 0'\n"
        "assert _common.checkObjectVisibility3(o, ahead, 100.0, both) is near\n"
        "assert _common.checkObjectVisibility3(o, ahead, float('nan'), both) is None\n"
        "assert near.slowCheckObjectVisibility(far, both) is True, 'nothing stands between them'\n"
        "assert _common.connectByRope(near, o, far, o) is None\n");
    // Stands at z = 15, between the two boxes. It blocks the view only when its own group is in
    // the mask. In the last check near is masked out, and the ray from the origin meets this box
    // before far.
    BoxObject blocker(PhysicsAPI::GROUP_LAND, {0.0f, 0.0f, 15.0f});
    m_ns["static"] = 1u << PhysicsAPI::GROUP_LAND;
    Run("assert near.slowCheckObjectVisibility(far, both | static) is False, 'a third box stands between'\n"
        "assert near.slowCheckObjectVisibility(far, both) is True\n"
        "assert _common.checkObjectVisibility(o, far, air | static) == 0\n");
}

TEST_F(CommonRootTest, ConnectByRopeHangsARopeFromTheRootBetweenTwoBodies) {
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    CRootObject& root = MakeRoot();
    // A fixed body and a hanging one 4 m apart; a third without a body.
    CAbstractInteractiveObject* pObjects[3] = {new CAbstractInteractiveObject(), new CAbstractInteractiveObject(),
                                               new CAbstractInteractiveObject()};
    CPhysActor* pFixed = pObjects[0]->GetPhysModel()->AddActor(true);
    CPhysActor* pHanging = pObjects[1]->GetPhysModel()->AddActor(false);
    pFixed->SetGlobalPosition({0.0f, 10.0f, 0.0f});
    pHanging->CreateSphereShape(float3{}, 0.2f);
    // This mass enters the joint's expected spring value below.
    pHanging->SetMass(3.0f, true);
    pHanging->SetGlobalPosition({3.0f, 9.0f, 0.0f});
    m_ns["a"] = GetPythonWrapper(pObjects[0]);
    m_ns["b"] = GetPythonWrapper(pObjects[1]);
    m_ns["bare"] = GetPythonWrapper(pObjects[2]);
    scripttest::LevelLog log;
    // Anchors are given relative to each body. The first stays at (0, 10, 0), and the second lifts
    // (3, 9, 0) by 1 to (3, 10, 0), so the ends are 3 apart and level.
    Run("rope = _common.connectByRope(a, float3(0, 0, 0), b, float3(0, 1, 0))\n"
        "assert rope is not None\n"
        "assert _common.connectByRope(a, float3(0, 0, 0), bare, float3(0, 0, 0)) is None\n");
    EXPECT_EQ(log.LevelOf("connectByRope: both objects need a physics body"), 4);
    CPhysRope* pRope = nullptr;
    for (uint32_t i = 0; i < root.GetChildCount() && !pRope; ++i)
        pRope = dynamic_cast<CPhysRope*>(root.GetChild(i));
    ASSERT_NE(pRope, nullptr) << "the root owns the rope";
    // The script names no segments, radius or density, so these are the values connectByRope
    // chooses itself.
    EXPECT_EQ(pRope->m_segments, 10u);
    EXPECT_FLOAT_EQ(pRope->m_radius, 0.04f);
    EXPECT_FLOAT_EQ(pRope->m_density, 0.2f);
    EXPECT_NEAR(pRope->m_length, 3.0f, 1e-5f) << "from (0, 10, 0) to b's anchor (3, 10, 0)";
    ASSERT_NE(pRope->m_pDistanceJoint, nullptr);
    // The spring is the sum of both masses times 9.8. The fixed body's mass is read back because
    // the test never sets it.
    EXPECT_NEAR(pRope->m_pDistanceJoint->getDesc().spring, (pFixed->GetMass() + 3.0f) * 9.8f, 1e-3f);
    EXPECT_EQ(pRope->GetFirstActor()->GetGlobalPosition().y, 10.0f);
    // Drops only the script's handle; the rope is still a child of the root, which TearDown
    // releases.
    Run("del rope\n");
    for (CAbstractInteractiveObject* pObject : pObjects)
        pObject->Release();
}

} // namespace
