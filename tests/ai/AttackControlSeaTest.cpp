// The attack control of a shipped torpedo boat at sea, with real bodies,
// water and the shipped weapons: its tubes aim over the bow; driven by its
// filter as the naval AI drives it, it lays its deck gun on a crossing
// transport and looses a torpedo at the point ahead of it.
#include "../weapons/TorpedoSeaFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedo.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using NAI::CAttackControl;
using NAI::CFilter;

class AttackControlSeaTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        UseSeaFloor();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
    }
    void TearDown() override
    {
        m_pControl.reset();
        m_pFilter.reset();
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        TorpedoSeaFixture::TearDown();
    }

    // The AI's step, as the vessel runs it once 0.3 s of physics time have
    // gathered: the filter, then the attack control.
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            TorpedoSeaFixture::Frames(1);
            if (++m_nFrame % kAIFrames == 0 && m_pControl) {
                m_pFilter->Update(kAIFrames * kFrameTime);
                m_pControl->Update(kAIFrames * kFrameTime);
            }
        }
    }

    static constexpr int kAIFrames = 10;
    WeaponProjectileLaunchers m_launchers;
    std::unique_ptr<CFilter> m_pFilter;
    std::unique_ptr<CAttackControl> m_pControl;
    int m_nFrame = 0;
};

TEST_F(AttackControlSeaTest, TheShippedTorpedoBoatAimsItsTubesOverTheBow)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f}, 0.7f);
    Frames(1);
    const float fHeading = Heading(*pBoat);
    struct Case {
        float fDegrees;
        bool bInside;
    } cases[] = {{0.0f, true}, {10.0f, true}, {-10.0f, true}, {29.0f, true}, {-29.0f, true},
                 {31.0f, false}, {-31.0f, false}, {90.0f, false}, {180.0f, false}};
    for (const Case& c : cases) {
        const float a = fHeading + c.fDegrees * 0.017453293f;
        EXPECT_EQ(pBoat->IsInTorpedoAngleRange(float3{std::sin(a), 0.0f, std::cos(a)}), c.bInside)
            << c.fDegrees << " degrees off the bow";
    }
}

TEST_F(AttackControlSeaTest, ATorpedoBoatFiresItsDeckGunAndATorpedoAtACrossingTransport)
{
    ArmBoat("heavy_gun", "DeckGun", "cabin");
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    pBoat->SetRelation(RELATION_FRIEND);
    // The transport steams east across the boat's bow, 600 ahead.
    CNavalObject* pTransport = Spawn("Transport", float3{-300.0f, 0.0f, 600.0f}, 1.5707964f);
    pTransport->SetRelation(RELATION_ENEMY);
    pTransport->control_without_team = true;
    pTransport->SetSpeedOrder(CNavalObject::FullForward);
    // The deck gun's shells hit her: she stays afloat for the torpedo.
    pTransport->SetHP(1.0e7f, 1.0e7f);
    Frames(FramesFor(40.0f));
    ASSERT_GT(pTransport->GetVelocity().x, 2.0f) << "under way";
    ASSERT_LT(pTransport->GetPosition().x, -100.0f) << "still short of the bow";
    const float fStartHP = pTransport->GetHP();
    float fLowest = fStartHP;
    pTransport->signalReceiveDamage.connect([&](int) { fLowest = std::min(fLowest, pTransport->GetHP()); });

    m_pFilter = std::make_unique<CFilter>(pBoat);
    m_pControl = std::make_unique<CAttackControl>(pBoat);
    m_pControl->SetFilter(m_pFilter.get());
    m_pControl->SetTorpedoShots(1);
    NAI::SBattleBehaviorParams order;
    NAI::STargetInfo info;
    info.pTarget.Reset(pTransport);
    info.m_eAttackPriority = 2;
    order.targets.push_back(info);
    m_pControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &order);

    // Frame by frame until the first torpedo is in the water, noting the
    // lead point the control computed in the step that gave the shot command
    // (the step that spent the wanted shot).
    WorldObjectRegistry::ObjectArray torpedoes;
    float3 vcLead{};
    bool bShot = false;
    bool bGunFired = false;
    for (int i = 0; i < FramesFor(60.0f) && torpedoes.empty(); ++i) {
        const float3 vcNow = m_pControl->GetTorpedoLeadPoint(pTransport);
        Frames(1);
        if (!bShot && m_pControl->GetTorpedoShots() == 0) {
            bShot = true;
            vcLead = vcNow;
        }
        bGunFired = bGunFired || m_pControl->IsFiringActive(NAI::AttackHeavyGun);
        CollectObjectsOfType(CTorpedo::TYPEID, torpedoes, 1);
    }
    ASSERT_EQ(m_pControl->GetWeaponCount(NAI::AttackHeavyGun), 1u);
    ASSERT_EQ(m_pControl->GetWeaponCount(NAI::AttackTorpedo), 2u);
    ASSERT_FALSE(torpedoes.empty()) << "a tube fired";
    auto* pTorpedo = static_cast<CTorpedo*>(torpedoes[0]);
    EXPECT_EQ(pTorpedo->GetShooter(), pBoat);
    // It runs along the bow towards the lead point, well ahead of where the
    // transport is now.
    const float3 vcFrom = pTorpedo->GetPosition();
    const float2 course = pTorpedo->GetCourse();
    const float fCourse = std::sqrt(course.x * course.x + course.y * course.y);
    ASSERT_GT(fCourse, 0.0f);
    const float3 vcToLead = vcLead - vcFrom;
    const float fAlong = (vcToLead.x * course.x + vcToLead.z * course.y) / fCourse;
    const float fAside = std::fabs(vcToLead.x * course.y - vcToLead.z * course.x) / fCourse;
    EXPECT_GT(fAlong, 400.0f);
    // The aiming test lets the tube fire once the lead point is within 0.6
    // of the transport's half length of the run, a little before it crosses.
    const float fHalfLength = pTransport->GetPhysicsBounds().m_vcMax.z;
    EXPECT_LT(fAside, 0.6f * fHalfLength + 3.0f) << "the lead point lies on the torpedo's run";
    EXPECT_GT(vcLead.x - pTransport->GetPosition().x, 30.0f) << "ahead of the moving transport";
    ASSERT_TRUE(bShot) << "the wanted shot was spent";

    for (int i = 0; i < FramesFor(40.0f); ++i) {
        Frames(1);
        bGunFired = bGunFired || m_pControl->IsFiringActive(NAI::AttackHeavyGun);
    }
    EXPECT_TRUE(bGunFired) << "the deck gun fired on it";
    EXPECT_LT(fLowest, fStartHP) << "the transport was hit";
}

} // namespace
