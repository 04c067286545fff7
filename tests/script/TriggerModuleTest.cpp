// Mission triggers for scripts: chronometer and distance triggers on a scene
// root updated frame by frame, their signals, their chance on a seeded
// generator, release from their own handler, watched objects destroyed
// under them, and script objects that outlive their trigger.
#include "config/FrameValues.h"
#include "platform/os/Random.h"
#include "script/PythonWrapperMap.h"
#include "script/TriggerModule.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace bp = boost::python;

// Fixture that plays the part of the frame loop for triggers made by scripts. It sets the shared
// frame values by hand, and a test builds a scene root with MakeRoot, creates triggers from Python
// and steps time with Frame. Scripts collect what their handlers receive in lists, which are then
// compared after a known number of frames. MakeRoot has to come before Frame, AddObject or
// TriggerCount, as these use the root unchecked.
class TriggerModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        // The frame values outlive a test, so the clock is set to a fixed start here and put back
        // to kUnboundTime in TearDown.
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _trigger\n"
            "from _common import float3\n");
    }
    void TearDown() override {
        m_ns.attr("clear")();
        if (m_pRoot)
            m_pRoot->Release();
        // Meaningful only after the namespace is cleared and the root released, because the
        // triggers belong to the root and their script state lasts as long as they do.
        EXPECT_EQ(TriggerScriptStateCount(), 0u) << "the triggers' script state goes with them";
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
        v.fRealTime = FrameValues::kUnboundTime;
    }
    // Left to the tests and not done in SetUp, since one test needs the creators to run without a
    // root. Call it once per test: a second call would replace m_pRoot without releasing the first
    // root.
    CRootObject& MakeRoot() {
        m_pRoot = new CRootObject();
        m_pRoot->UpdateScene();
        m_pRoot->Resume();
        return *m_pRoot;
    }
    // Time moves before the scene is updated, so triggers are tested against the new frame's time.
    // With the default step, three frames add 0.3 to the real time.
    void Frame(float fRealStep = 0.1f) {
        CurrentFrame().fRealTime += fRealStep;
        m_pRoot->AdvanceClock();
        m_pRoot->UpdateScene();
    }
    void Frames(int nCount) {
        for (int i = 0; i < nCount; ++i)
            Frame();
    }
    // A watched object of the root at a position, its one script object in
    // the namespace under the name.
    CAbstractInteractiveObject* AddObject(const char* pszName, const float3& vcPosition) {
        auto* pObject = new CAbstractInteractiveObject();
        m_pRoot->AttachChild(pObject);
        pObject->SetPosition(vcPosition);
        m_ns[pszName] = GetPythonWrapper(pObject);
        return pObject;
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // Counts the triggers the root still holds, including those that are cancelled, past or
    // released but not yet removed.
    uint32_t TriggerCount() const { return m_pRoot->GetTriggers().GetCount(); }

    bp::object m_ns;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(TriggerModuleTest, WithoutARootTheCreatorsGiveNoneAndSaySo) {
    scripttest::LevelLog log;
    // The number 5 raises TypeError although there is no root, because the argument is converted
    // before the creator's body gets to look for one.
    Run("assert _trigger.createChronometerTrigger() is None\n"
        "assert _trigger.createDistanceTrigger(float3(1, 2, 3)) is None\n"
        "assert raises(TypeError, lambda: _trigger.createDistanceTrigger(5))\n");
    EXPECT_EQ(log.LevelOf("createChronometerTrigger: no scene root is bound"), Logger::Error);
    EXPECT_EQ(log.LevelOf("createDistanceTrigger: no scene root is bound"), Logger::Error);
}

TEST_F(TriggerModuleTest, ChronometersFireOnceWhenDueAndNeverWhenCancelledOrPast) {
    MakeRoot();
    Frames(3);
    // Four cases share one clock: due at once, due in the past, cancelled before its time, and due
    // after 0.25. The NaN passed to the last one is refused and leaves its earlier run(0.25)
    // standing, which is why 'later' still fires below.
    Run("fired = []\n"
        "now = _trigger.createChronometerTrigger()\n"
        "assert type(now).__name__ == 'ChronometerTrigger' and isinstance(now, _trigger.ITrigger)\n"
        "assert not now.isRunned()\n"
        "now.signalCutoff.connect(lambda: fired.append('now'))\n"
        "now.run(0)\n"
        "assert now.isRunned()\n"
        "past = _trigger.createChronometerTrigger()\n"
        "past.signalCutoff.connect(lambda: fired.append('past'))\n"
        "past.run(-1000.0)\n"
        "assert not past.isRunned()\n"
        "cancelled = _trigger.createChronometerTrigger()\n"
        "cancelled.signalCutoff.connect(lambda: fired.append('cancelled'))\n"
        "cancelled.run(0.05)\n"
        "cancelled.cancel()\n"
        "later = _trigger.createChronometerTrigger()\n"
        "later.signalCutoff.connect(lambda: fired.append('later'))\n"
        "later.run(0.25)\n"
        "assert raises(ValueError, lambda: later.run(float('nan')))\n");
    EXPECT_EQ(TriggerCount(), 4u);
    // This frame moves time by 0.1, past the 0.05 of the cancelled trigger but short of the 0.25
    // of the later one.
    Frame();
    Run("assert fired == ['now'], fired\n"
        "assert not now.isRunned()\n");
    // Five more frames bring the total to about 0.6. That is well past 0.25, so a chronometer that
    // fired repeatedly would add further entries.
    Frames(5);
    Run("assert fired == ['now', 'later'], fired\n");
}

TEST_F(TriggerModuleTest, AChronometerMadeInAHandlerIsFirstUpdatedAtTheNextUpdate) {
    MakeRoot();
    // If a trigger made during an update joined that same update, handlers that chain run(0) could
    // keep a single frame going without end. The name second is local to chain, so the trigger
    // also has to fire without the script holding on to it.
    Run("fired = []\n"
        "def chain():\n"
        "    fired.append('first')\n"
        "    second = _trigger.createChronometerTrigger()\n"
        "    second.signalCutoff.connect(lambda: fired.append('second'))\n"
        "    second.run(0)\n"
        "first = _trigger.createChronometerTrigger()\n"
        "first.signalCutoff.connect(chain)\n"
        "first.run(0)\n");
    Frame();
    Run("assert fired == ['first'], fired\n");
    Frame();
    Run("assert fired == ['first', 'second'], fired\n");
}

TEST_F(TriggerModuleTest, DistanceTriggersSignalObjectsStrictlyInsideTheirDistance) {
    MakeRoot();
    AddObject("edge", float3(3.0f, 4.0f, 0.0f));
    AddObject("inside", float3(1.0f, 0.0f, 0.0f));
    AddObject("far", float3(100.0f, 0.0f, 0.0f));
    Frame();
    // The edge object lies at exactly 5 from the origin, since 3 * 3 + 4 * 4 = 25, and the inside
    // one at 1. None is accepted without effect, and the repeated inside is watched once, as the
    // single entry per update shows.
    Run("passed = []\n"
        "t = _trigger.createDistanceTrigger(float3(0, 0, 0))\n"
        "assert type(t).__name__ == 'DistanceTrigger' and isinstance(t, _trigger.InteractiveObjectTrigger)\n"
        "assert t.getDistance() == -1.0 and t.getChance() == 1.0 and not t.isRunned()\n"
        "p = t.getPoint()\n"
        "assert (p.x, p.y, p.z) == (0, 0, 0)\n"
        "t.signal.connect(lambda o: passed.append(o))\n"
        "for o in (edge, inside, far, None, inside):\n"
        "    t.addInteractiveObject(o)\n"
        "assert raises(TypeError, lambda: t.addInteractiveObject(_common.float2(1, 2)))\n"
        "t.run(0)\n");
    Frame();
    Run("assert passed == [], 'no distance set, nothing passes'\n"
        "t.setDistance(5.0)\n");
    // At distance 5.0 the edge object is not strictly inside, so one object passes.
    Frame();
    Run("assert passed == [inside], passed\n"
        "assert passed[0] is inside, 'handlers get the one script object'\n"
        "t.setDistance(5.001)\n");
    // At 5.001 the edge object passes too, and the signals come in the order the objects were
    // added: edge, then inside.
    Frame();
    Run("assert passed == [inside, edge, inside], passed\n"
        "t.removeInteractiveObject(inside)\n"
        "t.removeInteractiveObject(far)\n");
    Frame();
    Run("assert passed[3:] == [edge], passed\n"
        "t.cancel()\n"
        "assert not t.isRunned()\n");
    // A cancelled trigger stays silent although the edge object is still watched and in range.
    Frames(3);
    Run("assert len(passed) == 4, passed\n"
        "t.removeAllInteractiveObjects()\n"
        "t.run(0)\n");
    // Running again, but with nothing left to watch, so the list stays at four entries.
    Frame();
    Run("assert len(passed) == 4, passed\n");
}

TEST_F(TriggerModuleTest, TheChanceIsClampedAndDrawnFromTheSeededGenerator) {
    scripttest::LevelLog log;
    MakeRoot();
    AddObject("boat", float3(0.0f, 0.0f, 0.0f));
    Frame();
    // Chances outside 0 to 1 are clamped, so 2.0 reads back as 1.0 and -1.0 as 0.0. Values that
    // are not finite are refused instead, and the earlier 0.25 and 10.0 survive.
    Run("t = _trigger.createDistanceTrigger(float3(0, 0, 0))\n"
        "t.setDistance(10.0)\n"
        "readings = []\n"
        "for asked in (2.0, -1.0, 0.25):\n"
        "    t.setChance(asked)\n"
        "    readings.append(t.getChance())\n"
        "assert readings == [1.0, 0.0, 0.25], readings\n"
        "nan = float('nan')\n"
        "for bad in (lambda: t.setChance(nan), lambda: t.setDistance(nan), lambda: t.setDistance(float('inf'))):\n"
        "    assert raises(ValueError, bad)\n"
        "assert (t.getChance(), t.getDistance()) == (0.25, 10.0), 'a refused setting changes nothing'\n"
        "t.setChance(0.5)\n"
        "hits = []\n"
        "t.signal.connect(lambda o: hits.append(o))\n"
        "t.addInteractiveObject(boat)\n"
        "t.run(0)\n");
    EXPECT_EQ(log.LevelOf("argument 'chance' = nan must be a finite number"), 4);
    EXPECT_EQ(log.LevelOf("argument 'distance' = inf must be a finite number"), 4);
    // One draw per update while the test is due: the same seed, the same hits.
    constexpr int kFrames = 200;
    os::Random::Seed(1234);
    int nExpected = 0;
    // Repeats the trigger's draw: a random number scaled to the range 0 to 1 passes when it is at
    // most the chance of 0.5.
    for (int i = 0; i < kFrames; ++i)
        nExpected += static_cast<float>(os::Random::Next()) * (1.0f / static_cast<float>(os::Random::kMax)) <= 0.5f;
    // Seeded again because the loop above used up the sequence. One extra or missing draw per
    // update would shift it and change which frames hit.
    os::Random::Seed(1234);
    Frames(kFrames);
    EXPECT_EQ(bp::extract<int>(m_ns["hits"].attr("__len__")())(), nExpected);
    // Between 50 and 150 of the 200 draws must pass, so the comparison cannot succeed on a
    // generator that gives all hits or none.
    EXPECT_GT(nExpected, kFrames / 4);
    EXPECT_LT(nExpected, kFrames * 3 / 4);
}

TEST_F(TriggerModuleTest, ATriggerReleasedInItsOwnHandlerGoesAtTheNextUpdate) {
    MakeRoot();
    AddObject("boat", float3(0.0f, 0.0f, 0.0f));
    Frame();
    // Covers release at two moments: t from inside its own handler, c before it has run. Both
    // signals are fetched while their triggers exist, to be emitted after the triggers are gone.
    Run("calls = []\n"
        "t = _trigger.createDistanceTrigger(float3(0, 0, 0))\n"
        "t.setDistance(1.0)\n"
        "t.addInteractiveObject(boat)\n"
        "def once(o):\n"
        "    calls.append(o)\n"
        "    t.release()\n"
        "    assert t.getDistance() == 1.0, 'still there during the emission'\n"
        "t.signal.connect(once)\n"
        "kept = t.signal\n"
        "t.run(0)\n"
        "c = _trigger.createChronometerTrigger()\n"
        "cutoff = c.signalCutoff\n"
        "cutoff.connect(lambda: calls.append('cutoff'))\n"
        "c.release()\n");
    // Release alone removes nothing; both triggers stay with the root until an update.
    EXPECT_EQ(TriggerCount(), 2u);
    Frame();
    EXPECT_EQ(TriggerCount(), 1u) << "the released chronometer went before the updates";
    Run("assert calls == [boat], calls\n");
    // The boat is still in range, so a trigger updated once more before its removal would add a
    // second call.
    Frame();
    EXPECT_EQ(TriggerCount(), 0u) << "the trigger released in its handler went at the next update";
    EXPECT_EQ(TriggerScriptStateCount(), 0u);
    // Script objects kept beyond their trigger raise; the signals they handed
    // out are empty, and new ones are the script's own.
    Run("for call in (t.release, t.isRunned, t.getDistance, lambda: t.setChance(1), lambda: c.run(0), c.cancel):\n"
        "    assert raises(TypeError, call), call\n"
        "kept.emit(boat)\n"
        "cutoff.emit()\n"
        "c.signalCutoff.connect(lambda: calls.append('late'))\n"
        "c.signalCutoff.emit()\n"
        "t.signal.connect(lambda o: calls.append('late'))\n"
        "t.signal.emit(boat)\n"
        "assert calls == [boat], calls\n");
    Frames(2);
    Run("assert calls == [boat], calls\n");
}

TEST_F(TriggerModuleTest, AWatchedObjectDestroyedIsNeverTouched) {
    MakeRoot();
    CAbstractInteractiveObject* pGone = AddObject("gone", float3(0.0f, 0.0f, 0.0f));
    AddObject("stays", float3(0.0f, 1.0f, 0.0f));
    Frame();
    Run("passed = []\n"
        "t = _trigger.createDistanceTrigger(float3(0, 0, 0))\n"
        "t.setDistance(10.0)\n"
        "t.signal.connect(lambda o: passed.append(o))\n"
        "t.addInteractiveObject(gone)\n"
        "t.addInteractiveObject(stays)\n"
        "t.run(0.0)\n");
    // Taken before the release, because pGone must not be used afterwards. This pointer reads as
    // null once the object is destroyed.
    ObjectPtr gone(pGone);
    pGone->Release();
    Frame();
    ASSERT_FALSE(gone.Get()) << "the object is destroyed";
    // The dead object's script object can no longer be converted, so removing it raises TypeError,
    // while the surviving one is still removed normally.
    Run("assert passed == [stays], passed\n"
        "assert raises(TypeError, lambda: t.removeInteractiveObject(gone))\n"
        "t.removeInteractiveObject(stays)\n");
    Frames(2);
    Run("assert passed == [stays], passed\n");
}

TEST_F(TriggerModuleTest, AFailingHandlerStopsNeitherTheTriggerNorTheOthers) {
    MakeRoot();
    AddObject("boat", float3(0.0f, 0.0f, 0.0f));
    Frame();
    // The failing handler is connected first, so the second one gets the boat only if the emission
    // carries on after the exception.
    Run("passed = []\n"
        "def broken(o):\n"
        "    raise RuntimeError('handler fails')\n"
        "t = _trigger.createDistanceTrigger(float3(0, 0, 0))\n"
        "t.setDistance(1.0)\n"
        "t.signal.connect(broken)\n"
        "t.signal.connect(lambda o: passed.append(o))\n"
        "t.addInteractiveObject(boat)\n"
        "t.run(0.15)\n");
    // The 0.15 is the wait between tests, not just a first delay: over four frames of 0.1 the boat
    // passes twice, where a mere delay would give three hits, at 0.2, 0.3 and 0.4.
    Frames(4);
    Run("assert passed == [boat, boat], passed\n"
        "assert t.isRunned()\n");
}

} // namespace
