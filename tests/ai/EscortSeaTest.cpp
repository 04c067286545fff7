// Shipped vessels at sea escorting one another: three boats defending the
// transport share its circle by their instance order, and a boat of a group
// whose own attack is gone takes up its leader's cover.
#include "../naval/SeaSceneFixture.h"

#include "ai/CNavalAI.h"
#include "naval/NavalServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class EscortSeaTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        NavalServices::Register(&m_services);
    }
    void TearDown() override
    {
        SeaSceneFixture::TearDown();
        NavalServices::Register(nullptr);
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }

    RealAIServices m_services;
};

TEST_F(EscortSeaTest, ThreeDefendersShareTheCircleByInstanceOrder)
{
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    std::vector<CNavalObject*> boats;
    for (float x : {-600.0f, 0.0f, 600.0f})
        boats.push_back(Spawn("Elco", {x, 0.0f, -900.0f}));
    Frames(2);
    // The orders come in another order than the boats were made.
    for (int i : {2, 0, 1})
        AIOf(boats[i]).Defend(pTransport);
    const float Rc = pTransport->GetBoundingRadius() + 800.0f;
    const float3 T = pTransport->GetPosition();
    std::vector<float> before;
    for (size_t i = 0; i < boats.size(); ++i) {
        NAI::CNavalAI& ai = AIOf(boats[i]);
        ASSERT_EQ(ai.GetDefendedTarget(), pTransport);
        ai.UpdateDefend(0.3f);
        const float fDegrees = ai.GetBehaviorParams().m_fPhase * 180.0f / 3.14159265f;
        EXPECT_NEAR(fDegrees, 120.0f * static_cast<float>(i), 0.01f) << "boat " << i;
        const float2 offset = ai.GetBehaviorParams().m_vPosition;
        EXPECT_NEAR(std::hypot(offset.x, offset.y), Rc, 0.01f) << "boat " << i;
        const float2 target = ai.GetTargetPos();
        EXPECT_NEAR(target.x, T.x + offset.x, 0.5f) << "boat " << i;
        EXPECT_NEAR(target.y, T.z + offset.y, 0.5f) << "boat " << i;
        const float3 P = boats[i]->GetPosition();
        before.push_back(std::hypot(target.x - P.x, target.y - P.z));
    }
    // Under way they make for their stations.
    Frames(FramesFor(20.0f));
    for (size_t i = 0; i < boats.size(); ++i) {
        NAI::CNavalAI& ai = AIOf(boats[i]);
        const float2 target = ai.GetTargetPos();
        const float3 P = boats[i]->GetPosition();
        EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorDefend) << "boat " << i;
        EXPECT_LT(std::hypot(target.x - P.x, target.y - P.z), before[i] - 100.0f) << "boat " << i;
    }
}

TEST_F(EscortSeaTest, AChildWhoseTargetIsGoneTakesUpItsLeadersCoverOrAttack)
{
    CNavalObject* pLead = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pWing = Spawn("Elco", {80.0f, 0.0f, -60.0f});
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 900.0f});
    CNavalObject* pEnemy = Spawn("Elco", {900.0f, 0.0f, 900.0f});
    pEnemy->SetRelation(RELATION_ENEMY);
    Frames(2);
    ASSERT_EQ(NAI::CNavalAI::MakeGroupWithFormation({pLead, pWing}, nullptr, 1), pLead);
    NAI::CNavalAI& lead = AIOf(pLead);
    NAI::CNavalAI& wing = AIOf(pWing);
    ASSERT_EQ(wing.GetStatus(), NAI::StatusChild);
    // A covering leader: the child covers the same ship.
    lead.Cover(pTransport);
    ASSERT_EQ(lead.GetBehaviour(), NAI::BehaviorCover);
    EXPECT_TRUE(wing.ContinueGroupOrder());
    EXPECT_EQ(wing.GetBehaviour(), NAI::BehaviorCover);
    EXPECT_EQ(wing.GetCoveredObject(), pTransport);
    // A leader with a target in its table: the child attacks that target.
    lead.SetBehavior(NAI::BehaviorStay);
    ASSERT_TRUE(lead.AddAttackedEnemy(lead.GetBehaviorParams(), pEnemy, NAI::AttackNone, true));
    ASSERT_EQ(wing.GetStatus(), NAI::StatusChild);
    EXPECT_TRUE(wing.ContinueGroupOrder());
    EXPECT_EQ(wing.GetBehaviour(), NAI::BehaviorGroupAttack);
    EXPECT_EQ(wing.GetTopAttackedObject(), pEnemy);
    // The player's own ships take up nothing.
    pWing->SetPlayerControllable(true);
    EXPECT_FALSE(wing.ContinueGroupOrder());
}

} // namespace
