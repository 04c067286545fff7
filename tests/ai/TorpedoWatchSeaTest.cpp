// The torpedo watch of shipped vessels at sea, with real torpedoes from the
// shipped boat's tube: which tracks count as a threat, and a transport under
// way that breaks off its order to evade at a look and takes the order up
// again at the first look without a threat; with the watch off it holds on.
#include "../weapons/TorpedoSeaFixture.h"

#include "ai/CNavalAI.h"
#include "ai/CNavalControl.h"
#include "naval/NavalServices.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kEast = 1.5707964f;

struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class TorpedoWatchSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        UseSeaFloor();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
        NavalServices::Register(&m_services);
    }
    void TearDown() override
    {
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
        NavalServices::Register(nullptr);
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }

    // The boat's first tube fires straight ahead; the frames run until the
    // torpedo is in the water and under way.
    CTorpedo* Fire(CNavalObject* pBoat)
    {
        auto* pSocket =
            dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 0));
        if (!pSocket || !pSocket->GetWeapon() || !pSocket->GetWeapon()->MakeShot(-1))
            return nullptr;
        WorldObjectRegistry::ObjectArray torpedoes;
        for (int i = 0; i < FramesFor(6.0f); ++i) {
            Frames(1);
            torpedoes.clear();
            CollectObjectsOfType(CTorpedo::TYPEID, torpedoes, 1);
            if (!torpedoes.empty() && Length(torpedoes[0]->GetVelocity()) > 5.0f)
                return static_cast<CTorpedo*>(torpedoes[0]);
        }
        return nullptr;
    }

    WeaponProjectileLaunchers m_launchers;
    RealAIServices m_services;
};

TEST_F(TorpedoWatchSeaTest, ATrackIsAThreatOnlyFromAnotherSideClosingAndNotPassingTwoRadiiAstern)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    pBoat->SetRelation(RELATION_ENEMY);
    // Transports steaming east across the boat's bow: the torpedo's track
    // along +z crosses each one's fore-and-aft line at minus its x.
    CNavalObject* pFirst = Spawn("Transport", {-400.0f, 0.0f, 300.0f}, kEast);
    const float r = pFirst->GetBoundingRadius();
    ASSERT_GT(r, 10.0f);
    const struct {
        const char* pszCase;
        float x, z;
        int32_t nRelation;
        bool bThreat;
    } cases[] = {
        {"across the bow", -400.0f, 300.0f, RELATION_FRIEND, true},
        {"amidships", 0.0f, 800.0f, RELATION_FRIEND, true},
        {"1.5 radii astern", 1.5f * r, 1300.0f, RELATION_FRIEND, true},
        {"2.5 radii astern", 2.5f * r, 1800.0f, RELATION_FRIEND, false},
        {"the boat's own side", 0.0f, 2300.0f, RELATION_ENEMY, false},
        {"behind the boat: running away", 0.0f, -600.0f, RELATION_FRIEND, false},
    };
    std::vector<CNavalObject*> targets;
    for (const auto& c : cases) {
        CNavalObject* p = c.x == -400.0f ? pFirst : Spawn("Transport", {c.x, 0.0f, c.z}, kEast);
        p->SetRelation(c.nRelation);
        targets.push_back(p);
    }
    Frames(2);
    CTorpedo* pTorpedo = Fire(pBoat);
    ASSERT_NE(pTorpedo, nullptr) << "the tube fired";
    ASSERT_EQ(pTorpedo->GetOwner(), pBoat);
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(AIOf(targets[i]).IsTorpedoThreat(*pTorpedo), cases[i].bThreat) << cases[i].pszCase;
}

TEST_F(TorpedoWatchSeaTest, EvasionStartsAndEndsAtALookAndTheWatchOffKeepsTheCourse)
{
    // The torpedo runs +z along x = 0 and crosses each transport's line at
    // minus its x: 250 ahead of the bow it passes clear, at 60 it strikes.
    const struct {
        const char* pszCase;
        float x;
        bool bWatch;
        bool bReturns;
        bool bEscapesAlongTracks;
        int32_t eOrder;
    } runs[] = {
        {"passing ahead", -250.0f, true, true, false, NAI::BehaviorKeepHeading},
        {"striking", -60.0f, true, false, true, NAI::BehaviorKeepHeading},
        {"watch off", -250.0f, false, false, false, NAI::BehaviorKeepHeading},
        // Steered by its script: handed back stopped, rudder amidships.
        {"locked control passing ahead", -250.0f, true, true, false, NAI::BehaviorControlLocked},
    };
    for (const auto& run : runs) {
        CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
        pBoat->SetRelation(RELATION_ENEMY);
        CNavalObject* pTransport = Spawn("Transport", {run.x, 0.0f, 350.0f}, kEast);
        NAI::CNavalAI& ai = AIOf(pTransport);
        ai.SetAutoTorpedoAvoiding(run.bWatch);
        // An AI ship of the player's side looks every 5 s.
        EXPECT_EQ(ai.GetTorpedoAvoidingMode(), run.bWatch ? 2 : 0) << run.pszCase;
        Frames(2);
        if (run.eOrder == NAI::BehaviorKeepHeading)
            ASSERT_TRUE(ai.MoveForward(100.0f));
        else
            pTransport->SetSpeed(0.3f);
        ASSERT_EQ(ai.GetBehaviour(), run.eOrder) << run.pszCase;
        Frames(FramesFor(2.0f));
        ASSERT_NE(Fire(pBoat), nullptr) << run.pszCase;
        bool bEvaded = false, bReturned = false;
        float fAlongTracks = run.bWatch ? 1.0f : 0.0f;
        for (int i = 0; i < FramesFor(45.0f) && !bReturned; ++i) {
            const int32_t eBefore = ai.GetBehaviour();
            Frames(1);
            const int32_t eNow = ai.GetBehaviour();
            if (eNow == NAI::BehaviorTorpedoEvasion && eBefore == eNow) {
                // The escape runs along the tracks (the torpedo runs +z) at
                // full speed, bow or stern towards them.
                const NAI::CNavalControl& control = *ai.GetCommonControl();
                fAlongTracks = std::min(fAlongTracks, std::fabs(control.GetManualDirection().z));
                EXPECT_EQ(control.GetMoveBehavior(), NAI::CNavalControl::kManual);
                EXPECT_EQ(control.GetManualSpeed(), pTransport->GetMaxPhysicalSpeed());
            }
            if (eNow == eBefore)
                continue;
            // Only a look switches, and a look starts the timer afresh.
            EXPECT_LT(ai.GetTorpedoLookTimer(), 0.5f) << run.pszCase;
            if (eNow == NAI::BehaviorTorpedoEvasion) {
                bEvaded = true;
                EXPECT_EQ(ai.GetInMindBehavior(), run.eOrder) << run.pszCase;
                EXPECT_FALSE(ai.GetTorpedoList().empty());
            } else if (bEvaded && eNow == run.eOrder) {
                bReturned = true;
                EXPECT_TRUE(ai.GetTorpedoList().empty());
                if (run.eOrder == NAI::BehaviorControlLocked) {
                    EXPECT_EQ(pTransport->GetRequestedSpeed(), 0.0f);
                    EXPECT_EQ(pTransport->GetRudderRequest(), 0.0f);
                }
            }
        }
        EXPECT_EQ(bEvaded, run.bWatch) << run.pszCase;
        EXPECT_EQ(bReturned, run.bReturns) << run.pszCase;
        // Only a track across the hull is dangerous; a clear one leaves the
        // ship on its own heading.
        EXPECT_EQ(fAlongTracks > 0.99f, run.bEscapesAlongTracks) << run.pszCase;
        if (!run.bWatch)
            EXPECT_EQ(ai.GetBehaviour(), run.eOrder) << "it holds its course into the torpedo";
        m_pRoot->DetachChild(pBoat);
        pBoat->Release();
        m_pRoot->DetachChild(pTransport);
        pTransport->Release();
        Frames(1);
    }
}

TEST_F(TorpedoWatchSeaTest, TheWatchIsOffForThePlayersShipAndFollowsTheProfileForOtherSides)
{
    CNavalObject* pShip = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    NAI::CNavalAI& ai = AIOf(pShip);
    const struct {
        int32_t nRelation;
        bool bPlayer;
        bool bWatch;
        int32_t eMode;
    } cases[] = {
        {RELATION_FRIEND, false, true, 2},
        {RELATION_FRIEND, true, true, 0},
        // The shipped profile's AI level is 1: a slow watch.
        {RELATION_ENEMY, false, true, 1},
        {RELATION_NEUTRAL, true, true, 1},
        {RELATION_ENEMY, false, false, 0},
    };
    for (const auto& c : cases) {
        pShip->SetRelation(c.nRelation);
        pShip->SetPlayerControllable(c.bPlayer);
        ai.SetAutoTorpedoAvoiding(c.bWatch);
        EXPECT_EQ(ai.GetTorpedoAvoidingMode(), c.eMode) << c.nRelation << " " << c.bPlayer << " " << c.bWatch;
    }
}

} // namespace
