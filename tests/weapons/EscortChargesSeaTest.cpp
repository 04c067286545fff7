// The shipped escort's depth charges at sea, with real bodies and water: four
// charge orders throw a charge from each thrower out abeam and roll one from
// each stern rail into the wake; and a charge going off under a vessel
// of the other side costs her hit points, whatever her size.
#include "TorpedoSeaFixture.h"

#include "weapons/CDepthCharge.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/ObjectPtr.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class EscortChargesSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        UseSeaFloor();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
    }

    static std::vector<CDepthCharge*> Charges()
    {
        WorldObjectRegistry::ObjectArray found;
        CollectObjectsOfType(CDepthCharge::TYPEID, found, 16);
        std::vector<CDepthCharge*> charges;
        for (CAbstractInteractiveObject* p : found)
            charges.push_back(static_cast<CDepthCharge*>(p));
        return charges;
    }

    WeaponProjectileLaunchers m_launchers;
};

TEST_F(EscortChargesSeaTest, FourChargeOrdersThrowOneOutOnEachBeamAndRollOneFromEachRailAstern)
{
    CNavalObject* pEscort = Spawn("Escort", float3{0.0f, 0.0f, 0.0f});
    pEscort->SetRelation(RELATION_ENEMY);
    Frames(FramesFor(1.0f));
    ASSERT_EQ(pEscort->CountComponents(CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER), 4u);
    // Each order lets go the loaded launcher nearest amidships: the
    // throwers first, then the rails.
    for (int i = 0; i < 4; ++i) {
        pEscort->dropCharge();
        Frames(2);
    }
    // Where each charge is once it has left the deck and struck the water.
    std::vector<float3> splashed;
    for (int i = 0; i < FramesFor(6.0f) && splashed.size() < 4; ++i) {
        Frames(1);
        splashed.clear();
        for (CDepthCharge* pCharge : Charges())
            if (pCharge->GetDepth() > 1.0f)
                splashed.push_back(pEscort->PointToLocal(pCharge->GetPosition()));
    }
    ASSERT_EQ(splashed.size(), 4u) << "every launcher let one go";
    int nPort = 0, nStarboard = 0, nAstern = 0;
    for (const float3& p : splashed) {
        // Thrown clear of the side, by the after deck.
        nPort += p.x < -6.0f && p.z > -32.0f && p.z < -18.0f;
        nStarboard += p.x > 6.0f && p.z > -32.0f && p.z < -18.0f;
        // Rolled off the stern into the wake.
        nAstern += std::fabs(p.x) < 4.0f && p.z < -34.0f;
    }
    EXPECT_EQ(nPort, 1);
    EXPECT_EQ(nStarboard, 1);
    EXPECT_EQ(nAstern, 2);
}

TEST_F(EscortChargesSeaTest, AChargeGoingOffUnderAVesselOfTheOtherSideCostsHerHitPoints)
{
    const char* const vessels[] = {"Transport", "SBoat", "Escort", "Elco"};
    const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Elco_DepthCharge");
    float fZ = 0.0f;
    for (const char* pszVessel : vessels) {
        SCOPED_TRACE(pszVessel);
        // Each case well clear of the last one's water.
        fZ += 400.0f;
        CNavalObject* pVessel = Spawn(pszVessel, float3{0.0f, 0.0f, fZ});
        pVessel->SetRelation(RELATION_FRIEND);
        Frames(FramesFor(2.0f));
        const float fStartHP = pVessel->GetHP();
        ASSERT_GT(fStartHP, 0.0f);
        // A vessel the charge sinks leaves the scene: her hit points are
        // followed as they change.
        const ObjectPtr vessel(pVessel);
        float fLowest = fStartHP;
        pVessel->signalReceiveDamage.connect([&fLowest, pVessel](int) { fLowest = std::min(fLowest, pVessel->GetHP()); });
        int nExplosions = 0;
        sigc::connection counted = ExplosionSignal().connect([&](const ExplosionEvent&) { ++nExplosions; });
        // Just under the keel amidships: it sinks to its depth and goes off.
        auto* pCharge = new CDepthCharge(ammo, float3{0.0f, -8.0f, fZ}, float3{0.0f, 0.0f, 1.0f}, float3{}, float3{},
                                         -1.0f, CurrentFrame().fGameTime, CAmmoTypeManager::AMMO_PARAMS());
        pCharge->SetRelation(RELATION_ENEMY);
        for (int i = 0; i < FramesFor(20.0f) && nExplosions == 0; ++i)
            Frames(1);
        ASSERT_EQ(nExplosions, 2) << "the underwater and the surface explosion";
        Frames(FramesFor(1.5f));
        counted.disconnect();
        EXPECT_LT(fLowest, 0.98f * fStartHP);
        if (vessel)
            pVessel->Release();
        Frames(2);
    }
}

} // namespace
