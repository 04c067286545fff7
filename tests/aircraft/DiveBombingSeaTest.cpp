// The shipped dive bomber ordered at the shipped transport over the sea
// scene: it pursues, loops over the ship, lets both bombs go once as the
// nose passes the vertical, the bombs strike the transport, and with none
// left it climbs out, patrols and says its bombing is done.
#include "AttackSeaFixture.h"

#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "weapons/CAirBomb.h"
#include "world/ObjectPtr.h"

#include <algorithm>
#include <cmath>

namespace airtest {
namespace {

using DiveBombingSeaTest = AttackSeaFixture;
using AirplaneAI::SJunkersBombing;

// Flies the whole attack in real frames, each stage waiting in a loop that ends at its event or
// after a time limit. The stages depend on each other: the release is caught on its own frame,
// then the bombs are watched falling, striking and hurting the ship, and last the aircraft is
// followed until it patrols.
TEST_F(DiveBombingSeaTest, TheDiveBomberReleasesOncePastTheVerticalAndItsBombsStrikeTheTransport)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f}, 1.5707964f);
    CAirPlane* pPlane = Shipped("Ju-87D");
    ASSERT_TRUE(pPlane->IsDiveBomber());
    CAirplaneAI* pAI = pPlane->GetAI();
    ASSERT_NE(pAI, nullptr);
    const float h = pPlane->GetManual()->m_fCruiseHeight;
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, h, -1500.0f});
    pPlane->SetFlightTransform(mx);
    pAI->Flight().SetSpeed(pPlane->GetManual()->m_fSpeed);
    m_pRoot->AttachChild(pPlane);
    Frames(2);
    int nDone = 0;
    pPlane->signalBombingCompleted.connect([&nDone] { ++nDone; });
    // Used to ask whether the ship still exists; the raw pointer may only be used while this gives
    // one back.
    ObjectPtr transportKept(pTransport);
    const float3 vcShip = pTransport->GetPosition();
    int nExplosions = 0;
    float fNearest = 1e9f;
    // The slot holds references to locals of this test; the fixture disconnects it in its
    // teardown.
    ExplosionSignal().connect([&](const ExplosionEvent& e) {
        ++nExplosions;
        const float3 s = vcShip;
        // Distance in plan only, so the height of the burst does not matter. The start value of
        // 1e9 fails the check below unless something explodes.
        fNearest = std::min(fNearest, std::hypot(e.vcPosition.x - s.x, e.vcPosition.z - s.z));
    });
    const float fHealth = pTransport->GetHP();

    pPlane->BombAttack(pTransport);
    auto* pDive = dynamic_cast<SJunkersBombing*>(pAI->FindManeuver(AirplaneAI::SManeuver::JUNKERS_BOMBING));
    ASSERT_NE(pDive, nullptr);
    ASSERT_EQ(pAI->GetStacked(0), pDive) << "a dive bomber's bombing order dives";

    // Every release while it loops: once, past the vertical.
    int nReleases = 0;
    bool bPastVertical = false;
    bool bHadBomb = false;
    // Ends on the frame the bombs go, so the nose is read below as it stood at the release and not
    // after more of the loop.
    for (int i = 0; i < FramesFor(120.0f) && !pDive->m_bBombsDropped; ++i)
        Frames(1);
    ASSERT_EQ(pDive->m_bBombsDropped, 1) << "the bombs went";
    const SFlightController& flight = pAI->Flight();
    // The sign tells the side of the vertical: 80 degrees from the loop's reference gives a
    // positive product, 100 degrees a negative one.
    bPastVertical = Dot(flight.m_vcLoopRef, flight.m_vcForward) < 0.0f;
    EXPECT_TRUE(pPlane->GetMainPart()->GetDiveSiren().IsPlaying()) << "it wails in the dive";
    for (int i = 0; i < FramesFor(3.0f); ++i) {
        Frames(1);
        const bool bBomb = FindInRoot<CAirBomb>() != nullptr;
        // Must come before the line that latches bHadBomb: the count rises on the first frame with
        // a bomb in the scene, and two bombs let go together add one.
        nReleases += bBomb && !bHadBomb;
        bHadBomb = bHadBomb || bBomb;
    }
    EXPECT_TRUE(bPastVertical);
    EXPECT_EQ(nReleases, 1);
    for (CAirWeaponSocket* pSocket : Sockets(*pPlane))
        EXPECT_EQ(pSocket->GetWeapon()->GetAmmoCount(), 0) << "both racks let go together";

    for (int i = 0; i < FramesFor(20.0f) && nExplosions == 0; ++i)
        Frames(1);
    ASSERT_GE(nExplosions, 1) << "the bombs went off";
    EXPECT_LT(fNearest, 40.0f) << "at the transport";
    // Hit, the transport loses hit points or takes water, or breaks up.
    float fLowest = fHealth;
    float fFlood = 0.0f;
    // The ship is checked before each reading because it may break up and vanish meanwhile; the
    // worst values seen are kept, as flooding or health may change again later.
    for (int i = 0; i < FramesFor(5.0f) && transportKept.Get(); ++i) {
        fLowest = std::min(fLowest, pTransport->GetHP());
        fFlood = std::max(fFlood, pTransport->GetTargetFloodMass());
        Frames(1);
    }
    // A ship that is gone counts as hurt, so there is nothing more to check.
    if (transportKept.Get())
        EXPECT_TRUE(fLowest < fHealth || fFlood > 0.0f) << "the transport is hurt";

    for (int i = 0; i < FramesFor(90.0f) && nDone == 0; ++i)
        Frames(1);
    EXPECT_EQ(nDone, 1) << "no bomb left: the bombing is done";
    ASSERT_GT(pAI->GetStackSize(), 0u);
    EXPECT_EQ(pAI->GetStacked(0)->m_nId, AirplaneAI::SManeuver::PATROL);
}

TEST_F(DiveBombingSeaTest, TheSirenFallsSilentFiveMetresUpOrLower)
{
    CAirPlane* pPlane = Shipped("Ju-87D");
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pPlane);
    C3DSound& siren = pPlane->GetMainPart()->GetDiveSiren();
    // Without a name no siren was loaded, and its silence at the end would prove nothing.
    ASSERT_FALSE(siren.GetName().IsEmpty());
    EXPECT_EQ(siren.GetParent(), pPlane->GetMainPart());
    siren.Play(false);
    Frames(1);
    // At 300 m a frame leaves the siren on, so the silence after the move to 4 m is due to the
    // height and not to the passing frame.
    EXPECT_TRUE(siren.IsPlaying());
    mx.SetTranslation({0.0f, 4.0f, 0.0f});
    pPlane->SetFlightTransform(mx);
    Frames(1);
    EXPECT_FALSE(siren.IsPlaying());
}

} // namespace
} // namespace airtest
