// The shipped transport's light flak gun at sea, with real bodies, shells
// and the naval AI's filter and attack control: told to attack an enemy
// torpedo boat lying close aboard it holds its fire, since the gun may only
// lay above the horizon; an enemy seaplane over it draws its fire.
#include "AttackSeaFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "aircraft/CAirplaneAI.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace airtest {
namespace {

using NAI::CAttackControl;
using NAI::CFilter;

// The game's launchers, noting each round the transport's gun looses.
struct NotingLaunchers : ProjectileLaunchers {
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        shots.push_back(launch);
        return real.Launch(dwClass, launch);
    }
    WeaponProjectileLaunchers real;
    std::vector<ProjectileLaunch> shots;
};

class FlakSeaTest : public AttackSeaFixture {
protected:
    void SetUp() override
    {
        AttackSeaFixture::SetUp();
        CNavalWeaponSocket::RegisterKind();
        ProjectileLaunchers::Set(&m_launchers);
    }
    void TearDown() override
    {
        m_pControl.reset();
        m_pFilter.reset();
        ProjectileLaunchers::Set(nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        AttackSeaFixture::TearDown();
    }
    // The AI's step as the vessel runs it, every 0.3 s of frames.
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            AttackSeaFixture::Frames(1);
            if (++m_nFrame % kAIFrames == 0 && m_pControl) {
                m_pFilter->Update(kAIFrames * kFrameTime);
                m_pControl->Update(kAIFrames * kFrameTime);
            }
        }
    }
    void Attack(CAbstractInteractiveObject& target)
    {
        NAI::SBattleBehaviorParams order;
        NAI::STargetInfo info;
        info.pTarget.Reset(&target);
        info.m_eAttackPriority = 3;
        order.targets.push_back(info);
        m_pControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &order);
    }

    static constexpr int kAIFrames = 10;
    NotingLaunchers m_launchers;
    std::unique_ptr<CFilter> m_pFilter;
    std::unique_ptr<CAttackControl> m_pControl;
    int m_nFrame = 0;
};

TEST_F(FlakSeaTest, TheTransportsFlakHoldsItsFireAtABoatAndFiresAtASeaplaneOverhead)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    pTransport->SetRelation(RELATION_ENEMY);
    pTransport->SetHP(1.0e7f, 1.0e7f);
    CNavalObject* pBoat = Spawn("Elco", float3{120.0f, 0.0f, 150.0f});
    pBoat->SetRelation(RELATION_FRIEND);
    Frames(2);
    ASSERT_EQ(pTransport->CountComponents(CWeaponObject::TYPEID_FLAK_GUN), 1u);
    m_pFilter = std::make_unique<CFilter>(pTransport);
    m_pControl = std::make_unique<CAttackControl>(pTransport);
    m_pControl->SetFilter(m_pFilter.get());

    // The boat close aboard, ordered as the first target: not one round.
    Attack(*pBoat);
    Frames(FramesFor(20.0f));
    ASSERT_EQ(m_pControl->GetWeaponCount(NAI::AttackFlakGun), 1u);
    EXPECT_TRUE(m_launchers.shots.empty()) << m_launchers.shots.size() << " rounds fired at the boat";

    // A seaplane hanging 250 m up, 300 m off: the gun lays on it and fires,
    // each round climbing.
    CAirPlane* pPlane = Shipped("Seaplane");
    pPlane->SetFlightTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {-200.0f, 250.0f, 250.0f}));
    m_pRoot->AttachChild(pPlane);
    pPlane->GetAI()->Flight().StartFreeFlight();
    pPlane->GetAI()->Flight().SetSpeed(0.0f);
    pPlane->SetRelation(RELATION_FRIEND);
    Attack(*pPlane);
    for (int i = 0; i < FramesFor(30.0f) && m_launchers.shots.size() < 3; ++i)
        Frames(1);
    ASSERT_GE(m_launchers.shots.size(), 3u) << "the flak fired at the seaplane";
    for (const ProjectileLaunch& shot : m_launchers.shots) {
        EXPECT_EQ(shot.pShooter, pTransport);
        ASSERT_NE(shot.pAmmo, nullptr);
        EXPECT_GT(shot.vcVelocity.y, 0.3f * Length(shot.vcVelocity)) << "upwards, at the seaplane";
    }
    EXPECT_TRUE(m_pControl->IsFiringActive(NAI::AttackFlakGun));
}

} // namespace
} // namespace airtest
