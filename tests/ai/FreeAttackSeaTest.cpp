// A shipped torpedo boat under its own naval AI at sea, with real bodies,
// water and the shipped weapons: told to attack freely, it finds the enemy
// transport, runs in on it, holds at its torpedo range with its bow on the
// aim point, hands the transport to its weapons once near enough to know
// what it is, and its torpedo strikes home.
#include "../weapons/TorpedoSeaFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "naval/NavalKinds.h"
#include "naval/NavalServices.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedo.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct FreeAttackAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class FreeAttackSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        UseSeaFloor();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        NavalServices::Register(&m_services);
        NAI::CNavalAI::ResetNoEnemiesWatch();
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }
    static float Distance(const CNavalObject& a, const CNavalObject& b)
    {
        const float3 d = b.GetPosition() - a.GetPosition();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    static bool HandedTo(const NAI::CNavalAI& ai, const CAbstractInteractiveObject* pTarget)
    {
        for (const NAI::STargetInfo& info : ai.GetAttackControl()->GetBattleParams().targets)
            if (info.pTarget.Get() == pTarget)
                return true;
        return false;
    }

    WeaponProjectileLaunchers m_launchers;
    FreeAttackAIServices m_services;
};

TEST_F(FreeAttackSeaTest, AnAIBoatInFreeAttackRunsInOnTheTransportAndTorpedoesItOnceItKnowsWhatItIs)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->SetRelation(RELATION_FRIEND);
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 1600.0f}, 1.5707964f);
    pTransport->SetRelation(RELATION_ENEMY);
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    ai.FreeAttack(NAVAL_TYPE_ALL);
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorFreeAttack);
    const float fStart = Distance(*pBoat, *pTransport);
    const float fStartHP = pTransport->GetHP();
    float fLowest = fStartHP;
    pTransport->signalReceiveDamage.connect([&](int) { fLowest = std::min(fLowest, pTransport->GetHP()); });

    WorldObjectRegistry::ObjectArray torpedoes;
    float fNearestBeforeLaunch = fStart;
    float fAtHandOver = -1.0f, fAtLaunch = -1.0f, fRange = 0.0f;
    // While holding (between half its range and its range, before the
    // launch) a torpedo boat steers for the aim point: the intercept point,
    // swung along the transport's track by at most a fifth of the distance.
    int nHoldFrames = 0;
    float fWorstSteerOff = 0.0f;
    for (int i = 0; i < FramesFor(120.0f) && torpedoes.empty(); ++i) {
        Frames(1);
        const float d = Distance(*pBoat, *pTransport);
        fNearestBeforeLaunch = std::min(fNearestBeforeLaunch, d);
        if (fAtHandOver < 0.0f && HandedTo(ai, pTransport))
            fAtHandOver = d;
        const float R = ai.GetEngagementRange(NAI::AttackTorpedo, pTransport->GetObjectType());
        if (d > 0.5f * R && d <= R && ai.GetBehaviour() == NAI::BehaviorFreeAttack) {
            ++nHoldFrames;
            const float3 lead = ai.GetAttackControl()->GetTorpedoLeadPoint(pTransport);
            const float2 steer = ai.GetActiveControl()->GetTargetPoint();
            const float fOff = std::hypot(steer.x - lead.x, steer.y - lead.z);
            fWorstSteerOff = std::max(fWorstSteerOff, fOff / d);
        }
        CollectObjectsOfType(CTorpedo::TYPEID, torpedoes, 1);
        if (!torpedoes.empty()) {
            fAtLaunch = d;
            fRange = ai.GetEngagementRange(NAI::AttackTorpedo, pTransport->GetObjectType());
        }
    }
    EXPECT_EQ(ai.GetTopAttackedObject(), pTransport) << "the transport is the one enemy in sight";
    ASSERT_GT(fAtHandOver, 0.0f) << "the transport was handed to the boat's weapons";
    ASSERT_FALSE(torpedoes.empty()) << "a tube fired";
    EXPECT_EQ(static_cast<CTorpedo*>(torpedoes[0])->GetShooter(), pBoat);
    EXPECT_TRUE(ai.GetTargetFilter()->IsRecognizedObject(pTransport));
    // A torpedo boat fires on nothing it has not recognised: the transport
    // went to the weapons only within the recognising distance.
    const float fReach = ai.GetTargetFilter()->GetRecognizeParams(pTransport->GetObjectType()).m_fRecognizingDistance +
                         pBoat->GetBaseRadius();
    EXPECT_LE(fAtHandOver, fReach);
    // It ran in from afar and fired within its torpedo range, before its
    // inner ring, where it would close on the transport.
    ASSERT_GT(fRange, 0.0f);
    EXPECT_LT(fAtLaunch, fStart - 1000.0f) << "the boat approached";
    EXPECT_LT(fAtLaunch, fRange) << "fired within its range";
    EXPECT_GT(fNearestBeforeLaunch, 0.4f * fRange) << "fired before closing in";
    EXPECT_GT(nHoldFrames, 0) << "it held at its range";
    EXPECT_LE(fWorstSteerOff, 0.2f + 0.02f) << "steering for the swinging aim point";

    for (int i = 0; i < FramesFor(90.0f) && !(fLowest < fStartHP); ++i)
        Frames(1);
    EXPECT_LT(fLowest, fStartHP) << "the torpedo struck the transport";
}

} // namespace
