// The rock's shore base in a sea scene: two enemy boats come at it and its
// gun is ordered onto the nearer within one choice of targets.
#include "../naval/SeaSceneFixture.h"

#include "ai/CAttackControl.h"
#include "ambient/CBase.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponObject.h"

#include <filesystem>

namespace {

class BaseSeaTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        os::Random::Seed(5);
        CWeaponObject::RegisterCarrierKinds();
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* pszFolder : {"WEAPONS", "ENVIRONMENTS/ISLANDS/Rock"}) {
            std::filesystem::create_directories((m_data.GameData() / pszFolder).parent_path());
            std::filesystem::copy(built / pszFolder, m_data.GameData() / pszFolder,
                                  std::filesystem::copy_options::recursive);
        }
    }
    CNavalObject* Boat(const float3& vcAt)
    {
        // Heading for the base at the origin, at full speed.
        CNavalObject* pBoat = Spawn("Elco", vcAt, std::atan2(-vcAt.x, -vcAt.z));
        pBoat->SetRelation(RELATION_ENEMY);
        pBoat->SetSpeedOrder(CNavalObject::FullForward);
        return pBoat;
    }
};

TEST_F(BaseSeaTest, TheGunIsOrderedOntoTheNearerOfTwoApproachingBoats)
{
    auto* pBase = Load<CBase>("ENVIRONMENTS/ISLANDS/Rock/base.xml");
    m_pRoot->AttachChild(pBase);
    pBase->FixCentreFromLocators();
    ASSERT_EQ(pBase->GetWeaponCount(), 1u) << "the deck gun stands in its pit";
    CNavalObject* pFar = Boat({600.0f, 0.0f, 1400.0f});
    CNavalObject* pNear = Boat({-300.0f, 0.0f, 700.0f});
    Frames(FramesFor(3.0f) + 1);
    // A fixed centre moves to the settled mean of the weapons: the one gun.
    EXPECT_TRUE(pBase->AreWeaponsSettled());
    EXPECT_LT(Length(pBase->GetPosition() - pBase->GetWeapon(0)->GetPosition()), 0.01f);
    EXPECT_EQ(pBase->GetBaseRadius(), 0.0f);
    const auto& orders = pBase->GetOrders();
    ASSERT_FALSE(orders.empty()) << "a choice of targets within 3 s";
    EXPECT_EQ(orders[0].pTarget, pNear);
    EXPECT_EQ(orders[0].nMode, 1);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1].pTarget, pFar);
    const NAI::CAttackControl& control = *pBase->GetAttackControl();
    EXPECT_EQ(control.GetBattleBehavior(), NAI::CAttackControl::BehaviorAttack);
    ASSERT_FALSE(control.GetBattleParams().targets.empty());
    EXPECT_EQ(control.GetBattleParams().targets[0].Get(), pNear);
}

} // namespace
