// World objects as scripts see them: "AbstractObject" and "InteractiveObject"
// over real engine objects, their members and signals, the refusal of
// numbers that are not finite, engine signals that carry objects, and the
// per-mission classes of released objects.
#include "script/PythonWrapperMap.h"
#include "script/SignalBridge.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ScriptObjectSignals.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

namespace bp = boost::python;

// An interactive object whose protected state a test may set.
class ScriptProbeObject : public CAbstractInteractiveObject {
public:
    // All three values are set alike, so the object starts undamaged and a later change to the
    // initial or current hit points shows up against a known number.
    void SetPhysicalHP(float fHP) {
        m_fPhysicalInitialHP = fHP;
        m_fInitialHP = fHP;
        m_fHP = fHP;
    }
    // Writes the level straight into the protected array without a range check, so nSide must be a
    // valid relation value such as RELATION_ENEMY.
    void SetSideVisibility(int nSide, int nLevel) { m_eSideVisibility[nSide] = nLevel; }
};

// Gives each test a fresh script namespace and releases the engine objects it made. Wrappers are
// placed in m_ns by hand, and scripts then use them by name.
class InteractiveObjectScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        m_ns = scripttest::ScriptNamespace();
        Run("import sys, math, _common, _interactive\n"
            "from _common import float3\n"
            "from _interactive import RelationType, ObjectType, CollisionGroup\n");
    }
    void TearDown() override {
        // Script references go first, so that the names in the namespace no longer hold wrappers
        // when the engine objects behind them are released.
        m_ns.attr("clear")();
        for (CAbstract3DObject* p : m_objects)
            if (p)
                p->Release();
    }
    // The object is entered in m_objects and released by TearDown, so callers must not release it
    // themselves unless they also call Forget; otherwise it would be released twice.
    ScriptProbeObject* Make(const char* pszName) {
        auto* p = new ScriptProbeObject();
        p->SetName(pszName);
        m_objects.push_back(p);
        return p;
    }
    // The object ends in the test: TearDown leaves it.
    void Forget(CAbstract3DObject* p) { std::erase(m_objects, p); }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }

    bp::object m_ns;
    std::vector<CAbstract3DObject*> m_objects;
};

TEST_F(InteractiveObjectScriptTest, ObjectsCrossAsTheirOneScriptObjectWithTheirMembers) {
    ScriptProbeObject* pBoat = Make("boat");
    ScriptProbeObject* pGun = Make("gun");
    auto* pPlain = new CAbstract3DObject();
    m_objects.push_back(pPlain);
    // The casts pick the static type handed to GetPythonWrapper. The same boat is passed below as
    // its base class and must still come back as the identical Python object with its most derived
    // script type.
    m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pBoat));
    m_ns["gun"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pGun));
    m_ns["plain"] = GetPythonWrapper(pPlain);
    m_ns["boatAsBase"] = GetPythonWrapper(static_cast<CAbstract3DObject*>(pBoat));
    // Enumerations are strict: setRelation(1) raises TypeError although the value would fit. The
    // member called None is reached with getattr because None is a Python keyword. Setting a
    // subfocused object also puts that object in focus, and asking for it twice yields the same
    // wrapper.
    Run("assert type(boat).__name__ == 'InteractiveObject' and boat is boatAsBase\n"
        "assert type(plain).__name__ == 'AbstractObject' and isinstance(boat, _interactive.AbstractObject)\n"
        "assert boat.getName() == 'boat'\n"
        "boat.setName('renamed')\n"
        "assert boat.getName() == 'renamed'\n"
        "boat.setPosition(float3(10, 2, 30))\n"
        "assert boat.getPosition() == float3(10, 2, 30)\n"
        "assert boat.getCollisionGroup() == CollisionGroup.Common, 'no physics model'\n"
        "boat.setRelation(RelationType.Enemy)\n"
        "assert boat.getRelation() == RelationType.Enemy\n"
        "assert raises(TypeError, lambda: boat.setRelation(1)), 'a plain integer is no relation'\n"
        "boat.setObjectType(ObjectType.TorpedoBoat)\n"
        "assert boat.getObjectType() == ObjectType.TorpedoBoat and int(ObjectType.TorpedoBoat) == 9\n"
        "assert int(getattr(ObjectType, 'None')) == 0 and int(ObjectType.IslandBase) == 25\n"
        "assert not boat.isSubFocusingEnabled()\n"
        "boat.enableSubFocusing()\n"
        "assert boat.isSubFocusingEnabled()\n"
        "assert boat.getSubfocusedObject() is None\n"
        "boat._setSubfocusedObject(gun)\n"
        "assert boat.getSubfocusedObject() is gun and boat.getSubfocusedObject() is gun\n"
        "assert gun.isInFocus()\n"
        "assert boat.slowCheckObjectVisibility(None, 0xFFFFFFFF) is False\n"
        "assert boat.pointToLocal(boat.pointToWorld(float3(1, 2, 3))) == float3(1, 2, 3)\n");
    // The name and the subfocused object are read from the engine side too, which shows that the
    // script calls changed the object itself and not just its wrapper.
    EXPECT_EQ(pBoat->GetName(), StringA("renamed"));
    EXPECT_EQ(pBoat->GetSubfocusedObject(), pGun);
}

TEST_F(InteractiveObjectScriptTest, NumbersThatAreNotFiniteAreRefusedAndChangeNothing) {
    ScriptProbeObject* pBoat = Make("boat");
    pBoat->SetPhysicalHP(100.0f);
    pBoat->SetPosition({1, 2, 3});
    m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pBoat));
    // Three bad values go through five calls, making fifteen refusals. The lambdas look x up when
    // called, which is right here because they run within the same loop pass. The error text must
    // mention "finite", so a ValueError raised for another reason does not count.
    Run("bad = (float('nan'), float('inf'), -float('inf'))\n"
        "for x in bad:\n"
        "    for call in (lambda: boat.setPosition(float3(x, 0, 0)), lambda: boat.setDirection(float3(0, 0, x)),\n"
        "                 lambda: boat.setInitialHpProc(x), lambda: boat.playEffect('splash', float3(x, 0, 0)),\n"
        "                 lambda: boat.setLookDistance(x, ObjectType.Cruiser)):\n"
        "        try:\n"
        "            call()\n"
        "        except ValueError as e:\n"
        "            assert 'finite' in str(e), e\n"
        "        else:\n"
        "            raise AssertionError('a number that is not finite reached the engine')\n"
        "assert boat.getPosition() == float3(1, 2, 3)\n");
    // Together with the unchanged position checked in the script, this shows that the number is
    // tested before anything is written.
    EXPECT_EQ(pBoat->GetInitialHP(), 100.0f);
}

TEST_F(InteractiveObjectScriptTest, HitPointsSidesAndSearchLights) {
    ScriptProbeObject* pBoat = Make("boat");
    pBoat->SetPhysicalHP(200.0f);
    m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pBoat));
    // Half of 200 makes the initial value 100. The current 200 then lies above it and is cut to
    // 100 as well.
    Run("boat.setInitialHpProc(0.5)\n");
    EXPECT_EQ(pBoat->GetInitialHP(), 100.0f);
    EXPECT_EQ(pBoat->GetHP(), 100.0f) << "hit points above the new initial value are cut";
    // Under the lock the next call, with 0.25, would otherwise lower the initial value. It must
    // leave 100 in place and must not raise an error.
    pBoat->SetDamageLocked(true);
    Run("boat.setInitialHpProc(0.25)\n");
    EXPECT_EQ(pBoat->GetInitialHP(), 100.0f) << "a damage-locked object keeps its hit points";
    // Level 1 still counts as not visible; just level 2 gives True. The script compares with "is",
    // so the method must return a real bool and not the level.
    for (int nLevel : {0, 1, 2}) {
        pBoat->SetSideVisibility(RELATION_ENEMY, nLevel);
        m_ns["expected"] = nLevel == 2;
        Run("assert boat.isVisibleBySide(RelationType.Enemy) is expected\n");
    }
    // 100 hit points out of an initial 100 read as 1.0. Had only one of the two been cut from 200,
    // the result would differ.
    Run("assert boat.isSearchLighted() is False and boat.isDead() is False\n"
        "assert boat.getDamage() == 1.0, 'the hit points were cut with the initial ones'\n");
}

TEST_F(InteractiveObjectScriptTest, SignalsReachScriptsAndReleaseTurnsTheObjectFalse) {
    ScriptProbeObject* pBoat = Make("boat");
    m_ns["boat"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pBoat));
    // The release handler runs as part of release(), while the script still holds the object.
    // Afterwards the same Python object has changed its class: it tests false and its methods
    // raise AttributeError, so a script that kept a reference can find out with a plain truth
    // test.
    Run("calls = []\n"
        "boat.signalGainFocus.connect(lambda: calls.append('gain'))\n"
        "boat.signalLoseFocus.connect(lambda: calls.append('lose'))\n"
        "boat.signalRelease.connect(lambda: calls.append('release'))\n"
        "boat._setFocus(True)\n"
        "boat._setFocus(False)\n"
        "assert calls == ['gain', 'lose'], calls\n"
        "boat.release()\n"
        "assert calls[-1] == 'release' and not boat\n"
        "assert type(boat).__name__ == 'ReleasedObjectWarner'\n"
        "assert raises(AttributeError, lambda: boat.getPosition())\n");
    // The script's release() has already ended the object, so TearDown must not release it again.
    Forget(pBoat);
}

TEST_F(InteractiveObjectScriptTest, WorldObjectsReachObjectSignalsAsTheirScriptObjects) {
    ScriptProbeObject* pShooter = Make("shooter");
    ScriptProbeObject* pTarget = Make("target");
    ScriptSignalObject2 signalShot;
    m_ns["shooter"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pShooter));
    // bp::ptr wraps the local signal without taking ownership. The script therefore deletes its
    // name at the end of the test, before the signal goes out of scope.
    m_ns["shot"] = bp::object(bp::ptr(&signalShot));
    // The second handler is connected with a bound extra argument, which arrives after the
    // signal's own two. One emission thus adds a pair and then 'X'.
    Run("seen = []\n"
        "shot.connect(lambda a, b: seen.append((a, b)))\n"
        "shot.connect(lambda a, b, extra: seen.append(extra), 'X')\n");
    // pTarget has no wrapper from the test yet, so the emission has to supply one. A null object
    // in the next emission must arrive as None.
    ScriptObjectSignals::Get().Emit(signalShot, pShooter, pTarget);
    ScriptObjectSignals::Get().Emit(signalShot, pShooter, nullptr);
    // Fetched only after the emission, this must be the very object the handler was given, which
    // the "is" checks below confirm.
    m_ns["target"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pTarget));
    // A script may emit the signal itself, with values that are not world objects. The pair is
    // then at seen[-2], because the 'X' of the second handler follows it.
    Run("assert seen == [(shooter, target), 'X', (shooter, None), 'X'], seen\n"
        "assert seen[0][0] is shooter and seen[0][1] is target\n"
        "shot.emit(target, 'plain')\n"
        "assert seen[-2] == (target, 'plain')\n"
        "del shot\n");
}

TEST_F(InteractiveObjectScriptTest, ObjectSignalsEmittedOnAWorkerThreadRunOnTheMainThread) {
    ScriptProbeObject* pKept = Make("kept");
    ScriptProbeObject* pGone = Make("gone");
    ScriptSignalObject signalHit;
    m_ns["kept"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pKept));
    m_ns["hit"] = bp::object(bp::ptr(&signalHit));
    Run("import threading\n"
        "main = threading.get_ident()\n"
        "seen = []\n"
        "hit.connect(lambda o: seen.append((o, threading.get_ident() == main)))\n");
    // Off the main thread, Emit queues the call for scripts and runs no handler. Joining the
    // worker first makes sure both calls are queued before the test looks.
    std::thread worker([&] {
        ScriptObjectSignals::Get().Emit(signalHit, pKept);
        ScriptObjectSignals::Get().Emit(signalHit, pGone);
    });
    worker.join();
    Run("assert seen == []\n");
    EXPECT_EQ(QueuedScriptCallCount(), 2u);
    // The queued call must not keep a pointer to an object that has ended. After this release its
    // handler still runs, but receives None.
    pGone->Release();   // ends before its queued call runs
    Forget(pGone);
    // Runs the queue on the calling thread, the one the script recorded as main. Both calls come
    // in the order they were emitted.
    RunQueuedScriptCalls();
    Run("assert seen == [(kept, True), (None, True)], seen\n"
        "del hit\n");
}

TEST_F(InteractiveObjectScriptTest, ScriptConnectionsToProcessWideSignalsEndWithTheMission) {
    // Static, because a signal marked as process-wide has to outlive the test. The unmarked
    // signalOwn serves as the contrast: its script handler survives the clearing.
    static ScriptSignalVoid s_signalWide;
    MarkStaticScriptSignal(&s_signalWide);
    ScriptSignalVoid signalOwn;
    m_ns["wide"] = bp::object(bp::ptr(&s_signalWide));
    m_ns["own"] = bp::object(bp::ptr(&signalOwn));
    Run("calls = []\n"
        "wide.connect(lambda: calls.append('wide'))\n"
        "wide.connectOnce(lambda: calls.append('wide once'))\n"
        "own.connect(lambda: calls.append('own'))\n");
    int nEngine = 0;
    s_signalWide.connect([&nEngine] { ++nEngine; });
    EXPECT_EQ(StaticScriptConnectionCount(), 3u);
    // Ends the script handlers of the marked signal, including the connectOnce one that has not
    // fired yet. The C++ handler connected above stays, so the emission below raises nEngine to 1
    // and adds nothing to the script's list.
    ClearStaticScriptConnections();
    s_signalWide.emit();
    signalOwn.emit();
    EXPECT_EQ(nEngine, 1) << "engine handlers stay";
    EXPECT_EQ(StaticScriptConnectionCount(), 0u);
    Run("assert calls == ['own'], calls\n"
        "del wide, own\n");
}

// A keeper standing for the current mission: it keeps every class it hands out.
std::vector<bp::object>* g_pScriptTestMissionClasses = nullptr;
// Returning null means that no mission is running, and the release then falls back to the
// process-wide class.
_object* KeepClassForScriptTest() {
    if (!g_pScriptTestMissionClasses)
        return nullptr;
    PyObject* pClass = CreateReleasedObjectClass();
    if (!pClass)
        return nullptr;
    // The handle takes over the new reference from CreateReleasedObjectClass, so the vector owns
    // the class. The pointer returned below is a borrowed one, valid for as long as the vector
    // keeps its entry.
    g_pScriptTestMissionClasses->push_back(bp::object(bp::handle<>(pClass)));
    return pClass;
}

TEST_F(InteractiveObjectScriptTest, ReleasesDuringAMissionEachLeaveOneClassWithTheMission) {
    std::vector<bp::object> missionClasses;
    // The keeper and the list pointer are both global state, while the list is a local of this
    // test. Both are reset before the test ends, so that later releases do not reach a destroyed
    // vector.
    SetReleasedObjectClassKeeper(&KeepClassForScriptTest);
    g_pScriptTestMissionClasses = &missionClasses;
    ScriptProbeObject* pFirst = Make("first");
    ScriptProbeObject* pSecond = Make("second");
    m_ns["first"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pFirst));
    m_ns["second"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pSecond));
    // Taken while the engine object lives. The count after the release must be lower by one: the
    // engine gives up its own reference to the wrapper and leaks none.
    Run("count = sys.getrefcount(first)\n");
    pFirst->Release();
    pSecond->Release();
    Forget(pFirst);
    Forget(pSecond);
    // One class is made per released object, in the order of release, which is why entry 0 belongs
    // to "first".
    ASSERT_EQ(missionClasses.size(), 2u);
    m_ns["missionClass"] = missionClasses[0];
    Run("assert type(first) is missionClass and type(second) is not missionClass\n"
        "assert type(first).__name__ == 'ReleasedObjectWarner' and not first and not second\n"
        "assert sys.getrefcount(first) == count - 1\n"
        "assert raises(AttributeError, lambda: first.getName())\n");
    // The mission ends: outside one the process-wide class serves.
    g_pScriptTestMissionClasses = nullptr;
    ScriptProbeObject* pLater = Make("later");
    m_ns["later"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pLater));
    pLater->Release();
    Forget(pLater);
    // The process-wide class appears among the bases of the mission's class, so an isinstance test
    // against it covers objects released during a mission and outside one.
    Run("assert type(later) is not missionClass and type(later) in type(first).__mro__\n"
        "assert not later\n");
    // Unhooks the test's keeper, so that releases in other tests do not call it.
    SetReleasedObjectClassKeeper(nullptr);
}

} // namespace
