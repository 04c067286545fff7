// The torpedo road's end: the boat's tube fires at the transport lying
// broadside ahead; the torpedo runs, strikes and explodes at the hull; the
// transport dies, breaks at its weld and both halves sink to the sea floor,
// each under its foam spot, and leave the scene.
#include "../weapons/TorpedoSeaFixture.h"

#include "config/IEnvironment.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "naval/NavalServices.h"
#include "water/WaterEffect.h"
#include "world/CGameObject.h"
#include "world/CStubObject.h"
#include "world/DecalSet.h"
#include "world/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The floor lies flat at height -60, and it is what the two halves sink to at the end of the test.
struct SeaFloor : IEnvironment {
    float GetBottomLevel() const override { return -60.0f; }
};

// Hull marks cut into the struck part's decal set, as the program's services
// do; the vessel a mark first went on and what its set then held.
struct HullMarks : INavalServices {
    bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial, const float3& vcPoint,
                      const float3& vcNormal, float fScale, float fRotation) override
    {
        (void)fRotation;
        // Only a CGameObject part can carry a decal set here; anything else is refused and leaves
        // the record untouched.
        auto* pPart = dynamic_cast<CGameObject*>(&part);
        if (!pPart || !DecalSet::MarkObject(*pPart, sKind, sMaterial, vcPoint, vcNormal, fScale))
            return false;
        // Only the first successful mark is kept, so later marks cannot replace the owner or the
        // index count. The owner is the struck part's parent, held as a bare address for
        // comparison.
        if (!pFirstOwner) {
            pFirstOwner = part.GetParent();
            nFirstIndices = pPart->GetDecalSet()->GetTotalIndices();
        }
        return true;
    }
    const CAbstract3DObject* pFirstOwner = nullptr;
    uint32_t nFirstIndices = 0;
};

class TorpedoRoadTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the root and the water used below belong to it.
        TorpedoSeaFixture::SetUp();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        m_pRoot->SetEnvironment(&m_floor);
        // The floor is handed over twice, through the root and through the frame values, and
        // TearDown has to clear both.
        CurrentFrame().pEnvironment = &m_floor;
        NavalServices::Register(&m_marks);
        // The transport's halves lay this effect as their foam spots.
        WATER_EFFECT spot;
        spot.sName = "foam_spot";
        spot.duration = 20.0f;
        m_pWater->m_lstEffectLibrary.AddTail(spot);
    }
    uint32_t SinkingSpots() const
    {
        // Counts by name, so other effects running on the water do not disturb the total.
        uint32_t n = 0;
        for (const WATER_EFFECT& effect : m_pWater->m_lstRunningEffects)
            n += effect.sName == StringA("foam_spot") ? 1 : 0;
        return n;
    }
    void TearDown() override
    {
        // These globals point at members of this fixture, so they are cleared before the members
        // die.
        NavalServices::Register(nullptr);
        CurrentFrame().pEnvironment = nullptr;
        m_pRoot->SetEnvironment(nullptr);
        ProjectileLaunchers::Set(nullptr);
        TorpedoSeaFixture::TearDown();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }

    SeaFloor m_floor;
    WeaponProjectileLaunchers m_launchers;
    HullMarks m_marks;
};

TEST_F(TorpedoRoadTest, TheBoatsTorpedoSinksTheTransport)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    // A yaw of 1.5707964 is a quarter turn, which lays the hull across the boat's line of fire 220
    // units ahead.
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 220.0f}, 1.5707964f);
    ObjectPtr transport(pTransport);
    // The record is keyed by address, so an entry left by an earlier vessel at the same address
    // must not pass for this one's halves.
    CNavalObject::DividedVessels().erase(pTransport);
    int nDead = 0;
    float fHPAtDeath = -1.0f;
    int32_t nKilledBy = 0;
    // Hit points and killer are read inside the signal, while the vessel still exists; two frames
    // later the test expects it gone.
    pTransport->signalDestroyed.connect([&] {
        ++nDead;
        fHPAtDeath = pTransport->GetHP();
        nKilledBy = pTransport->GetKilledByAttack();
    });
    // Two seconds let the ships settle before the floating height is taken as the yardstick for
    // the sinking halves.
    Frames(FramesFor(2.0f));
    const float fFloating = pTransport->GetPosition().y;
    std::vector<ObjectPtr> stubs;
    // The stubs are held through ObjectPtr from here, since the vessel and its list will not be
    // there to ask after the break.
    for (CStubObject* pStub : pTransport->GetStubs())
        stubs.emplace_back(pStub);
    EXPECT_FALSE(stubs.empty()) << "the transport parks its wreck stubs";

    auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0));
    ASSERT_NE(pSocket, nullptr);
    ASSERT_NE(pSocket->GetWeapon(), nullptr);
    pSocket->GetWeapon()->MakeShot(-1);

    // One frame at a time, up to 40 seconds, so the checks below run straight after the frame of
    // the death and before the hull parts.
    for (int i = 0; i < FramesFor(40.0f) && nDead == 0; ++i)
        Frames(1);
    ASSERT_EQ(nDead, 1) << "the torpedo reached the transport";
    EXPECT_EQ(fHPAtDeath, 0.0f);
    EXPECT_EQ(nKilledBy, 5) << "killed by a torpedo";
    EXPECT_FALSE(pBoat->IsDead());
    EXPECT_EQ(m_marks.pFirstOwner, pTransport) << "the blow marked the transport's hull";
    EXPECT_GT(m_marks.nFirstIndices, 0u);

    Frames(2);
    EXPECT_EQ(transport.Get(), nullptr) << "the transport broke in two";
    for (const ObjectPtr& stub : stubs) {
        auto* pStub = dynamic_cast<CStubObject*>(stub.Get());
        ASSERT_NE(pStub, nullptr) << "the stubs outlive the vessel that threw them";
        EXPECT_TRUE(pStub->IsLaunched());
        EXPECT_EQ(pStub->GetParent(), m_pRoot);
    }
    ObjectPtr halves[2];
    // The transport is already gone; its pointer serves only as the key to its halves.
    DividedHalves(pTransport, halves);
    ASSERT_NE(halves[0].Get(), nullptr);
    ASSERT_NE(halves[1].Get(), nullptr);
    for (const ObjectPtr& half : halves) {
        auto* pHalf = dynamic_cast<CNavalObject*>(half.Get());
        ASSERT_NE(pHalf, nullptr);
        ASSERT_EQ(pHalf->GetFoamSpots().size(), 1u) << "a foam spot over each half";
        const WATER_EFFECT* pSpot = pHalf->GetFoamSpots()[0]->GetEffect();
        ASSERT_NE(pSpot, nullptr);
        const float3 vcHalf = pHalf->GetPosition();
        // The effect's position is two-dimensional: its y is the world's z, so it is compared with
        // the half's z.
        EXPECT_LT(std::hypot(pSpot->vcPos.x - vcHalf.x, pSpot->vcPos.y - vcHalf.z), 40.0f);
    }
    EXPECT_EQ(SinkingSpots(), 2u);
    float fDeepest = 0.0f;
    // Runs until both halves have left, or gives up after 240 seconds.
    for (int i = 0; i < FramesFor(240.0f) && (halves[0].Get() || halves[1].Get()); ++i) {
        Frames(1);
        // The camera's pass runs the sea's effects.
        m_pWater->UpdateEffects();
        for (const ObjectPtr& half : halves)
            if (half.Get()) {
                EXPECT_LT(half->GetPosition().y, fFloating + 5.0f);
                // The spot is asked for anew each frame and its effect may be null; the greatest
                // progress over both halves is kept.
                if (const WATER_EFFECT* pSpot = dynamic_cast<CNavalObject*>(half.Get())->GetFoamSpots()[0]->GetEffect())
                    fDeepest = std::max(fDeepest, pSpot->m_fProgress);
            }
    }
    EXPECT_GT(fDeepest, 0.5f) << "the spots ran on as the halves went down";
    EXPECT_EQ(SinkingSpots(), 0u) << "the spots went with their halves";
    EXPECT_EQ(halves[0].Get(), nullptr) << "the fore half sank to the floor and left";
    EXPECT_EQ(halves[1].Get(), nullptr) << "the aft half sank to the floor and left";
}

} // namespace
