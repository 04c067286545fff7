// The naval AI's orders as scripts give them through "NavalObject": each
// order reaches the AI of a live vessel and nothing at all of a dead one or
// one without an AI; the overloads, the route and the speed share.
#include "../naval/NavalFixture.h"

#include "ai/CNavalAI.h"
#include "ai/NavalAITypes.h"
#include "script/NavalAIOrders.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CAmmoTypeManager.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class NavalAIOrdersTest : public navaltest::NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        scripttest::StartPython();
        m_pFolder = std::make_unique<scripttest::ScopedProgramFolder>(m_data.GameData().parent_path().string() + "/");
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _interactive, _naval\n"
            "from _common import float2, float3\n"
            "from _interactive import RelationType\n"
            "bare = _naval.create('elco\\\\def.xml', RelationType.Friend)\n");
        NavalServices::Register(&m_services);
        Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "other = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "dead = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "loose = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
            "for v in (boat, other, dead):\n"
            "    _common.getRoot().attach(v)\n"
            "boat.setPosition(float3(0, 0, 0))\n"
            "other.setPosition(float3(200, 0, 0))\n");
        m_pBoat = Made("boat");
        m_pBare = Made("bare");
        m_pDead = Made("dead");
        Made("other");
        Made("loose");
        m_pDead->SetDead(true);
    }
    void TearDown() override
    {
        m_ns.attr("clear")();
        for (CNavalObject* p : m_vessels)
            p->Release();
        m_pFolder.reset();
        CAmmoTypeManager::Unload();
        NavalFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    CNavalObject* Made(const char* pszName)
    {
        CNavalObject* p = bp::extract<CNavalObject*>(m_ns[pszName]);
        m_vessels.push_back(p);
        return p;
    }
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
    CNavalObject* pLoose = m_vessels.back();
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
        Run("boat.stay()\n");
        const int32_t eDeadBefore = AI(m_pDead)->GetBehaviour();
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
    EXPECT_EQ(AI(pLoose)->GetBehaviour(), NAI::BehaviorStay);
    EXPECT_EQ(AI(pLoose)->GetWayPointsCount(), 1u);
}

TEST_F(NavalAIOrdersTest, WaypointsKeepTheirSpeedAndOrder)
{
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
    EXPECT_FLOAT_EQ(route[0].m_fSpeed, 100.0f);
    EXPECT_FLOAT_EQ(route[1].m_fSpeed, 7.5f);
    for (const NAI::WayPoint& point : route) {
        EXPECT_FALSE(point.m_bZigZag || point.m_bHide || point.m_bSmoking || point.m_bDepthBomb || point.m_bTorpeding);
        EXPECT_TRUE(point.m_bLightGunAttacking && point.m_bHeavyGunAttacking);
    }
    EXPECT_TRUE(AI(m_pDead)->GetRoute().empty());
    Run("boat.enableWaypointMovement(True)\n"
        "assert boat.waypointMovementEnabled()\n"
        "boat.enableWaypointMovement(False)\n"
        "assert boat.isWaiting()\n"
        "boat.moveForward()\n"
        "boat.enableWaypointMovement(False)\n"
        "assert not boat.isWaiting(), 'only a vessel on its route stops'\n"
        "boat.clearWaypoints()\n"
        "assert boat.getWaypointsCount() == 0\n");
    for (const char* pszCall : {"boat.pushWaypoint(float2(float('nan'), 0))", "boat.pushWaypointSp(float2(1, 1), float('inf'))"}) {
        SCOPED_TRACE(pszCall);
        Run(std::string("try:\n    ") + pszCall + "\n    refused = False\nexcept ValueError:\n    refused = True\n"
                                                  "assert refused\n");
    }
    EXPECT_TRUE(AI(m_pBoat)->GetRoute().empty());
}

TEST_F(NavalAIOrdersTest, SpeedShareOfTheTopSpeed)
{
    const struct {
        float fSpeed;
        float fMax;
        float fShare;
    } cases[] = {
        {5.0f, 10.0f, 0.5f}, {20.0f, 10.0f, 1.0f}, {-5.0f, 10.0f, -0.5f}, {3.0f, 0.0f, 0.0f}, {3.0f, 0.0005f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(NavalAISpeedFraction(c.fSpeed, c.fMax), c.fShare) << c.fSpeed << " of " << c.fMax;
    Run("boat.setAISpeed(boat.getMaxPhysicalSpeed() * 3)\n");
    EXPECT_FLOAT_EQ(m_pBoat->GetRequestedSpeed(), 1.0f);
    EXPECT_EQ(AI(m_pBoat)->GetBehaviour(), NAI::BehaviorControlLocked);
    Run("bare.setAISpeed(bare.getMaxPhysicalSpeed() / 2)\n");
    EXPECT_FLOAT_EQ(m_pBare->GetRequestedSpeed(), 0.5f);
}

TEST_F(NavalAIOrdersTest, SettingsAndGroupQueries)
{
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
