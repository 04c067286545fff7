// People, crews, teams and posts as mission scripts reach them through
// "_human": wrappers stay one per man, references are new each time, and a
// crew without what is asked answers None.
#include "../crew/CrewFixture.h"

#include "crew/CCrewManager.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CLookTarget.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/LookTargetQueue.h"
#include "script/HumanModule.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CWeaponObject.h"

#include "core/XmlDocument.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace bp = boost::python;

// Runs mission script code against a crew built by the crew fixture and checks its effect on the
// engine's objects. Tests make men, teams or guns in C++, put them into m_ns, drive them with Run,
// and compare what the script saw with the engine's own state. Names set by one Run stay for the
// next in the same test. Two kinds of script object are told apart throughout: a man's wrapper,
// which is the same object each time, and references to crews, teams and posts, whose truth value
// tells whether the target still exists.
class HumanScriptTest : public crewtest::CrewFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up wouldn't stop this function by itself; the macro
        // returns here, so no script runs against a half-built crew world.
        ASSERT_NO_FATAL_FAILURE(CrewFixture::SetUp());
        scripttest::StartPython();
        m_ns = scripttest::ScriptNamespace();
        m_ns["private_type"] = Private();
        Run("import _common, _human\nfrom _common import float3\n");
    }
    void TearDown() override
    {
        // The namespace is emptied first, so scripts let go of men and teams while the crew
        // fixture still stands.
        m_ns.attr("clear")();
        CrewFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // A crew of two men of the type (privates when none is given), both
    // seen, handed to the scripts as "crew".
    CCrewManager& ShownCrew(const std::string& sType = "")
    {
        CCrewManager& crew = Crew(Members(2, sType.empty() ? Private() : sType));
        // Scripts look men up through calls such as getVisibleHumans, so both are unhidden and
        // forced visible here, before the crew is handed over.
        for (CHumanObject* pHuman : crew.GetFreeMembers()) {
            pHuman->SetHidden(false);
            pHuman->SetForceVisible(true);
        }
        m_ns["crew"] = ScriptCrewOf(&crew);
        return crew;
    }
    // A private whose controller on deck lets a hit kill him.
    std::string Mortal()
    {
        struct Controller : CHumanAIController {
            int32_t OnHit(HUMAN_HIT*) override { return 1; }
        };
        // The maker is set on the class, not on one man. Callers pass Mortal() as the argument of
        // ShownCrew, so the maker and the type both exist before the two men are made.
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController,
                                         []() -> CHumanAIController* { return new Controller(); });
        return WriteType("mortal", "<officer val=\"0\"/><ground_controller>mortal</ground_controller>");
    }
    // The part of a post's XML that the tests share. One test uses it through the fixture's Team,
    // another wraps it in a full "team_slot" element.
    static std::string Post(const char* pszName)
    {
        return std::string("<name>") + pszName + "</name><member_priority val=\"1\"/><officer val=\"0\"/>";
    }

    bp::object m_ns;
};

TEST_F(HumanScriptTest, LookAtTakesTheFormItsArgumentsName)
{
    CCrewManager& crew = ShownCrew();
    ASSERT_EQ(crew.GetFreeMembers().size(), 2u);
    CHumanObject* pMan = crew.GetFreeMembers()[0];
    CHumanObject* pOther = crew.GetFreeMembers()[1];
    ASSERT_NE(pMan->GetLookTargets(), nullptr);
    m_ns["man"] = GetPythonWrapper(pMan);
    m_ns["other"] = GetPythonWrapper(pOther);
    // A reference to the live queue, so each check below sees what the script call before it did.
    const LookTargetQueue& queue = *pMan->GetLookTargets();

    // The number after the point decides the flags: 1 adds kWithPosition, 0 leaves kOwned alone.
    // The final 0 makes the new target current at once, and the 1 used further down queues it
    // instead.
    Run("assert man.lookAt(float3(1, 2, 3), 1, 2.0, 0) == 1\n");
    ASSERT_EQ(queue.GetSize(), 1u);
    EXPECT_EQ(queue.GetCurrent()->GetFlags(), CLookTarget::kOwned | CLookTarget::kWithPosition);
    Run("man.lookAt(float3(1, 2, 3), 0, 2.0, 0)\n");
    EXPECT_EQ(queue.GetCurrent()->GetFlags(), CLookTarget::kOwned) << "a plain point";

    // A man, a duration and a flag: his head; with an offset too: the object.
    Run("man.lookAt(other, 2.0, 0)\n");
    ASSERT_NE(queue.GetCurrent()->GetParent(), nullptr);
    EXPECT_EQ(queue.GetCurrent()->GetParent(), pOther->GetMainMesh());
    Run("man.lookAt(other, float3(0, 1, 0), 2.0, 0)\n");
    EXPECT_EQ(queue.GetCurrent()->GetParent(), pOther);
    // A queued target waits behind the current one.
    CLookTarget* pCurrent = queue.GetCurrent();
    Run("man.lookAt(float3(5, 5, 5), 1, 2.0, 1)\n");
    EXPECT_EQ(queue.GetCurrent(), pCurrent);
    // Five lookAt calls have been made and all five targets are still held: a new current target
    // goes in front of the older ones without dropping them.
    EXPECT_EQ(queue.GetSize(), 5u);

    Run("assert man.lookAtCamera(1.0, 0) == 1\n");
    ASSERT_TRUE(queue.GetCurrent()->IsCameraTarget());
    Run("man.lookAtCamera(3.0, 0)\n");
    EXPECT_EQ(queue.GetSize(), 6u) << "the camera target is only renewed";
    // Here pointOut answers 0 for both a point and a man, and the queue must stay at six.
    Run("assert man.pointOut(float3(1, 1, 1), 2.0) == 0 and man.pointOut(other, 2.0) == 0\n");
    EXPECT_EQ(queue.GetSize(), 6u);
}

TEST_F(HumanScriptTest, CommandsCrewQueriesAndDeath)
{
    CCrewManager& crew = ShownCrew(Mortal());
    // The men have to be in ground mode for the controller that Mortal() registered to receive the
    // hit when one of them is killed below.
    for (CHumanObject* pHuman : crew.GetFreeMembers())
        pHuman->SetControlMode(CHumanObject::kGround);
    // getNearestVisibleHuman hands out a new reference on each call, so two results are never the
    // same object, while getVisibleHumans returns the same wrappers in the same order. commandList
    // returns a copy: appending "evac" to it must leave the man's own list at ["hide"]. Posts and
    // teams this crew doesn't have answer None and raise nothing.
    Run("first = crew.getNearestVisibleHuman()\n"
        "second = crew.getNearestVisibleHuman()\n"
        "assert first is not None and first is not second, (first, second)\n"
        "assert type(crew).__name__ == 'CrewManager', type(crew)\n"
        "assert crew.remainMembers() == 2 and crew.totalMembers() == 0, (crew.remainMembers(), crew.totalMembers())\n"
        "seen = crew.getVisibleHumans()\n"
        "assert len(seen) == 2 and all(a is b for a, b in zip(seen, crew.getVisibleHumans())), seen\n"
        "man = seen[0]\n"
        "assert man.pushCommand('hide') == 1\n"
        "commands = man.commandList()\n"
        "commands.append('evac')\n"
        "assert man.commandList() == ['hide'], man.commandList()\n"
        "assert man.isVisible() == 1 and man.isDead() == 0\n"
        "assert crew.getSailorSlot() is None and crew.getBosunSlot() is None and crew.getCapmateSlot() is None\n"
        "assert crew.getTeam('none') is None\n"
        "crew.alarm()\n");
    EXPECT_EQ(crew.GetState(), CCrewManager::kAlarm);
    // The men handed out are the crew's own wrappers.
    Run("made = crew.createHuman(private_type)\n"
        "assert made is not None and made not in seen\n"
        "taken = crew.getNextHuman()\n"
        "vacant = crew.getVacantHuman(0)\n"
        "assert taken in seen and vacant in seen and taken is not vacant\n"
        "assert crew.getNextHuman() is None\n");
    // The engine's man behind the script's "man", which is seen[0], so that the hit stored on him
    // can be read directly.
    CHumanObject* pMan = bp::extract<CHumanObject*>(m_ns["man"]);
    ASSERT_NE(pMan, nullptr);
    Run("man.suicide()\nassert man.isDead() == 1\n");
    // A copy, so a later hit on the man can't change the value it is compared with.
    const HUMAN_HIT hit = pMan->GetStoredHit();
    // The clock moves on by five seconds so that a second hit would carry a different time.
    // Without this step the comparison below would pass even if the dead man had been hit again.
    CurrentFrame().fGameTime += 5.0f;
    Run("man.suicide()\n");
    EXPECT_EQ(pMan->GetStoredHit().time, hit.time) << "the dead are left as they are";

}

TEST_F(HumanScriptTest, TeamsAndTheirPostsAreReachedByReference)
{
    CCrewManager& crew = ShownCrew();
    CMachineGunTeam& team = Team(crew, {Post("Layer"), Post("Trainer")});
    // getTeam makes a new reference per call, but the references look at the live team: "slot",
    // fetched before hide(), sees auto management go off and come back with unhide(). An index
    // outside 0..1 answers None on either side. The signal is connected on the Team class itself,
    // and since nothing emits it, "lost" stays empty.
    Run("team = crew.getTeam('gun')\n"
        "assert type(team).__name__ == 'MachineGunTeam' and team is not crew.getTeam('gun')\n"
        "assert team.numSlots() == 2 and team.getSlot(5) is None and team.getSlot(-1) is None\n"
        "slot = team.getSlot(0)\n"
        "assert type(slot).__name__ == 'MachineGunner'\n"
        "assert slot.autoManagementEnabled() == 1\n"
        "team.hide(0.0, 1.0)\n"
        "assert slot.autoManagementEnabled() == 0 and team.getSlot(1).autoManagementEnabled() == 0\n"
        "team.unhide()\n"
        "assert slot.autoManagementEnabled() == 1\n"
        "slot.enableAutoManagement(0)\n"
        "assert slot.autoManagementEnabled() == 0\n"
        "lost = []\n"
        "connection = _human.Team.focusMemberLost.connect(lambda: lost.append(1))\n"
        "assert _human.HumanObject.signalCameraWatch is not None and lost == []\n"
        "connection.disconnect()\n");
    // The script switched this post off last, after unhide() had switched it on, and the engine's
    // crew member must show the same.
    EXPECT_EQ(team.GetTeamSlot(0)->GetCrewMember()->IsAutoManaged(), false);
    // The number of filled posts isn't fixed by the test, so the engine's count is written into
    // the script text and compared there. The loop then ties the two views of a post together: it
    // has a man exactly when it counts as employed.
    const int nEmployed = static_cast<int>(team.GetEmployedSlotCount());
    Run("assert team.numEmployedSlots() == " + std::to_string(nEmployed) + "\n"
        "for i in range(team.numSlots()):\n"
        "    s = team.getSlot(i)\n"
        "    assert (s.getHuman() is None) == (s.employed() == 0)\n");
}

// A script keeps a gun's team and its posts; the vessel that carries the gun
// goes. What the script kept reads false and refuses every call, and nothing
// it does reaches the freed team.
TEST_F(HumanScriptTest, TeamsAndPostsKeptByAScriptGoWithTheirVessel)
{
    // The kind must be registered before LoadXml, which builds the team from the "machinegun_team"
    // class id. The registry is shared, so the kind is taken out again as soon as the gun is
    // loaded.
    CMachineGunTeam::RegisterKind();
    auto* pVessel = new CAbstract3DObject();
    auto* pGun = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    // From here the gun goes with the vessel; the test releases the vessel alone.
    pVessel->AttachChild(pGun);
    XmlDocument doc;
    doc.ParseText(("<root><team><clsid>machinegun_team</clsid><name>gun</name>"
                   "<team_slot><clsid>mashine_gunner</clsid>" + Post("Layer") + "</team_slot>"
                   "<team_slot><clsid>mashine_gunner</clsid>" + Post("Trainer") + "</team_slot></team></root>")
                      .c_str());
    pGun->LoadXml(doc);
    CWeaponObject::TeamKinds().Unregister(CMachineGunTeam::kTeamKind);
    ASSERT_NE(dynamic_cast<CMachineGunTeam*>(pGun->GetTeam()), nullptr);
    m_ns["gun"] = GetPythonWrapper(pGun);
    // Two separate references to the same team and one to each of its posts are kept, so that the
    // check after the release covers several holders of one object. All are true at this point,
    // which gives their later false reading a meaning.
    Run("import _weapon\n"
        "team, again = gun.getTeam(), gun.getTeam()\n"
        "slot = team.getSlot(0)\n"
        "assert team and again and slot and team.numSlots() == 2 and slot.employed() == 0\n"
        "kept = [team, again, slot, team.getSlot(1)]\n");
    pVessel->Release();
    // A reference whose target is gone tests false, and calls through it raise a TypeError that
    // the script can catch.
    Run("for held in kept:\n"
        "    assert not held, type(held)\n"
        "assert raises(TypeError, lambda: team.numSlots()) and raises(TypeError, lambda: again.getSlot(0))\n"
        "assert raises(TypeError, lambda: team.hide(0.0, 1.0))\n"
        "assert raises(TypeError, lambda: slot.getHuman()) and raises(TypeError, lambda: kept[3].employed())\n");
    // The same through a crew's own team, given up by its owner.
    Team(ShownCrew(), {Post("Layer")});
    // Whether the single post is filled isn't settled here, so 0 and 1 are both accepted; the
    // calls just have to work while the team lives.
    Run("team = crew.getTeam('gun')\n"
        "slot = team.getSlot(0)\n"
        "assert team.numEmployedSlots() in (0, 1) and slot.autoManagementEnabled() in (0, 1)\n");
    // The fixture's list owns the team, so clearing it ends the team while the crew lives on. The
    // crew must then answer None for "gun", and the kept references must go false.
    m_teams.clear();
    Run("assert not team, type(team)\n"
        "assert not slot, type(slot)\n"
        "assert crew.getTeam('gun') is None\n"
        "assert raises(TypeError, lambda: team.numSlots())\n"
        "assert raises(TypeError, lambda: slot.enableAutoManagement(1))\n");
}

TEST_F(HumanScriptTest, ScriptedPeopleFallOrSwimByTheirHeight)
{
    // The second argument is the starting point, and its height sets the cases apart: 5 for the
    // faller, -2 for the swimmer, 300 for the parachutist.
    Run("faller = _human.createHuman(private_type, float3(0, 5, 0), float3(1, 0, 0), float3(0, 0, 0))\n"
        "swimmer = _human.createHuman(private_type, float3(0, -2, 0), float3(1, 0, 0), float3(0, 0, 0))\n"
        "jumper = _human.createParachutist(private_type, float3(0, 300, 0), float3(0, 0, 1), float3(0, 0, 0))\n"
        "assert None not in (faller, swimmer, jumper)\n");
    CHumanObject* pFaller = bp::extract<CHumanObject*>(m_ns["faller"]);
    CHumanObject* pSwimmer = bp::extract<CHumanObject*>(m_ns["swimmer"]);
    ASSERT_TRUE(pFaller && pSwimmer);
    for (CHumanObject* pHuman : {pFaller, pSwimmer}) {
        // These men come from no crew of the test's own, so they must have been placed in the
        // global one, and unlike the men in ShownCrew they appear without being unhidden.
        EXPECT_EQ(pHuman->GetParent(), CCrewManager::GetGlobalCrewIfAny());
        EXPECT_FALSE(pHuman->IsHidden());
    }
    // The swimmer keeps the depth he was given and isn't lifted to zero.
    EXPECT_FLOAT_EQ(pSwimmer->GetMover()->m_vcPos.y, -2.0f);
}

} // namespace
