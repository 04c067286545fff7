// A weapon's gun team read from the weapon's description: the devices and
// clips wait for the gunners who serve them, and the gunners take their
// animation names from their post.
#include "HumanCrewFixture.h"

#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"
#include "crew/HUMAN_HIT.h"

#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CRootObject.h"

#include <string>
#include <vector>

namespace {

using crewtest::HumanCrewFixture;

// A crew that takes the teams its weapons register.
class GunCrew : public CAbstract3DObject, public ITeamCrew {
public:
    // Teams still on the list are told that their crew is gone, so that a team deleted later does
    // not call RemoveTeam on a destroyed crew. Teams that are not gun teams are passed over.
    ~GunCrew() override
    {
        for (CTeam* pTeam : teams)
            if (CMachineGunTeam* pGuns = pTeam->AsMachineGunTeam())
                pGuns->ForgetCrew();
    }
    // Only the address is kept; the list does not own the teams, so each must be taken off before
    // it is deleted.
    void AddTeam(CTeam& team) override { teams.push_back(&team); }
    void RemoveTeam(CTeam& team) override { std::erase(teams, &team); }
    void ScheduleOrder(CTeamSlot&, const StringA&, float) override {}
    std::vector<CTeam*> teams;
};

// Builds guns from a description text under one root, next to a crew that records their teams. The
// root holds the crew and the carriers of all guns, so the pointers kept here are for access only
// and must not be used after TearDown has released it.
class GunTeamTest : public HumanCrewFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function. The wrapper makes this
        // one stop as well instead of going on with a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(HumanCrewFixture::SetUp());
        // The team kind must be known before a description with a machinegun_team is loaded. The
        // registry outlives the test, so TearDown takes the kind out again.
        CMachineGunTeam::RegisterKind();
        m_pRoot = new CRootObject();
        m_pCrew3d = new GunCrew();
        m_pRoot->AttachChild(m_pCrew3d);
    }
    void TearDown() override
    {
        // The tree goes first, while the team kind and the base fixture that the guns and men rely
        // on are still in place.
        m_pRoot->Release();
        CWeaponObject::TeamKinds().Unregister(CMachineGunTeam::kTeamKind);
        HumanCrewFixture::TearDown();
    }
    // A flak gun with two devices and one clip and the posts given.
    CWeaponObject* Gun(const std::string& sSlots, bool bCrew = true)
    {
        auto* pCarrier = new CAbstract3DObject();
        m_pRoot->AttachChild(pCarrier);
        auto* pWeapon = new CWeaponObject(CWeaponObject::TYPEID_FLAK_GUN);
        pCarrier->AttachChild(pWeapon);
        XmlDocument doc;
        // Indices follow the order in this text: device 0 is left, device 1 is right and the drum
        // is clip 0. The masks in the tests count on that order.
        const std::string sText = "<root><name>flak</name>"
                                  "<ammo_clip><clsid>ammo_clip</clsid><name>drum</name></ammo_clip>"
                                  "<device><clsid>device</clsid><name>left</name></device>"
                                  "<device><clsid>device</clsid><name>right</name></device>"
                                  "<team><clsid>machinegun_team</clsid>" +
                                  sSlots + "</team></root>";
        doc.ParseText(sText.c_str());
        pWeapon->LoadXml(doc);
        if (bCrew)
            pWeapon->SetCrew(m_pCrew3d);
        // Comes after SetCrew because registering decides whether the team stays: a gun that has
        // no crew by now loses it.
        pWeapon->RegisterTeam();
        return pWeapon;
    }
    static std::string Gunner(const std::string& sFields)
    {
        // The class id must keep this spelling, as it is the key that yields a gunner.
        return "<team_slot><clsid>mashine_gunner</clsid>" + sFields + "</team_slot>";
    }
    // Only for a gun that still has its team; without one the cast gives null and must not be
    // dereferenced.
    CMachineGunTeam& TeamOf(CWeaponObject& gun) { return *dynamic_cast<CMachineGunTeam*>(gun.GetTeam()); }
    CHumanObject& Man() { return Build(WriteType("gunner", "<parts>HumanParts</parts>")); }

    CRootObject* m_pRoot = nullptr;
    GunCrew* m_pCrew3d = nullptr;
};

TEST_F(GunTeamTest, ADeviceFiresOnlyOnceEveryGunnerServingItIsReady)
{
    // The fire and reload values are bit masks. The loader's 1 is device 0 alone; the aimer's 3 is
    // binary 11, devices 0 and 1. So left needs both men and right only the aimer. Both serve clip
    // 0, and the aimer alone is needed to turn the gun.
    CWeaponObject* pGun = Gun(Gunner("<name>Loader</name><need_to_fire val=\"1\"/><need_to_reload val=\"1\"/>"
                                     "<priority val=\"4\"/><priority val=\"6\"/>") +
                              Gunner("<name>Aimer</name><need_to_fire val=\"3\"/><need_to_reload val=\"1\"/>"
                                     "<need_to_rotate val=\"1\"/>"));
    ASSERT_NE(pGun->GetTeam(), nullptr);
    CMachineGunTeam& team = TeamOf(*pGun);
    ASSERT_EQ(team.GetSlotCount(), 2u);
    EXPECT_EQ(m_pCrew3d->teams, (std::vector<CTeam*>{&team}));
    EXPECT_STREQ(team.GetTeamName().c_str(), "flak");
    EXPECT_EQ(team.GetWeapon(), pGun);
    EXPECT_EQ(pGun->GetTurret()->GetTeam(), &team);
    CWeaponDevice& left = *pGun->GetDevice(0);
    CWeaponDevice& right = *pGun->GetDevice(1);

    EXPECT_FALSE(left.IsManned());
    EXPECT_FALSE(right.IsManned());
    EXPECT_FALSE(team.IsTurnReady(0));
    // No post is needed for raising, so an empty team does not hold it back.
    EXPECT_TRUE(team.IsRaiseReady(0));
    // Both men gone and both serving the clip: nobody refills it.
    EXPECT_FALSE(team.CanRefillClip(0));
    // Clip 1 is in nobody's mask, so there is no one to wait for.
    EXPECT_TRUE(team.CanRefillClip(1));

    CHumanObject& loader = Man();
    CHumanObject& aimer = Man();
    loader.AssignToStation(team.GetTeamSlot(0));
    EXPECT_FALSE(left.IsManned());
    // One man serving the clip is enough to refill it, but the clip's posts count as ready only
    // when both are filled.
    EXPECT_TRUE(team.CanRefillClip(0));
    EXPECT_FALSE(team.AreClipSlotsReady(0));
    // Reloading picks the second priority, firing the first.
    EXPECT_FLOAT_EQ(team.GetTeamSlot(0)->GetMemberPriority(), 6.0f);
    aimer.AssignToStation(team.GetTeamSlot(1));
    EXPECT_TRUE(left.IsManned());
    EXPECT_TRUE(right.IsManned());
    // Nothing changed at the loader's own post; the aimer's arrival alone moves him from 6 to 4.
    EXPECT_FLOAT_EQ(team.GetTeamSlot(0)->GetMemberPriority(), 4.0f);
    EXPECT_TRUE(team.AreClipSlotsReady(0));
    EXPECT_TRUE(team.IsTurnReady(0));
    // Device bits wrap at 32; a device nobody serves is never held back.
    EXPECT_TRUE(team.AreDeviceSlotsReady(0, 33));
    // Bit 5 is in neither 1 nor 3. Number 33 above wraps to bit 1, the right device, which the
    // aimer serves.
    EXPECT_TRUE(team.AreDeviceSlotsReady(0, 5));
    EXPECT_TRUE(pGun->CanGrabFocus());

    // The aimer leaves: the right device waits for him, the left too.
    team.GetTeamSlot(1)->ReleaseSlot();
    EXPECT_FALSE(left.IsManned());
    EXPECT_FALSE(right.IsManned());
    // 33 is the right device again and its only gunner is gone. Device 2 is in no mask, so it
    // stays ready with the aimer's post empty.
    EXPECT_FALSE(team.AreDeviceSlotsReady(0, 33));
    EXPECT_TRUE(team.AreDeviceSlotsReady(0, 2));
}

TEST_F(GunTeamTest, AReloadingGunnerHoldsHisDevicesUntilTheReloadEnds)
{
    CWeaponObject* pGun = Gun(Gunner("<name>Gun1</name><need_to_fire val=\"1\"/><need_to_reload val=\"1\"/>"));
    CMachineGunTeam& team = TeamOf(*pGun);
    CHumanObject& man = Man();
    man.AssignToStation(team.GetTeamSlot(0));
    CMachineGunner& gunner = *team.GetGunner(0);
    ASSERT_TRUE(gunner.IsReady());
    team.OnClipReload(0, CurrentFrame().fGameTime, 2.0f);
    EXPECT_EQ(gunner.GetState(), CMachineGunner::MG_RELOAD);
    EXPECT_FALSE(pGun->GetDevice(0)->IsManned());
    // A second reload does not queue a second step.
    gunner.Reload(0, CurrentFrame().fGameTime, 2.0f);
    // One action means that the repeated call left the running reload alone and did not lengthen
    // the gunner's work.
    EXPECT_EQ(gunner.GetActions().GetSize(), 1u);
    // A reloading man ignores hits.
    HUMAN_HIT shot;
    shot.type = 2;
    EXPECT_EQ(gunner.OnHit(&shot), 0);
    EXPECT_EQ(gunner.GetState(), CMachineGunner::MG_RELOAD);

    // 2.1 seconds is just past the reload of 2. Moving the clock does not end the step by itself;
    // the update that follows does.
    CurrentFrame().fGameTime += 2.1f;
    gunner.Update();
    EXPECT_TRUE(gunner.IsReady());
    EXPECT_TRUE(pGun->GetDevice(0)->IsManned());
}

TEST_F(GunTeamTest, TeamsWithoutGunnersOrWithoutACrew)
{
    CWeaponObject* pBare = Gun("");
    CMachineGunTeam& empty = TeamOf(*pBare);
    EXPECT_EQ(empty.GetSlotCount(), 0u);
    // Asking whether all posts are ready is true when there are none, while IsClipServed asks for
    // at least one gunner and so answers false.
    EXPECT_TRUE(empty.AreDeviceSlotsReady(0, 0));
    EXPECT_TRUE(empty.AreClipSlotsReady(0));
    EXPECT_TRUE(empty.IsTurnReady(0));
    EXPECT_TRUE(empty.IsRaiseReady(0));
    EXPECT_FALSE(empty.IsClipServed(0));
    EXPECT_TRUE(pBare->GetDevice(0)->IsManned());

    // A gun without a crew drops its team and fires at once.
    CWeaponObject* pLonely = Gun(Gunner("<need_to_fire val=\"1\"/>"), false);
    EXPECT_EQ(pLonely->GetTeam(), nullptr);
    EXPECT_TRUE(pLonely->GetDevice(0)->IsManned());
    // Deleting a team takes it off its crew's list.
    const size_t nTeams = m_pCrew3d->teams.size();
    // The gun takes its team with it, and the team signs off from the crew through RemoveTeam.
    pBare->Release();
    EXPECT_EQ(m_pCrew3d->teams.size(), nTeams - 1);
}

TEST_F(GunTeamTest, GunnersTakeTheirAnimationNamesFromTheirPost)
{
    // Four posts: one with a name, one without, one with its own reload animation, and a cabiner,
    // which this team does not accept.
    CWeaponObject* pGun = Gun(Gunner("<name>Gun1</name>") + Gunner("") +
                              Gunner("<name>Gun2</name><reload_anim>Own_Reload</reload_anim>") +
                              "<team_slot><clsid>cabiner</clsid><name>Helm</name></team_slot>");
    CMachineGunTeam& team = TeamOf(*pGun);
    const CMachineGunner& named = *team.GetGunner(0);
    using Names = std::vector<std::string>;
    // Copies the list into a standard vector, which compares by content and order and is printed
    // readably when a check fails.
    auto names = [](const LIST<StringA>& list) {
        Names out;
        for (const StringA& s : list)
            out.push_back(s.c_str());
        return out;
    };
    EXPECT_STREQ(named.GetRaiseAnim().c_str(), "Gun1_Raise");
    EXPECT_STREQ(named.GetRotateAnim().c_str(), "Gun1_Rotate");
    EXPECT_EQ(names(named.GetReloadAnims()), (Names{"Gun1_Reload"}));
    EXPECT_EQ(names(named.GetBoltAnims()), (Names{"Gun1_Bolt"}));
    // Trigger and fire animations get two default names, the plain one and one with a 1 at the
    // end, whereas reload and bolt get one each.
    EXPECT_EQ(names(named.GetPullTriggerAnims()), (Names{"Gun1_Pulltrigger", "Gun1_Pulltrigger1"}));
    EXPECT_EQ(names(named.GetRestTriggerAnims()), (Names{"Gun1_Resttrigger", "Gun1_Resttrigger1"}));
    EXPECT_EQ(names(named.GetFireAnims()), (Names{"Gun1_Fire", "Gun1_Fire1"}));
    const CMachineGunner& unnamed = *team.GetGunner(1);
    // Without a post name no default is formed at all, so the result is empty and not a bare
    // "_Raise".
    EXPECT_TRUE(unnamed.GetRaiseAnim().IsEmpty());
    EXPECT_TRUE(unnamed.GetReloadAnims().IsEmpty());
    EXPECT_TRUE(unnamed.GetPullTriggerAnims().IsEmpty());
    // What the description names replaces the default.
    EXPECT_EQ(names(team.GetGunner(2)->GetReloadAnims()), (Names{"Own_Reload"}));
    // A gun team makes gunners only.
    EXPECT_EQ(team.GetSlotCount(), 3u);
    EXPECT_EQ(team.GetGunner(2)->GetIndexInTeam(), 2u);
}

} // namespace
