// The torpedo road saved mid-run: the boat's torpedo is away, the damaged
// transport sails its route under its AI. The saved game is loaded into the
// two vessels built again from their descriptions, as a mission load builds
// them, and holds what the first two had: hit points, flooding, the
// ammunition left, the launcher's heat and the AI's route and target.
#include "../weapons/TorpedoSeaFixture.h"

#include "ai/CNavalAI.h"
#include "config/IEnvironment.h"
#include "core/ObjectIdCounter.h"
#include "core/Saveable.h"
#include "core/State.h"
#include "edax/WorldState.h"
#include "naval/NavalServices.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/ObjectPtr.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RoadAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class SaveRoadTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        UseSeaFloor();
        NavalServices::Register(&m_services);
    }
    void TearDown() override
    {
        NavalServices::Register(nullptr);
        ProjectileLaunchers::Set(nullptr);
        TorpedoSeaFixture::TearDown();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }
    static CWeaponObject* Launcher(CNavalObject* pBoat)
    {
        auto* pSocket =
            dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0));
        return pSocket ? pSocket->GetWeapon() : nullptr;
    }
    // The two vessels of the road, built from their descriptions in one
    // order with the same serials and ids, as a mission builds them.
    void Build(CNavalObject*& pBoat, CNavalObject*& pTransport)
    {
        SaveLoadSystem::ResetSaveSerial();
        ObjectIdCounter::Restart(kFirstRoadId);
        pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
        pTransport = Spawn("Transport", float3{0.0f, 0.0f, 400.0f}, 1.5707964f);
    }

    static constexpr uint32_t kFirstRoadId = 500000;
    RoadAIServices m_services;
    WeaponProjectileLaunchers m_launchers;
};

TEST_F(SaveRoadTest, AGameSavedWithTheTorpedoAwayLoadsIntoTheVesselsBuiltAgain)
{
    CNavalObject* pBoat = nullptr;
    CNavalObject* pTransport = nullptr;
    Build(pBoat, pTransport);
    Frames(FramesFor(1.0f));
    NAI::CNavalAI& transportAI = AIOf(pTransport);
    transportAI.SetBehavior(NAI::BehaviorStay);
    for (const float2 p : {float2{1500.0f, 400.0f}, float2{3000.0f, 900.0f}})
        ASSERT_TRUE(transportAI.PushWaypoint(p.x, p.y));
    transportAI.SetBehavior(NAI::BehaviorWaypoints);
    pTransport->TakeDamage(0.3f * pTransport->GetInitialHP(), pTransport->GetPosition());
    Frames(FramesFor(11.0f));
    CWeaponObject* pLauncher = Launcher(pBoat);
    ASSERT_NE(pLauncher, nullptr);
    pLauncher->MakeShot(-1);
    Frames(FramesFor(3.0f));
    pLauncher->SetHeat(0.45f);
    // A script left one torpedo in the magazine.
    pLauncher->SetAmmoCount(1);
    transportAI.SetParamTarget(1, pBoat);

    // The saved game at 15 s.
    ASSERT_FALSE(pTransport->IsDead()) << "the torpedo is still running";
    const float fHP = pTransport->GetHP();
    const float fMassOffset = pTransport->GetMassOffset();
    const uint32_t dwTorpedoes = pBoat->GetAmmoCount("Elco_Torpedo");
    const std::vector<NAI::WayPoint> route = transportAI.GetRoute();
    EXPECT_LT(fHP, pTransport->GetInitialHP());
    EXPECT_GT(fMassOffset, 0.0f) << "the transport floods";
    EXPECT_EQ(dwTorpedoes, 1u);
    ASSERT_FALSE(route.empty());
    const uint32_t dwBoatId = GetWorldObjectId(pBoat);
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    {
        SaveLoadSystem::WorldState world;
        world.mSaveNavals = {pBoat, pTransport};
        world.mSaveMissionName = "torpedo road";
        ASSERT_TRUE(world.TransferState(&saved));
    }
    StringA sBoatKey;
    ASSERT_TRUE(pBoat->GetSaveKey(sBoatKey));
    ASSERT_NE(saved.GetChild(sBoatKey), nullptr) << "the vessels are found under their own keys";

    // The mission is left, torpedo and all, and built again.
    WorldObjectRegistry::ObjectArray torpedoes;
    CollectObjectsOfType(WorldTypeIds::kTorpedo, torpedoes, 16);
    EXPECT_EQ(torpedoes.size(), 1u) << "the torpedo is away";
    for (CAbstractInteractiveObject* pTorpedo : torpedoes)
        pTorpedo->Release();
    pBoat->Release();
    pTransport->Release();
    Build(pBoat, pTransport);
    ObjectPtr boat(pBoat);
    ObjectPtr transport(pTransport);
    ASSERT_EQ(GetWorldObjectId(pBoat), dwBoatId);
    saved.SetDirection(SaveLoadSystem::State::Load);
    SaveLoadSystem::WorldState world;
    world.mSaveNavals = {pBoat, pTransport};
    ASSERT_TRUE(world.TransferState(&saved));
    ASSERT_EQ(world.mSaveNavals.size(), 2u) << "both vessels found their states";
    EXPECT_EQ(std::string(world.mSaveMissionName.c_str()), "torpedo road");
    for (CNavalObject* pVessel : {pBoat, pTransport})
        EXPECT_TRUE(pVessel->ResolveAfterLoad());

    EXPECT_FLOAT_EQ(pTransport->GetHP(), fHP);
    EXPECT_FLOAT_EQ(pTransport->GetMassOffset(), fMassOffset);
    EXPECT_EQ(pBoat->GetAmmoCount("Elco_Torpedo"), dwTorpedoes);
    ASSERT_NE(Launcher(pBoat), nullptr);
    EXPECT_FLOAT_EQ(Launcher(pBoat)->GetHeat(), 0.45f);
    NAI::CNavalAI& restoredAI = AIOf(pTransport);
    EXPECT_EQ(restoredAI.GetBehaviour(), NAI::BehaviorWaypoints);
    ASSERT_EQ(restoredAI.GetRoute().size(), route.size());
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_EQ(restoredAI.GetRoute()[i].m_vPosition.x, route[i].m_vPosition.x) << i;
        EXPECT_EQ(restoredAI.GetRoute()[i].m_vPosition.y, route[i].m_vPosition.y) << i;
    }
    EXPECT_EQ(restoredAI.GetBehaviorParams().m_pSecondaryTarget.Get(), pBoat) << "the id named the boat built again";

    // The loaded mission runs on.
    Frames(FramesFor(1.0f));
    EXPECT_NE(boat.Get(), nullptr);
    EXPECT_NE(transport.Get(), nullptr);
}

} // namespace
