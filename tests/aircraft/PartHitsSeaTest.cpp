// What strikes an aircraft's parts over the sea, with real bodies: a rocket
// that strikes a wing hurts that wing alone, unless it is the aircraft's own
// or the aircraft cannot be hurt; a falling aircraft that strikes a vessel
// is destroyed and the vessel pays for the blow.
#include "AirWeaponFixture.h"

#include "aircraft/CAirplaneAI.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "weapons/CExplosion.h"
#include "weapons/CRocket.h"
#include "world/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace airtest {
namespace {

class PartHitsSeaTest : public AirWeaponFixture {
protected:
    static CAirPlane::CPart* PartNamed(CAirPlane& airPlane, const char* pszName)
    {
        ARRAY<CAirPlane::CPart*> parts;
        airPlane.GetMainPart()->CollectParts(parts);
        for (CAirPlane::CPart* p : parts)
            if (p->GetName() == StringA(pszName))
                return p;
        return nullptr;
    }
};

TEST_F(PartHitsSeaTest, ARocketStrikingAWingHurtsThatWingAloneUnlessItMayNot)
{
    const CAmmoTypeManager::AMMO_TTX& ammo = CAmmoTypeManager::GetInstance()->GetAmmoType("Kate_Rocket");
    const struct {
        const char* pszName;
        bool bOwnRocket;
        bool bGod;
        bool bHurt;
    } cases[] = {
        {"an enemy's rocket", false, false, true},
        {"its own rocket", true, false, false},
        {"an aircraft that cannot be hurt", false, true, false},
    };
    float fX = 0.0f;
    for (const auto& c : cases) {
        CAirPlane* pPlane = Shipped("Seaplane");
        pPlane->SetFlightTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {fX, 300.0f, 0.0f}));
        fX += 200.0f;
        m_pRoot->AttachChild(pPlane);
        // Hanging still for the few frames the rocket needs.
        pPlane->GetAI()->Flight().StartFreeFlight();
        pPlane->GetAI()->Flight().SetSpeed(0.0f);
        pPlane->SetHitMode(c.bGod ? 1 : 0);
        Frames(1);
        CAirPlane::CPart* pWing = PartNamed(*pPlane, "wing");
        CAirPlane::CPart* pTail = PartNamed(*pPlane, "tail");
        ASSERT_NE(pWing, nullptr);
        ASSERT_NE(pTail, nullptr);
        const float fMainHP = pPlane->GetMainPart()->GetHP();
        const float fTailHP = pTail->GetHP();
        const float fWingHP = pWing->GetHP();
        // Straight down onto the wing, five metres out from the fuselage.
        const float4x3 mxWing = pWing->GetActor()->GetGlobalPose();
        const float3 vcAim = mxWing.Translation() + mxWing.Row(0) * 5.0f;
        auto* pRocket = new CRocket(float3{0.0f, -250.0f, 0.0f}, ammo, vcAim + float3{0.0f, 20.0f, 0.0f},
                                    float3{0.0f, -1.0f, 0.0f}, 0.0f, CAmmoTypeManager::AMMO_PARAMS());
        if (c.bOwnRocket)
            pRocket->SetLauncher(pPlane);
        const ObjectPtr rocket(pRocket);
        for (int i = 0; i < FramesFor(0.5f) && pWing->GetHP() == fWingHP; ++i)
            Frames(1);
        if (c.bHurt)
            EXPECT_LT(pWing->GetHP(), fWingHP) << c.pszName;
        else
            EXPECT_EQ(pWing->GetHP(), fWingHP) << c.pszName;
        EXPECT_EQ(pTail->GetHP(), fTailHP) << c.pszName << ": the tail was not struck";
        EXPECT_EQ(pPlane->GetMainPart()->GetHP(), fMainHP) << c.pszName << ": nor the fuselage";
        if (rocket)
            rocket->Release();
    }
}

TEST_F(PartHitsSeaTest, AFallingAircraftThatStrikesAVesselIsDestroyedAndTheVesselIsHurt)
{
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    Frames(2);
    const float fHP = pTransport->GetHP();
    CAirPlane* pPlane = ShippedInScene("Seaplane", 45.0f);
    const ObjectPtr plane(pPlane);
    pPlane->SetFlightStateFalling();
    Frames(1);
    ASSERT_FALSE(pPlane->GetMainPart()->IsKinematic()) << "it falls on its own bodies";
    pPlane->GetMainPart()->SetTreeLinearVelocity({0.0f, -50.0f, 0.0f});
    for (int i = 0; i < FramesFor(5.0f) && plane; ++i)
        Frames(1);
    EXPECT_FALSE(plane) << "the aircraft is gone";
    EXPECT_LT(pTransport->GetHP(), fHP) << "the transport paid for the blow";
    EXPECT_GT(pTransport->GetHP(), 0.0f) << "one seaplane does not sink a transport";
}

// The physics step runs on a worker, as the multicore scheduler runs it: an
// explosion found there hurts the seaplane's parts only in the scene update
// on the main thread, where the damage and all it sets off may run.
using PartHitsThreadTest = PartHitsSeaTest;

TEST_F(PartHitsThreadTest, AnExplosionBesideASeaplaneHurtsItOnTheMainThread)
{
    // Falling on its own bodies, which an explosion's sphere touches.
    CAirPlane* pPlane = ShippedInScene("Seaplane", 300.0f);
    pPlane->SetFlightStateFalling();
    FramesOnWorker(1);
    ASSERT_FALSE(pPlane->GetMainPart()->IsKinematic());
    const std::thread::id main = std::this_thread::get_id();
    int nHeard = 0;
    int nElsewhere = 0;
    ARRAY<CAirPlane::CPart*> parts;
    pPlane->GetMainPart()->CollectParts(parts);
    parts.Add(pPlane->GetMainPart());
    for (CAirPlane::CPart* pPart : parts)
        pPart->signalReceiveDamage.connect([&](int) {
            ++nHeard;
            nElsewhere += std::this_thread::get_id() != main ? 1 : 0;
        });
    new CExplosion(pPlane->GetMainPart()->GetActor()->GetGlobalPose().Translation() + float3{0.0f, 0.0f, 7.0f},
                   50.0f, CExplosion::kGeneric);
    for (int i = 0; i < FramesFor(1.0f) && nHeard == 0; ++i)
        FramesOnWorker(1);
    EXPECT_GT(nHeard, 0) << "the explosion reached the seaplane";
    EXPECT_EQ(nElsewhere, 0) << "and hurt it on the main thread only";
}

} // namespace
} // namespace airtest
