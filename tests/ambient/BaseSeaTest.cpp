// The rock's shore base in a sea scene: two enemy boats come at it and its
// gun is ordered onto the nearer within one choice of targets; a boat in
// reach draws its fire, the barrel laid down onto the sea below the pit.
#include "../naval/SeaSceneFixture.h"

#include "ai/CAttackControl.h"
#include "ambient/CBase.h"
#include "environment/CIslandObject.h"
#include "platform/os/Random.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CRocket.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CTurettObject.h"

#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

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
        for (const char* pszFolder : {"WEAPONS", "ENVIRONMENTS/ISLANDS/Rock", "ENVIRONMENTS/ISLANDS/RockBase.xml"}) {
            std::filesystem::create_directories((m_data.GameData() / pszFolder).parent_path());
            std::filesystem::copy(built / pszFolder, m_data.GameData() / pszFolder,
                                  std::filesystem::copy_options::recursive);
        }
        // The ammunition types hold meshes of the scene: each test reads its own.
        CAmmoTypeManager::Unload();
    }
    void TearDown() override
    {
        CAmmoTypeManager::Unload();
        SeaSceneFixture::TearDown();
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
    // A fixed centre moves to the settled mean of the weapons: the one gun,
    // measured before a target turns it (its pivot swings with the mount).
    constexpr int kSettleFrames = 5;
    Frames(kSettleFrames);
    EXPECT_TRUE(pBase->AreWeaponsSettled());
    EXPECT_LT(Length(pBase->GetPosition() - pBase->GetWeapon(0)->GetPosition()), 0.01f);
    EXPECT_EQ(pBase->GetBaseRadius(), 0.0f);
    CNavalObject* pFar = Boat({600.0f, 0.0f, 1400.0f});
    CNavalObject* pNear = Boat({-300.0f, 0.0f, 700.0f});
    Frames(FramesFor(3.0f) + 1 - kSettleFrames);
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

TEST_F(BaseSeaTest, AHostileBoatInReachDrawsShellsFromTheGun)
{
    // The rock's battery faces torpedo boats: its gun must be one that is
    // allowed to fire at them, and fire it does once a boat comes in reach.
    auto* pBase = Load<CBase>("ENVIRONMENTS/ISLANDS/Rock/base.xml");
    m_pRoot->AttachChild(pBase);
    pBase->FixCentreFromLocators();
    ASSERT_EQ(pBase->GetWeaponCount(), 1u);
    auto* pGun = dynamic_cast<CWeaponObject*>(pBase->GetWeapon(0));
    ASSERT_NE(pGun, nullptr);
    EXPECT_FALSE(pGun->isHeavyGun()) << "heavy guns hold their fire at torpedo boats";
    const CWeaponBarrel* pBarrel = pGun->GetDevice(0) ? pGun->GetDevice(0)->GetBarrel(0) : nullptr;
    ASSERT_NE(pBarrel, nullptr);
    // At each shot: the turret's pitch and the elevation its muzzle points
    // at (degrees).
    struct Lay {
        float fPitch;
        float fMuzzle;
    };
    std::vector<Lay> lays;
    constexpr float kDegrees = 57.29578f;
    pGun->signalRanging.connect([&] {
        const float3 vcMuzzle = pBarrel->GetMuzzleMatrix().Row(2);
        lays.push_back({pGun->GetTurret()->GetPitch(), std::asin(vcMuzzle.y / Length(vcMuzzle)) * kDegrees});
    });
    const int32_t nAmmoBefore = pBase->GetTotalAmmoCount() + pGun->GetAmmoCount();
    Boat({0.0f, 0.0f, 1200.0f});
    Frames(FramesFor(15.0f));
    ASSERT_FALSE(lays.empty()) << "a shell left the gun within 15 s";
    EXPECT_LT(pBase->GetTotalAmmoCount() + pGun->GetAmmoCount(), nAmmoBefore) << "the shells came off its stock";
    for (const Lay& lay : lays) {
        // The pit stands high over the sea: the barrel is laid down onto the
        // boat, and the mesh shows the pitch the turret took.
        EXPECT_LT(lay.fPitch, 0.0f);
        EXPECT_NEAR(lay.fMuzzle, lay.fPitch, 0.5f);
    }
}

TEST_F(BaseSeaTest, ANeutralBaseHoldsItsFire)
{
    auto* pBase = Load<CBase>("ENVIRONMENTS/ISLANDS/Rock/base.xml");
    m_pRoot->AttachChild(pBase);
    pBase->FixCentreFromLocators();
    pBase->SetRelation(RELATION_NEUTRAL);
    ASSERT_EQ(pBase->GetWeaponCount(), 1u);
    int nShots = 0;
    static_cast<CWeaponObject*>(pBase->GetWeapon(0))->signalRanging.connect([&nShots] { ++nShots; });
    Boat({0.0f, 0.0f, 1200.0f});
    Frames(FramesFor(15.0f));
    EXPECT_EQ(nShots, 0);
    EXPECT_TRUE(pBase->GetOrders().empty());
}

TEST_F(BaseSeaTest, AMovedOrTurnedIslandCarriesItsBase)
{
    CBase::RegisterKind();
    struct Unregister {
        ~Unregister() { CIslandObject::BaseItems().Unregister(CBase::kClassName); }
    } unregister;
    struct Case {
        float3 vcPosition;
        float3 vcDirection;
    };
    for (const Case& c : {Case{{800.0f, 0.0f, -300.0f}, {0.0f, 0.0f, 1.0f}},
                          Case{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                          Case{{-450.0f, 0.0f, 1200.0f}, {-0.6f, 0.0f, -0.8f}}}) {
        auto* pIsland = Load<CIslandObject>("ENVIRONMENTS/ISLANDS/RockBase.xml");
        m_pRoot->AttachChild(pIsland);
        auto* pBase = dynamic_cast<CBase*>(pIsland->GetBase());
        ASSERT_NE(pBase, nullptr) << "the island file names a shore base";
        ASSERT_EQ(pBase->GetWeaponCount(), 1u);
        Frames(5);
        ASSERT_TRUE(pBase->AreWeaponsSettled());
        const float3 vcBefore = pBase->GetPosition();
        // As a mission script places its island after loading it.
        pIsland->SetPosition(c.vcPosition);
        pIsland->SetDirection(c.vcDirection);
        Frames(2);
        const float3 vcGun = pBase->GetWeapon(0)->GetPosition();
        EXPECT_LT(Length(pBase->GetPosition() - vcGun), 0.01f) << "the centre stays on the gun";
        if (c.vcDirection == float3{0.0f, 0.0f, 1.0f}) {
            EXPECT_LT(Length(pBase->GetPosition() - (vcBefore + c.vcPosition)), 0.01f);
        }
        EXPECT_LT(Length(float2{pBase->GetPosition().x - c.vcPosition.x, pBase->GetPosition().z - c.vcPosition.z}),
                  pIsland->GetBoundingRadius())
            << "the base stands on its island";
        pIsland->Release();
    }
}

// The physics step runs on a worker, as the multicore scheduler runs it: a
// rocket that strikes the rock's base there is taken by the base only in its
// update on the main thread.
using BaseSeaThreadTest = BaseSeaTest;

TEST_F(BaseSeaThreadTest, ARocketStrikingTheBaseOnAWorkerStepHurtsItOnTheMainThread)
{
    CBase::RegisterKind();
    struct Unregister {
        ~Unregister() { CIslandObject::BaseItems().Unregister(CBase::kClassName); }
    } unregister;
    auto* pIsland = Load<CIslandObject>("ENVIRONMENTS/ISLANDS/RockBase.xml");
    m_pRoot->AttachChild(pIsland);
    auto* pBase = dynamic_cast<CBase*>(pIsland->GetBase());
    ASSERT_NE(pBase, nullptr);
    FramesOnWorker(5);
    const std::thread::id main = std::this_thread::get_id();
    int nHeard = 0;
    int nElsewhere = 0;
    pBase->signalReceiveDamage.connect([&](int) {
        ++nHeard;
        nElsewhere += std::this_thread::get_id() != main ? 1 : 0;
    });
    // Straight down onto the gun's pit from forty metres.
    const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Kate_Rocket");
    const float3 vcAim = pBase->GetWeapon(0)->GetPosition();
    new CRocket(float3{0.0f, -250.0f, 0.0f}, ammo, vcAim + float3{0.0f, 40.0f, 0.0f}, float3{0.0f, -1.0f, 0.0f},
                0.0f, CAmmoTypeManager::AMMO_PARAMS());
    for (int i = 0; i < FramesFor(1.0f) && nHeard == 0; ++i)
        FramesOnWorker(1);
    EXPECT_GT(nHeard, 0) << "the rocket reached the base";
    EXPECT_EQ(nElsewhere, 0) << "and hurt it on the main thread only";
    pIsland->Release();
}

} // namespace
