// The shipped seaplane ordered at the shipped transport over the sea scene:
// it flies the quick torpedo pattern, drops its one real torpedo inside the
// fire radius, the torpedo strikes and floods the transport, and the
// seaplane, with no torpedo left, patrols and says its attack is done.
#include "AttackSeaFixture.h"

#include "aircraft/AirplaneAITorpedo.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "weapons/CExplosion.h"
#include "weapons/CTorpedo.h"
#include "world/ObjectPtr.h"

#include <algorithm>
#include <cmath>

namespace airtest {
namespace {

using TorpedoAttackSeaTest = AttackSeaFixture;

TEST_F(TorpedoAttackSeaTest, TheSeaplaneDropsOneTorpedoInsideTheFireRadiusThatFloodsTheTransportThenPatrols)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f}, 1.5707964f);
    CAirPlane* pPlane = Shipped("Seaplane");
    CAirplaneAI* pAI = pPlane->GetAI();
    ASSERT_NE(pAI, nullptr);
    // 2200 m short of the transport at cruise height, heading for it:
    // between the pattern's radii, so it goes down at once.
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 150.0f, -2200.0f});
    pPlane->SetFlightTransform(mx);
    pAI->Flight().SetSpeed(pPlane->GetManual()->m_fSpeed);
    m_pRoot->AttachChild(pPlane);
    Frames(2);
    int nDone = 0;
    pPlane->m_signalTorpedoCompleted.connect([&nDone] { ++nDone; });
    int nExplosions = 0;
    float3 vcStrike;
    ExplosionSignal().connect([&](const ExplosionEvent& e) {
        if (nExplosions++ == 0)
            vcStrike = e.vcPosition;
    });

    pPlane->FastTorpedoAttack(pTransport);
    auto* pAttack = dynamic_cast<AirplaneAI::SFastTorpeding*>(pAI->GetCurrentManeuver());
    ASSERT_NE(pAttack, nullptr);
    EXPECT_EQ(pAttack->m_nPhase, AirplaneAI::SFastTorpeding::kDescend);
    const float fFireRadius = pAttack->m_fFireRadius;

    CTorpedo* pTorpedo = nullptr;
    float fDropDistance = 0.0f;
    float fDropHeight = 0.0f;
    for (int i = 0; i < FramesFor(60.0f) && !pTorpedo; ++i) {
        Frames(1);
        if ((pTorpedo = FindInRoot<CTorpedo>()) != nullptr) {
            const float3 d = pTransport->GetPosition() - pAI->Flight().m_vcPosition;
            fDropDistance = std::sqrt(d.x * d.x + d.z * d.z);
            fDropHeight = pAI->Flight().m_vcPosition.y;
        }
    }
    ASSERT_NE(pTorpedo, nullptr) << "the torpedo was dropped";
    EXPECT_EQ(pTorpedo->GetLauncher(), pPlane) << "its hit is the seaplane's";
    EXPECT_LT(fDropDistance, fFireRadius + 50.0f) << "inside the fire radius";
    EXPECT_LT(fDropHeight, 60.0f) << "low, at torpedo height";
    auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pPlane->GetMainPart()->FindComponent(StringA("torpedo")));
    ASSERT_NE(pSocket, nullptr);
    EXPECT_EQ(pSocket->GetWeapon()->GetAmmoCount(), 0) << "it came from the seaplane's torpedo socket";

    const float3 vcShip = pTransport->GetPosition();
    for (int i = 0; i < FramesFor(90.0f) && nExplosions == 0; ++i)
        Frames(1);
    ASSERT_GE(nExplosions, 1) << "the torpedo struck";
    EXPECT_LT(std::hypot(vcStrike.x - vcShip.x, vcStrike.z - vcShip.z), 30.0f) << "against the transport";
    CExplosion* pBlast = FindInRoot<CExplosion>();
    ASSERT_NE(pBlast, nullptr);
    EXPECT_EQ(pBlast->GetAttacker(), pPlane) << "the blast is credited to the seaplane";
    // Struck amidships the transport takes water, or breaks in two and its
    // halves go down.
    ObjectPtr transportKept(pTransport);
    float fFlood = 0.0f;
    for (int i = 0; i < FramesFor(5.0f) && transportKept.Get(); ++i) {
        fFlood = std::max(fFlood, pTransport->GetTargetFloodMass());
        Frames(1);
    }
    if (transportKept.Get()) {
        EXPECT_GT(fFlood, 0.0f) << "the transport takes water";
    } else {
        int nHulls = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            nHulls += dynamic_cast<CNavalObject*>(m_pRoot->GetChild(i)) != nullptr;
        EXPECT_GE(nHulls, 2) << "the transport broke in two";
    }

    for (int i = 0; i < FramesFor(60.0f) && nDone == 0; ++i)
        Frames(1);
    EXPECT_EQ(nDone, 1) << "with no torpedo left the attack is done";
    ASSERT_GT(pAI->GetStackSize(), 0u);
    EXPECT_EQ(pAI->GetStacked(0)->m_nId, AirplaneAI::SManeuver::PATROL) << "it patrols (climbing back first)";
    int nTorpedoes = 0;
    for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
        nTorpedoes += dynamic_cast<CTorpedo*>(m_pRoot->GetChild(i)) != nullptr;
    EXPECT_EQ(nTorpedoes, 0) << "one torpedo only, and it is gone";
}

} // namespace
} // namespace airtest
