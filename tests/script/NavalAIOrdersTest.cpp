// The naval AI's orders as scripts give them through "NavalObject": each
// order reaches the AI of a live vessel and nothing at all of a dead one or
// one without an AI; the overloads, the route and the speed share.
#include "../naval/NavalFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CWeaponState.h"
#include "ai/CFilter.h"
#include "ai/NavalAITypes.h"
#include "script/NavalAIOrders.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// A vessel created while this is registered gets a real CNavalAI. One created earlier has none,
// and the fixture uses that to obtain "bare".
struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

// Prepares vessels that differ in one respect each: "boat" and "other" are alive, in the world and
// have an AI; "dead" is marked dead; "loose" has an AI but is not in the world; "bare" has no AI
// and is not in the world either.
class NavalAIOrdersTest : public navaltest::NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        scripttest::StartPython();
        // Held by a pointer because the path depends on m_data, which the base SetUp has to
        // prepare first. The program folder is the parent of the game data directory.
        m_pFolder = std::make_unique<scripttest::ScopedProgramFolder>(m_data.GameData().parent_path().string() + "/");
        m_ns = scripttest::ScriptNamespace();
        // "bare" has to be created here, before the AI service is registered. Moving this below
        // the registration would give it an AI and make the checks for vessels without one
        // meaningless.
        Run("import _common, _interactive, _naval\n"
            "from _common import float2, float3\n"
            "from _interactive import RelationType\n"
            "bare = _naval.create('elco\\\\def.xml', RelationType.Friend)\n");
        NavalServices::Register(&m_services);
        // "loose" is left out of the loop on purpose of the tests that tell a vessel outside the
        // world from one inside it. The other vessel lies 200 units from the boat along x.
        Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "other = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "dead = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "loose = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "for v in (boat, other, dead):\n"
            "    _common.getRoot().attach(v)\n"
            "boat.setPosition(float3(0, 0, 0))\n"
            "other.setPosition(float3(200, 0, 0))\n");
        // The order of these calls fixes the indexes in m_vessels: boat 0, bare 1, dead 2, other
        // 3, loose 4. Tests use m_vessels[3] and back() directly, so a new vessel belongs at the
        // end and those uses need checking.
        m_pBoat = Made("boat");
        m_pBare = Made("bare");
        m_pDead = Made("dead");
        Made("other");
        Made("loose");
        // Marked dead last, after it has received its AI and its place in the world. Its AI stays
        // readable, so tests can see that an order did not arrive.
        m_pDead->SetDead(true);
    }
    void TearDown() override
    {
        // Python names are cleared before the vessels are released. The folder and the ammunition
        // types go next, and the base fixture, whose data they build on, goes last.
        m_ns.attr("clear")();
        for (CNavalObject* p : m_vessels)
            p->Release();
        m_pFolder.reset();
        CAmmoTypeManager::Unload();
        NavalFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // Looks up a vessel the script has created and enters it for release in TearDown. It must be
    // called once per vessel, since a second entry would release it twice. A name that holds no
    // vessel makes the extraction throw.
    CNavalObject* Made(const char* pszName)
    {
        CNavalObject* p = bp::extract<CNavalObject*>(m_ns[pszName]);
        m_vessels.push_back(p);
        return p;
    }
    // Gives null for a vessel without an AI and also for an AI of another kind, so tests check the
    // result before they rely on it.
    static NAI::CNavalAI* AI(CNavalObject* p) { return dynamic_cast<NAI::CNavalAI*>(p->GetAI()); }

    RealAIServices m_services;
    std::unique_ptr<scripttest::ScopedProgramFolder> m_pFolder;
    bp::object m_ns;
    std::vector<CNavalObject*> m_vessels;
    CNavalObject* m_pBoat = nullptr;
    CNavalObject* m_pBare = nullptr;
    CNavalObject* m_pDead = nullptr;
};

} // namespace

TEST_F(NavalAIOrdersTest, OrdersReachTheAIOfALiveVesselOnly)
{
    ASSERT_NE(AI(m_pBoat), nullptr);
    ASSERT_NE(AI(m_pDead), nullptr);
    ASSERT_EQ(m_pBare->GetAI(), nullptr);
    // The last vessel registered by SetUp, which is "loose".
    CNavalObject* pLoose = m_vessels.back();
    // Lists each call in the forms its overloads allow, with the behaviour the AI must then
    // report. Optional speeds and distances must not change which behaviour is chosen.
    const struct {
        const char* pszCall;
        int32_t eBehaviour;
    } cases[] = {
        {"stay()", NAI::BehaviorStay},
        {"moveTo(float2(300, 400))", NAI::BehaviorMoveToPoint},
        {"moveTo(float2(300, 400), 5.0)", NAI::BehaviorMoveToPoint},
        {"moveTo(float2(300, 400), 5.0, 1.0)", NAI::BehaviorMoveToPoint},
        {"moveForward()", NAI::BehaviorKeepHeading},
        {"moveForward(4.0)", NAI::BehaviorKeepHeading},
        {"turnTo(float2(0, 1))", NAI::BehaviorTurn},
        {"retreatFrom(500.0)", NAI::BehaviorRetreat},
        {"followTo(other, float2(0, -50))", NAI::BehaviorFollow},
        {"followTo(other, float2(0, -50), 3.0)", NAI::BehaviorFollow},
        {"pursuit(float2(100, 100))", NAI::BehaviorPursue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCall);
        // Resets the boat between cases. Without it the second and third moveTo would pass even if
        // they did nothing, as the first had already set the behaviour.
        Run("boat.stay()\n");
        const int32_t eDeadBefore = AI(m_pDead)->GetBehaviour();
        // The same call goes to all three vessels. For "dead" and "bare" it must pass without an
        // exception, so a script need not ask first whether a vessel can take orders.
        Run(std::string("for v in (boat, dead, bare):\n    v.") + c.pszCall + "\n");
        EXPECT_EQ(AI(m_pBoat)->GetBehaviour(), c.eBehaviour);
        EXPECT_EQ(AI(m_pDead)->GetBehaviour(), eDeadBefore) << "the dead take no order";
    }
    // The queries answer from the AI of a vessel in the world and a neutral
    // value else; one outside the world still takes its orders.
    Run("boat.stay()\ndead.stay()\nloose.stay()\nloose.pushWaypoint(float2(100, 0))\n"
        "assert boat.isWaiting() and not dead.isWaiting() and not bare.isWaiting() and not loose.isWaiting()\n"
        "assert loose.getWaypointsCount() == 0 and loose.getWaypoints() == []\n"
        "assert not loose.waypointMovementEnabled() and loose.getTargetPos() == float3(0, 0, 0)\n"
        "assert not boat.isRetreating() and not boat.isRetreat() and boat.isSmoking() is None\n"
        "boat.retreatFrom(500.0)\n"
        "assert boat.isRetreating() and not boat.isRetreat()\n"
        "assert bare.getTargetPos() == float3(0, 0, 0)\n"
        "assert bare.getWaypointsCount() == 0 and bare.getWaypoints() == []\n"
        "assert not bare.isAttacking() and not bare.isCovering() and not bare.waypointMovementEnabled()\n");
    // The script was told that "loose" has no waypoints and is not waiting, yet its AI holds both
    // the order and one waypoint. The world check applies to the queries and not to the orders.
    EXPECT_EQ(AI(pLoose)->GetBehaviour(), NAI::BehaviorStay);
    EXPECT_EQ(AI(pLoose)->GetWayPointsCount(), 1u);
}

TEST_F(NavalAIOrdersTest, WaypointsKeepTheirSpeedAndOrder)
{
    // Mixes a waypoint without a speed and one with 7.5. The dead vessel must stay without a
    // route, and the one without an AI must accept both calls quietly.
    Run("boat.pushWaypoint(float2(100, 0))\n"
        "boat.pushWaypointSp(float2(200, 50), 7.5)\n"
        "for v in (dead, bare):\n"
        "    v.pushWaypoint(float2(100, 0))\n    v.pushWaypointSp(float2(200, 50), 7.5)\n"
        "assert boat.getWaypointsCount() == 2, boat.getWaypointsCount()\n"
        "points = boat.getWaypoints()\n"
        "assert [(p.x, p.y) for p in points] == [(100, 0), (200, 50)], [(p.x, p.y) for p in points]\n"
        "assert dead.getWaypointsCount() == 0 and dead.getWaypoints() == []\n");
    const std::vector<NAI::WayPoint>& route = AI(m_pBoat)->GetRoute();
    ASSERT_EQ(route.size(), 2u);
    // A waypoint pushed without a speed gets 100, and the 7.5 of the second one stays with that
    // point alone.
    EXPECT_FLOAT_EQ(route[0].m_fSpeed, 100.0f);
    EXPECT_FLOAT_EQ(route[1].m_fSpeed, 7.5f);
    // Waypoints made by scripts start with both kinds of gun allowed and all the special
    // manoeuvres off, whichever of the two calls made them.
    for (const NAI::WayPoint& point : route) {
        EXPECT_FALSE(point.m_bZigZag || point.m_bHide || point.m_bSmoking || point.m_bDepthBomb || point.m_bTorpeding);
        EXPECT_TRUE(point.m_bLightGunAttacking && point.m_bHeavyGunAttacking);
    }
    EXPECT_TRUE(AI(m_pDead)->GetRoute().empty());
    // Switching route movement off makes the boat wait if it was following its route. After
    // moveForward it is under another order, and the same call must not stop it. Clearing the
    // waypoints removes the points already pushed.
    Run("boat.enableWaypointMovement(True)\n"
        "assert boat.waypointMovementEnabled()\n"
        "boat.enableWaypointMovement(False)\n"
        "assert boat.isWaiting()\n"
        "boat.moveForward()\n"
        "boat.enableWaypointMovement(False)\n"
        "assert not boat.isWaiting(), 'only a vessel on its route stops'\n"
        "boat.clearWaypoints()\n"
        "assert boat.getWaypointsCount() == 0\n");
    // Covers both a coordinate and a speed that are not finite. The route was cleared just before,
    // so its being empty afterwards proves that nothing was added ahead of the refusal.
    for (const char* pszCall : {"boat.pushWaypoint(float2(float('nan'), 0))", "boat.pushWaypointSp(float2(1, 1), float('inf'))"}) {
        SCOPED_TRACE(pszCall);
        Run(std::string("try:\n    ") + pszCall + "\n    refused = False\nexcept ValueError:\n    refused = True\n"
                                                  "assert refused\n");
    }
    EXPECT_TRUE(AI(m_pBoat)->GetRoute().empty());
}

TEST_F(NavalAIOrdersTest, SpeedShareOfTheTopSpeed)
{
    // 20 of 10 is cut to 1, and -5 of 10 keeps its sign as -0.5. A top speed of 0 or nearly 0
    // gives 0: dividing 3 by 0.0005 would give 6000, which the upper limit would turn into full
    // speed.
    const struct {
        float fSpeed;
        float fMax;
        float fShare;
    } cases[] = {
        {5.0f, 10.0f, 0.5f}, {20.0f, 10.0f, 1.0f}, {-5.0f, 10.0f, -0.5f}, {3.0f, 0.0f, 0.0f}, {3.0f, 0.0005f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(NavalAISpeedFraction(c.fSpeed, c.fMax), c.fShare) << c.fSpeed << " of " << c.fMax;
    // Three times the top speed is cut to a share of 1. On a vessel with an AI the call also
    // switches the behaviour to BehaviorControlLocked.
    Run("boat.setAISpeed(boat.getMaxPhysicalSpeed() * 3)\n");
    EXPECT_FLOAT_EQ(m_pBoat->GetRequestedSpeed(), 1.0f);
    EXPECT_EQ(AI(m_pBoat)->GetBehaviour(), NAI::BehaviorControlLocked);
    // The speed request goes to the vessel itself, so it works without an AI too: half of the top
    // speed arrives as 0.5.
    Run("bare.setAISpeed(bare.getMaxPhysicalSpeed() / 2)\n");
    EXPECT_FLOAT_EQ(m_pBare->GetRequestedSpeed(), 0.5f);
}

TEST_F(NavalAIOrdersTest, SettingsAndGroupQueries)
{
    // The group calls are made on a boat that belongs to no group and must do nothing harmful. The
    // alarm time is checked for being finite before the AI matters, since "bare" refuses the bad
    // value just as "boat" does.
    Run("for v in (boat, dead, bare):\n"
        "    v.enableZigzag()\n"
        "    v.setBattleBehavior(2)\n"
        "    v.setCriticalDamage(0.25)\n"
        "assert boat.isZigzag() and not dead.isZigzag() and not bare.isZigzag()\n"
        "boat.disableZigzag()\n"
        "assert not boat.isZigzag()\n"
        "assert boat.getStatus() == 0 and bare.getStatus() == 0\n"
        "assert boat.getLeader() is None and bare.getLeader() is None\n"
        "assert not bare.isUnderLeaderControl() and not dead.isUnderLeaderControl()\n"
        "boat.returnToLeader()\nboat.freeGroup()\nboat.goOutGroup()\nboat.restoreFormation()\n"
        "for v in (boat, bare):\n"
        "    try:\n        v.setAlarmMessageTime(float('nan'))\n        refused = False\n"
        "    except ValueError:\n        refused = True\n"
        "    assert refused\n");
    EXPECT_EQ(AI(m_pBoat)->GetBattleBehavior(), 2);
    EXPECT_NE(AI(m_pDead)->GetBattleBehavior(), 2) << "the dead keep their settings";
}

TEST_F(NavalAIOrdersTest, MakeGroupLeadsTheLiveMembersAndReadsEveryItemFirst)
{
    // Of the four items just "other" joins: the dead vessel, the one outside the world and None
    // are passed over without an error. The status reads 2 for a leader, 1 for a member and 0
    // outside a group. The call returns the leader, so it can be chained.
    Run("assert boat.makeGroup([other, dead, loose, None]) is boat\n"
        "assert boat.getStatus() == 2 and other.getStatus() == 1 and dead.getStatus() == 0\n"
        "assert other.getLeader() is boat and other.isUnderLeaderControl()\n");
    CNavalObject* pOther = m_vessels[3];
    // The size shows that none of the skipped items left an entry behind in the leader's list.
    ASSERT_EQ(AI(m_pBoat)->GetChildren().size(), 1u);
    EXPECT_EQ(AI(m_pBoat)->GetChildren().front(), AI(pOther));
    // Dissolving the group resets the leader and its member, which gives the failing calls below a
    // clean state to compare with.
    Run("boat.freeGroup()\n"
        "assert boat.getStatus() == 0 and other.getStatus() == 0\n");
    // A bad item anywhere leaves the fleet as it was.
    for (const char* pszCall : {"boat.makeGroup([other, dead], [float3(0, 0, -50)])",
                                "boat.makeGroup([other, 5])", "boat.makeGroup([other], [float2(0, 1)])"}) {
        SCOPED_TRACE(pszCall);
        // The three calls fail through an offset list shorter than the member list, an item that
        // is no vessel, and an offset of the wrong vector type. In each, "other" comes first and
        // is valid, yet its status must still be 0, so no vessel is grouped before all items have
        // been read.
        Run(std::string("try:\n    ") + pszCall +
            "\n    raised = None\nexcept (IndexError, TypeError) as e:\n    raised = type(e)\n"
            "assert raised is not None\n"
            "assert boat.getStatus() == 0 and other.getStatus() == 0\n");
    }
    // The dead member leaves with its offset: the live one still joins.
    Run("assert boat.makeGroup([dead, other], [float3(90, 0, 90), float3(0, 5, -50)], 30.0) is boat\n"
        "assert boat.getStatus() == 2 and other.getLeader() is boat\n"
        "assert bare.makeGroup([other]) is bare and bare.getStatus() == 0\n");
}

TEST_F(NavalAIOrdersTest, GroupOrdersSkipTheDeadAndMoveEveryListedVessel)
{
    // The vessel on which a group order is called must itself be able to take it. Given through
    // the dead one, the order moves none of the listed vessels.
    Run("dead.groupMoveTo([boat, other], float2(500, 500))\n"
        "assert boat.getStatus() == 0\n");
    EXPECT_NE(AI(m_pBoat)->GetBehaviour(), NAI::BehaviorMoveToPoint);
    // The caller is in its own list and is moved like the rest, while None is skipped. No group is
    // needed for this order.
    Run("boat.groupMoveTo([boat, other, None], float2(500, 500))\n");
    EXPECT_EQ(AI(m_pBoat)->GetBehaviour(), NAI::BehaviorMoveToPoint);
    EXPECT_EQ(AI(m_vessels[3])->GetBehaviour(), NAI::BehaviorMoveToPoint);
    // The list given to groupAttack starts with a valid vessel and ends with a string. The
    // TypeError must come before any change, so the covering order given earlier is still in
    // force.
    Run("boat.makeGroup([other])\n"
        "boat.groupCover([other, None])\n"
        "assert boat.isCovering()\n"
        "try:\n    boat.groupAttack([other, 'x'])\n    raised = False\nexcept TypeError:\n    raised = True\n"
        "assert raised and boat.isCovering()\n");
}

TEST_F(NavalAIOrdersTest, CruiseControlDockingAndAvoidance)
{
    // The pointer is kept over the script calls below, so the checks on it show that the switch
    // works on the control already active.
    NAI::CNavalBaseControl* pControl = AI(m_pBoat)->GetActiveControl();
    ASSERT_NE(pControl, nullptr);
    // A vessel's AI starts with its cruise control on.
    Run("assert boat.isCruiseControlEnabled() and not bare.isCruiseControlEnabled()\n"
        "boat.disableCruiseControl()\nbare.disableCruiseControl()\n"
        "assert not boat.isCruiseControlEnabled()\n");
    EXPECT_FALSE(pControl->IsEnabled());
    // "bare" takes the enabling call without an exception but goes on answering False, because it
    // has no control to switch.
    Run("boat.enableCruiseControl()\nbare.enableCruiseControl()\n"
        "assert boat.isCruiseControlEnabled() and not bare.isCruiseControlEnabled()\n");
    EXPECT_TRUE(pControl->IsEnabled());

    // A negative limit is not taken as it stands: the control reports 100 afterwards, not -5.
    Run("boat.setAIMaxSpeed(-5.0)\n");
    EXPECT_FLOAT_EQ(AI(m_pBoat)->GetActiveControl()->GetMaximumSpeed(), 100.0f);
    // The distance is given for type 0 and read back for type 1, so 0 reaches more than its own
    // entry. The dead vessel's distance must stay different.
    Run("for v in (boat, dead):\n    v.setEnemyAvoidingDistance(250.0, 0)\n");
    EXPECT_FLOAT_EQ(AI(m_pBoat)->GetCommonControl()->GetEnemyAvoidDistance(1), 250.0f);
    EXPECT_NE(AI(m_pDead)->GetCommonControl()->GetEnemyAvoidDistance(1), 250.0f);

    CNavalObject* pOther = m_vessels[3];
    // The obstacle is excluded and restored by separate calls. It has to be back to normal here,
    // because docking below is expected to exclude it again.
    Run("boat.addMissionExcludedObstacle(other)\n");
    EXPECT_TRUE(AI(m_pBoat)->GetCommonControl()->IsExcludedObstacle(pOther));
    Run("boat.resetMissionExcludedObstacles()\n");
    EXPECT_FALSE(AI(m_pBoat)->GetCommonControl()->IsExcludedObstacle(pOther));

    // Without a distance the test allows none.
    for (const float fDistance : {0.0f, 1000.0f}) {
        // The expected value comes from the AI and not from a fixed answer, so the loop tests that
        // the script call passes the vessel and the distance on correctly.
        const bool bDocking = AI(m_pBoat)->IsDockingTo(pOther, fDistance);
        m_ns["expected"] = bDocking;
        Run(fDistance == 0.0f ? "assert boat.isDockingTo(other) == expected\n"
                              : "assert boat.isDockingTo(other, 1000.0) == expected\n");
    }
    // dockTo(None) after a valid docking is accepted and does not undo the exclusions checked
    // below. The dead and the AI-less vessel take the order without an exception.
    Run("assert not dead.isDockingTo(other, 1000.0) and not bare.isDockingTo(other, 1000.0)\n"
        "boat.dockTo(other)\ndead.dockTo(other)\nbare.dockTo(other)\nboat.dockTo(None)\n");
    // Docking takes the other vessel off the lists of obstacles and targets.
    EXPECT_TRUE(AI(m_pBoat)->GetCommonControl()->IsExcludedObstacle(pOther));
    EXPECT_TRUE(AI(m_pBoat)->IsExcludedTarget(pOther));
    EXPECT_FALSE(AI(m_pDead)->IsExcludedTarget(pOther));
}

TEST_F(NavalAIOrdersTest, WeaponsAndSensesAnswerNeutrallyWithoutAnAI)
{
    // The alarm is a state of the attack control. The dead vessel has such a control as well, so
    // its staying quiet comes from its being dead and not from a missing part.
    Run("boat.alarm()\ndead.alarm()\n");
    const NAI::CAttackControl* pAttack = AI(m_pBoat)->GetAttackControl();
    ASSERT_NE(pAttack, nullptr);
    EXPECT_TRUE(pAttack->IsAlarmed());
    EXPECT_FALSE(AI(m_pDead)->GetAttackControl()->IsAlarmed()) << "the dead sound no alarm";
    Run("boat.peace()\n");
    EXPECT_FALSE(pAttack->IsAlarmed());

    // Row 7 reaches every weapon; an object type only its own entry.
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    // Weapon data and the socket kind must both be in place before "armed" is created. The
    // fixture's other vessels were built earlier, without either, so a new vessel is needed for
    // the weapon checks.
    CNavalWeaponSocket::RegisterKind();
    // The order of the two factor calls matters: the first writes 0.5 for all weapons, and the
    // second then replaces the entry for type 3 with 0.25.
    Run("armed = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "_common.getRoot().attach(armed)\n"
        "armed.alarm()\n"
        "armed.setAIWeaponAccuracyFactor(7, 0.5)\narmed.setAIWeaponAccuracyFactorTargetType(7, 3, 0.25)\n");
    // The registration applies to vessels created later as well, so it is taken back as soon as
    // "armed" exists.
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    const NAI::CAttackControl* pArmed = AI(Made("armed"))->GetAttackControl();
    uint32_t nWeapons = 0;
    // Goes through the weapon rows from AttackLightGun to AttackBomb, both included, and reads the
    // factors from the weapons themselves.
    for (int32_t eRow = NAI::AttackLightGun; eRow <= NAI::AttackBomb; ++eRow)
        for (uint32_t i = 0; i < pArmed->GetWeaponCount(eRow); ++i) {
            const CWeaponObject* pWeapon = pArmed->GetWeaponState(eRow, i)->GetWeapon();
            ASSERT_NE(pWeapon, nullptr);
            ++nWeapons;
            // Entry 1 still has the general 0.5, which shows that the call for type 3 did not
            // spill over into other entries.
            EXPECT_FLOAT_EQ(pWeapon->GetAccuracyFactor(1), 0.5f);
            EXPECT_FLOAT_EQ(pWeapon->GetAccuracyFactor(3), 0.25f);
        }
    // Guards the loop above: with no weapons gathered it would check nothing and still pass.
    EXPECT_GT(nWeapons, 0u) << "the vessel's weapons were gathered";
    // The vessels without an AI, dead or outside the world get the same settings as the boat and
    // must not raise. The ammunition count for row 7 is compared with itself because just the call
    // has to work; its value is not fixed here.
    Run("assert boat.getWeaponAmmoCount(7) == boat.getWeaponAmmoCount(7)\n"
        "assert dead.getWeaponAmmoCount(5) == 0 and bare.getWeaponAmmoCount(5) == 0\n"
        "assert boat.isWeaponFiring(1) == 0 and bare.isWeaponFiring(1) == 0\n"
        "assert boat.getAIObjectCount() == 0 and bare.getAIObjectCount() == 0\n"
        "assert not boat.isObjectSeenInBinocular(other) and not bare.isObjectSeenInBinocular(other)\n"
        "assert boat.getLastDetectedObject() is None and bare.getLastRecognizedObject() is None\n"
        "assert boat.getLastDetectedObjectType() == 0 and boat.getEnemyAttacker() is None\n"
        "for v in (boat, dead, bare, loose):\n"
        "    v.finishLoading()\n"
        "    v.setTorpedoLookingParams(100.0, 900.0, 0.5, 0.25)\n"
        "    v.setDetectedObject(other)\n"
        "    v.setNavalSearchLightBehavior(2)\n"
        "    v.setSearchLightNeedDetectionTime(4.0)\n"
        "    v.setWeaponPrioritets(1, 3)\n"
        "    v.setLowAIAttackAgressionLevel(True)\n"
        "    v.addMissionExcludedTarget(other)\n"
        "    v.enableAttackSignal(True)\n"
        "    v.bomb(float2(0, 0), float2(100, 0))\n"
        "    v.playerAttack(other, 1)\n"
        "    v.setDebugInfo(3)\n    v.setDebugInfoF(2.5)\n");
    // The script passes a plain 2, and the AI must report it as this named behaviour.
    EXPECT_EQ(AI(m_pBoat)->GetSearchlightBehavior(), NAI::SearchLightStandart);
    // The same vessel was excluded as a target and reported as detected. The two are kept apart,
    // so both must hold at once.
    EXPECT_TRUE(AI(m_pBoat)->IsExcludedTarget(m_vessels[3]));
    EXPECT_TRUE(AI(m_pBoat)->GetTargetFilter()->IsInVisibilityIncludes(m_vessels[3]));
    // The second, third and fourth arguments of setTorpedoLookingParams land in entries 1, 5 and 7
    // of the array for type 24. The numbers all differ, so a swap would be noticed.
    const auto torpedo = AI(m_pBoat)->GetTargetFilter()->GetLookingParams(24);
    EXPECT_FLOAT_EQ(torpedo[1], 900.0f);
    EXPECT_FLOAT_EQ(torpedo[5], 0.5f);
    EXPECT_FLOAT_EQ(torpedo[7], 0.25f);
    // bomb sets this behaviour, and the later playerAttack and debug calls in the same script must
    // leave it in force.
    EXPECT_EQ(AI(m_pBoat)->GetBehaviour(), NAI::BehaviorDepthChargeRun);
    EXPECT_NE(AI(m_pDead)->GetBehaviour(), NAI::BehaviorDepthChargeRun);
    // Lifts the exclusion made by the script above, so the vessel can be a target again.
    Run("boat.resetMissionExcludedTargets()\n");
    EXPECT_FALSE(AI(m_pBoat)->IsExcludedTarget(m_vessels[3]));
}
