// A cabin's helm team read from the cabin's description: its helmsmen carry
// out the throttle and wheel the cabin hands them and pose their bodies by
// those values; a blast never throws a helmsman off.
#include "TeamFixture.h"

#include "crew/CCabinTeam.h"
#include "crew/CCabiner.h"
#include "crew/HUMAN_HIT.h"

#include "naval/NavalServices.h"
#include "scene/CSceneObject.h"
#include "world/ItemFactoryTable.h"

#include <memory>
#include <string>

namespace {

using crewtest::TeamFixture;

class HelmTeamTest : public TeamFixture<CCabinTeam> {
protected:
    static std::string Helmsman(const std::string& sFields)
    {
        return "<team_slot><clsid>cabiner</clsid>" + sFields + "</team_slot>";
    }
    CHumanObject& Man() { return VisibleMan("helmsman"); }
};

TEST_F(HelmTeamTest, TheCabinTeamTakesOnlyHelmsmenAndTheirDefaultPoses)
{
    // An element of another kind ends the list where it stands.
    CCabinTeam& team = Team("<priority val=\"3\"/><name>bridge</name>" + Helmsman("<name>Helm</name>") +
                            Helmsman("<trottle_ani>lever</trottle_ani>") +
                            "<team_slot><clsid>mashine_gunner</clsid><name>Gun1</name></team_slot>"
                            "<team_slot><clsid>team_slot</clsid></team_slot>");
    ASSERT_EQ(team.GetSlotCount(), 2u);
    EXPECT_EQ(team.AsCabinTeam(), &team);
    EXPECT_EQ(team.AsMachineGunTeam(), nullptr);
    EXPECT_STREQ(team.GetTeamName().c_str(), "bridge");
    EXPECT_FLOAT_EQ(team.GetPriority(), 3.0f);
    EXPECT_EQ(team.GetTeamSlot(2), nullptr);
    const CCabiner& helm = *team.GetCabiner(0);
    EXPECT_STREQ(helm.GetThrottleAnim().c_str(), "Helm_Trottle");
    EXPECT_STREQ(helm.GetRuleAnim().c_str(), "Helm_Turn");
    EXPECT_EQ(helm.GetIndexInTeam(), 0u);
    // Without a name nothing is made up; a name given stays.
    const CCabiner& plain = *team.GetCabiner(1);
    EXPECT_STREQ(plain.GetThrottleAnim().c_str(), "lever");
    EXPECT_STREQ(plain.GetRuleAnim().c_str(), "");
    EXPECT_EQ(plain.GetIndexInTeam(), 1u);
    EXPECT_EQ(plain.GetTeam(), &team);

    // The cabins' factory makes the team for the cabin that asks.
    CCabinTeam::RegisterKind();
    EdaxStruct cabin;
    std::unique_ptr<EdaxStruct> pMade(NavalCabinItems().Create(CCabinTeam::kTeamKind, cabin));
    NavalCabinItems().Unregister(CCabinTeam::kTeamKind);
    auto* pCabinTeam = dynamic_cast<CCabinTeam*>(pMade.get());
    ASSERT_NE(pCabinTeam, nullptr);
    EXPECT_EQ(pCabinTeam->GetCabin(), &cabin);
}

TEST_F(HelmTeamTest, AChangeWaitsForAHelmsmanAtHisPostAndLastsOneFrame)
{
    CCabinTeam& team = Team(Helmsman("<name>Helm</name>"));
    CCabiner& helm = *team.GetCabiner(0);
    EXPECT_TRUE(team.AreThrottleSlotsReady());
    EXPECT_TRUE(team.AreRuleSlotsReady());

    // Nobody at the wheel: the throttle change holds the engines.
    team.SetThrottle(0.5f);
    EXPECT_TRUE(helm.NeedsToThrottle());
    EXPECT_FALSE(helm.NeedsToRule());
    EXPECT_FALSE(team.AreThrottleSlotsReady());
    EXPECT_TRUE(team.AreRuleSlotsReady());
    // The same value again is no change.
    team.SetRule(0.0f);
    EXPECT_FALSE(helm.NeedsToRule());

    CHumanObject& man = Man();
    man.AssignToStation(&helm);
    EXPECT_TRUE(team.AreThrottleSlotsReady());
    team.SetRule(0.75f);
    EXPECT_TRUE(helm.NeedsToRule());
    helm.Update();
    EXPECT_FALSE(helm.NeedsToThrottle());
    EXPECT_FALSE(helm.NeedsToRule());
    EXPECT_FLOAT_EQ(helm.GetThrottle(), 0.5f);
    EXPECT_FLOAT_EQ(helm.GetRule(), 0.75f);

    // The player looks from the cabin: the helmsman is not drawn.
    team.SetFirstPersonValue(-1.0f);
    EXPECT_EQ(man.GetMeshLod(), -1);
    team.SetFirstPersonValue(1.0f);
    EXPECT_EQ(man.GetMeshLod(), 1);
}

TEST_F(HelmTeamTest, TheHelmsmansBodyShowsTheWheelAndNoBlastThrowsHimOff)
{
    CCabinTeam& team = Team(Helmsman("<name>Helm</name><rule_ani>walk</rule_ani>"));
    CCabiner& helm = *team.GetCabiner(0);
    CHumanObject& man = Man();
    man.AssignToStation(&helm);
    CHumanMesh& body = *man.GetMainMesh();
    EXPECT_EQ(helm.GetRuleIndex().In(body), body.GetMesh()->FindAnimation("walk"));
    // The body has no "Helm_Trottle": that pose is left alone.
    EXPECT_EQ(helm.GetThrottleIndex().In(body), -1);

    team.SetRule(0.25f);
    helm.Update();
    EXPECT_EQ(NodeOf(body, "LeftUpLeg"), PoseOf(body, "walk", 0.25f, "LeftUpLeg"));
    EXPECT_NE(NodeOf(body, "LeftUpLeg"), PoseOf(body, "walk", 0.5f, "LeftUpLeg"));

    // While a script plays him, the wheel does not pose him.
    helm.PlayScript("wave", 0);
    team.SetRule(0.5f);
    helm.Update();
    EXPECT_EQ(NodeOf(body, "LeftUpLeg"), PoseOf(body, "walk", 0.25f, "LeftUpLeg"));
    EXPECT_FALSE(helm.NeedsToRule());

    HUMAN_HIT blast;
    blast.type = CTeamSlot::kBlastHit;
    EXPECT_EQ(helm.OnHit(&blast), 0);
    EXPECT_EQ(helm.GetState(), CTeamSlot::TS_SCRIPT);
    const struct {
        int32_t nState;
        int32_t nKind;
        bool bBusy;
    } cases[] = {
        {CTeamSlot::TS_READY, 0, false},   {CTeamSlot::TS_VACANT, 0, true},   {CTeamSlot::TS_READY, 1, true},
        {CTeamSlot::TS_VACANT, 1, true},   {CTeamSlot::TS_READY, 2, false},   {CTeamSlot::TS_EXITING, 5, false},
        {CTeamSlot::TS_EXITING, 6, true},  {CTeamSlot::TS_READY, 6, false},   {CTeamSlot::TS_DYING, 7, false},
    };
    for (const auto& c : cases) {
        helm.SetState(c.nState);
        EXPECT_EQ(helm.IsBusy(c.nKind) != 0, c.bBusy) << c.nState << " kind " << c.nKind;
    }
}

} // namespace
