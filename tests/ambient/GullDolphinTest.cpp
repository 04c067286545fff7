// Gulls and dolphins of the ambient groups over a sea of a set height:
// height and depth bands, bullets, explosions and rams, the jump, the dead
// drift, and a long run among shots and blasts.
#include "GroupFixture.h"

#include "../naval/FixedExplosion.h"
#include "ambient/AmbientRandom.h"
#include "ambient/CGR_Dolphin.h"
#include "ambient/CGR_Gull.h"
#include "ambient/GroupSteering.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "weapons/CExplosion.h"
#include "physics/ProjectileHitReport.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using ambienttest::GroupFixture;

// A bullet at 800 forward.
class LivingShell : public CAbstractInteractiveObject, public IWeaponHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return fMass; }
    float3 GetVelocity() const override { return {0.0f, 0.0f, 800.0f}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
    float fMass = 0.05f;
};

class MovingVessel : public CAbstractInteractiveObject {
public:
    float3 GetVelocity() const override { return vcVelocity; }
    float3 vcVelocity;
};

bool IsFiniteMember(const CGR_Ancestor& member)
{
    for (int r = 0; r < 4; ++r)
        if (!ambient::IsFinite(member.m_mxDraw.Row(r)))
            return false;
    return ambient::IsFinite(member.m_vcPosition);
}

class GullDolphinTest : public GroupFixture {
protected:
    static ProjectileHitReport Shot(LivingShell& shell, const float3& vcAt)
    {
        ProjectileHitReport report;
        report.pProjectile = &shell;
        report.vcPoint = vcAt;
        report.vcNormal = {0.0f, 1.0f, 0.0f};
        report.vcDirection = {0.0f, 0.0f, 1.0f};
        return report;
    }
};

TEST_F(GullDolphinTest, SignedAnglesAreFiniteForParallelOppositeAndZeroVectors)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    struct Case {
        float3 v, w;
        float fAngle;
    };
    for (const Case& c : {Case{{1, 0, 0}, {5, 0, 0}, 0.0f}, Case{{0, 0, 1}, {0, 0, -2}, kPi},
                          Case{{0, 0, 0}, {1, 0, 0}, 0.0f}, Case{{1, 0, 0}, {0, 0, 0}, 0.0f},
                          Case{{0, 0, 1}, {1, 0, 0}, kPi / 2.0f}, Case{{0, 0, 1}, {-1, 0, 0}, -kPi / 2.0f}}) {
        const float fAngle = ambient::SignedAngle(c.v, c.w);
        EXPECT_NEAR(fAngle, c.fAngle, 1e-5f);
    }
    // Vectors a rounding step apart, whose normalised dot product can come
    // out just past 1.
    for (int i = 1; i < 2000; ++i) {
        const float3 v{0.1f * float(i), 0.0f, 0.3f * float(i) + 0.7f};
        EXPECT_TRUE(std::isfinite(ambient::SignedAngle(v, v * 3.0f)));
        EXPECT_TRUE(std::isfinite(ambient::SignedAngle(v, v * -7.0f)));
    }
}

TEST_F(GullDolphinTest, OneBulletKillsAGullAndSendsItsGroupAway)
{
    Load(Template("GULLS", "G", "gull.vq", 4, 20.0f, 400.0f));
    CGR_AbstractGeneral::Group& group = *FindGroup("G");
    CGR_Gull& gull = Member<CGR_Gull>("G");
    EXPECT_EQ(gull.GetActor()->GetCollisionGroup(), 14);
    // A light round: the gull dies of it without being torn apart.
    LivingShell shell;
    shell.fMass = 0.005f;
    gull.OnHit(Shot(shell, gull.m_vcPosition));
    EXPECT_GT(gull.GetHealth(), -150.0f);
    EXPECT_EQ(gull.m_nState, CGR_Ancestor::kDead);
    EXPECT_EQ(group.mode, CGR_AbstractGeneral::kMigrating);
    for (size_t i = 1; i < group.members.size(); ++i)
        EXPECT_EQ(group.members[i]->m_nState, CGR_Ancestor::kMigrating);
    EXPECT_EQ(CGR_Ancestor::GetEffectCount("ClashBlood"), 1u);
    // A second migration leaves the dead where they are.
    group.mode = CGR_AbstractGeneral::kSettled;
    CGR_AbstractGeneral::StartMigration(group);
    EXPECT_EQ(gull.m_nState, CGR_Ancestor::kDead);
    // It falls into the sea with a splash and leaves once deep enough.
    for (int i = 0; i < 600 && group.members.size() == 4; ++i)
        Step();
    EXPECT_EQ(group.members.size(), 3u);
    EXPECT_EQ(CGR_Ancestor::GetEffectCount("SplashShell20"), 1u);
    // The flock settles again once one of it comes within the patrol radius
    // of the new target.
    for (int i = 0; i < 30 * 600 && group.mode == CGR_AbstractGeneral::kMigrating; ++i)
        Step();
    EXPECT_EQ(group.mode, CGR_AbstractGeneral::kSettled);
    for (const CGR_Ancestor* pMember : group.members)
        EXPECT_EQ(pMember->m_nState, CGR_Ancestor::kNormal);
}

TEST_F(GullDolphinTest, GullsClimbAndDescendIntoTheirHeightBand)
{
    struct Case {
        float fHeight;
        bool bMigrating;
        int nVertical;
    };
    for (const Case& c : {Case{10.0f, false, 1}, Case{150.0f, false, 2}, Case{50.0f, true, 1}, Case{99.0f, true, 0},
                          Case{120.0f, true, 2}}) {
        Load(Template("GULLS", "G", "gull.vq", 1, 20.0f, 400.0f));
        CGR_Gull& gull = Member<CGR_Gull>("G");
        gull.m_vcPosition.y = c.fHeight;
        gull.m_nState = c.bMigrating ? CGR_Ancestor::kMigrating : CGR_Ancestor::kNormal;
        FindGroup("G")->mode = c.bMigrating ? CGR_AbstractGeneral::kMigrating : CGR_AbstractGeneral::kSettled;
        FindGroup("G")->target = {1000.0f, 0.0f, 1000.0f};
        Step();
        EXPECT_EQ(gull.GetSteering().vertical, c.nVertical) << c.fHeight << " " << c.bMigrating;
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GullDolphinTest, DolphinsRiseFromTheDeepAndDiveNearTheSurfaceUnlessJumping)
{
    struct Case {
        float fHeight;
        bool bJumping;
        int nVertical;
    };
    for (const Case& c : {Case{-10.0f, false, 1}, Case{-1.0f, false, 2}, Case{-1.0f, true, 0}}) {
        Load(Template("DOLPHINS", "D", "dolphin.vq", 1, 20.0f, 400.0f));
        CGR_Dolphin& dolphin = Member<CGR_Dolphin>("D");
        dolphin.m_vcPosition.y = c.fHeight;
        dolphin.SetJumpTimer(100.0f);
        dolphin.Steer().steer = c.bJumping ? ambient::Steering::kJump : ambient::Steering::kCruise;
        Step();
        EXPECT_EQ(dolphin.GetSteering().vertical, c.nVertical) << c.fHeight << " " << c.bJumping;
        if (!c.bJumping && c.fHeight > -1.5f)
            EXPECT_EQ(dolphin.GetSteering().thrust, 1);
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GullDolphinTest, ADolphinJumpsOutWithASplashAndBackInWithAnother)
{
    Load(Template("DOLPHINS", "D", "dolphin.vq", 1, 20.0f, 400.0f));
    CGR_Dolphin& dolphin = Member<CGR_Dolphin>("D");
    dolphin.SetJumpTimer(0.01f);
    Step();
    ASSERT_EQ(dolphin.GetSteering().steer, ambient::Steering::kJump);
    float fHighest = dolphin.m_vcPosition.y;
    float fElapsed = 0.0f;
    for (int i = 0; i < 30 * 30 && dolphin.GetSteering().steer == ambient::Steering::kJump; ++i) {
        Step();
        fElapsed += 1.0f / 30.0f;
        fHighest = std::max(fHighest, dolphin.m_vcPosition.y);
    }
    EXPECT_EQ(dolphin.GetSteering().steer, ambient::Steering::kCruise);
    EXPECT_EQ(dolphin.GetJumpPhase(), 0);
    EXPECT_GT(fHighest, 0.0f);
    EXPECT_EQ(CGR_Ancestor::GetEffectCount("SplashHuman"), 2u);
    // The next jump is 30 to 80 seconds away.
    EXPECT_GE(dolphin.GetJumpTimer(), 30.0f - fElapsed - 1e-3f);
}

TEST_F(GullDolphinTest, ARammedDolphinLosesOrGainsHealthOnlyFromAFastVessel)
{
    Load(Template("DOLPHINS", "D", "dolphin.vq", 1, 20.0f, 400.0f));
    CGR_Dolphin& dolphin = Member<CGR_Dolphin>("D");
    MovingVessel vessel;
    for (const float fSpeed : {5.0f, 7.0f, 12.0f, 30.0f}) {
        vessel.vcVelocity = {fSpeed, 0.0f, 0.0f};
        dolphin.SetHealth(1000.0f);
        const float fSink = dolphin.GetSteering().verticalSpeed;
        dolphin.OnRammed(vessel);
        EXPECT_FLOAT_EQ(dolphin.GetSteering().verticalSpeed, fSink - 0.5f);
        if (fSpeed <= 7.0f)
            EXPECT_EQ(dolphin.GetHealth(), 1000.0f);
        else
            EXPECT_LE(std::fabs(dolphin.GetHealth() - 1000.0f), 20.0f * fSpeed + 1e-2f);
    }
    EXPECT_EQ(dolphin.m_nState, CGR_Ancestor::kNormal);
    EXPECT_EQ(FindGroup("D")->mode, CGR_AbstractGeneral::kSettled);
}

TEST_F(GullDolphinTest, ExplosionsHurtWithinTheirBlastAndAKilledDolphinFloatsBellyUp)
{
    Load(Template("DOLPHINS", "D", "dolphin.vq", 1, 20.0f, 400.0f) +
         Template("GULLS", "G", "gull.vq", 1, 20.0f, 400.0f));
    CGR_Dolphin& dolphin = Member<CGR_Dolphin>("D");
    CGR_Gull& gull = Member<CGR_Gull>("G");
    navaltest::FixedExplosion blast;
    // Beyond the blast radius, and at the centre, nothing happens.
    for (const float3& vcOffset : {float3{0.0f, 0.0f, 20.0f}, float3{}}) {
        blast.vcCentre = dolphin.m_vcPosition + vcOffset;
        dolphin.OnExplosionNear(blast);
        blast.vcCentre = gull.m_vcPosition + vcOffset;
        gull.OnExplosionNear(blast);
    }
    EXPECT_EQ(dolphin.GetHealth(), 100.0f);
    EXPECT_EQ(gull.GetHealth(), 100.0f);
    // Killed, not torn apart (health stays above -300).
    blast.vcCentre = dolphin.m_vcPosition + float3{0.0f, 0.0f, 12.0f};
    dolphin.OnExplosionNear(blast);
    EXPECT_GT(dolphin.GetHealth(), -300.0f);
    EXPECT_EQ(dolphin.m_nState, CGR_Ancestor::kDead);
    EXPECT_EQ(FindGroup("D")->mode, CGR_AbstractGeneral::kMigrating);
    for (int i = 0; i < 30 * 60; ++i)
        Step();
    EXPECT_GE(dolphin.GetRollTarget(), 2.1991148f);
    EXPECT_LE(dolphin.GetRollTarget(), 2.1991148f + 1.8849556f);
    EXPECT_FLOAT_EQ(dolphin.GetRoll(), dolphin.GetRollTarget());
    EXPECT_TRUE(IsFiniteMember(dolphin));
    EXPECT_GT(dolphin.m_vcPosition.y, CGR_Ancestor::kLeaveHeight);
}

TEST_F(GullDolphinTest, ABlastTouchingAGullHurtsItByTheBlastsIntensityThere)
{
    // A torpedo's blast of power 300: strength about 4297, reach about 16.3.
    struct Case {
        float fDistance;
        float fLeast, fMost;
        bool bDies;
    };
    for (const Case& c : {Case{3.0f, 150.0f, 300.0f, true}, Case{15.0f, 9.5f, 19.2f, false},
                          Case{20.0f, 0.0f, 0.0f, false}}) {
        Load(Template("GULLS", "G", "gull.vq", 2, 20.0f, 400.0f));
        CGR_Gull& gull = Member<CGR_Gull>("G");
        auto* pExplosion = new CExplosion(gull.m_vcPosition + float3{c.fDistance, 0.0f, 0.0f}, 300.0f,
                                          CExplosion::kTorpedo);
        CPhysModel body(PhysicsAPI::GROUP_EXPLOSION);
        CPhysActor* pBlast = body.AddActor(true);
        pBlast->SetCollisionGroup(PhysicsAPI::GROUP_EXPLOSION);
        pBlast->SetOwner(pExplosion);
        PhysContactInfo contact;
        contact.pActor = gull.GetActor();
        contact.pOther = pBlast;
        gull.OnContact(contact);
        const float fLoss = 100.0f - gull.GetHealth();
        EXPECT_GE(fLoss, c.fLeast - 1e-2f) << c.fDistance;
        EXPECT_LE(fLoss, c.fMost + 1e-2f) << c.fDistance;
        EXPECT_EQ(gull.m_nState == CGR_Ancestor::kDead, c.bDies);
        EXPECT_EQ(FindGroup("G")->mode == CGR_AbstractGeneral::kMigrating, c.bDies);
        body.Release();
        pExplosion->Release();
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GullDolphinTest, TenMinutesOfGullsAndDolphinsAmongShotsAndBlastsStayFinite)
{
    Load(Template("GULLS", "G", "gull.vq", 20, 60.0f, 500.0f) +
         Template("DOLPHINS", "D", "dolphin.vq", 10, 50.0f, 700.0f, "", {100.0f, 0.0f, 0.0f}));
    m_water.fHeight = 0.4f;
    LivingShell shell;
    navaltest::FixedExplosion blast;
    MovingVessel vessel;
    vessel.vcVelocity = {0.0f, 0.0f, 14.0f};
    const int nFrames = 30 * 600;
    // Every minute one member of each group is shot, caught by a blast,
    // rammed or struck by a bullet's body, in turn.
    constexpr int kEvery = 30 * 60;
    for (int i = 0; i < nFrames; ++i) {
        Step();
        if (i % kEvery == 0) {
            for (const char* pszGroup : {"G", "D"}) {
                CGR_AbstractGeneral::Group* pGroup = FindGroup(pszGroup);
                if (!pGroup || pGroup->members.empty())
                    continue;
                CGR_Ancestor* pMember = pGroup->members[size_t(os::Random::Next()) % pGroup->members.size()];
                auto* pGull = dynamic_cast<CGR_Gull*>(pMember);
                auto* pDolphin = dynamic_cast<CGR_Dolphin*>(pMember);
                switch ((i / kEvery) % 4) {
                case 0:
                    if (pGull)
                        pGull->OnHit(Shot(shell, pMember->m_vcPosition + float3{0.1f, 0.0f, -2.0f}));
                    else if (pDolphin)
                        pDolphin->OnHit(Shot(shell, pMember->m_vcPosition));
                    break;
                case 1:
                    blast.vcCentre = pMember->m_vcPosition + float3{9.0f, 1.0f, 0.0f};
                    if (pGull)
                        pGull->OnExplosionNear(blast);
                    else if (pDolphin)
                        pDolphin->OnExplosionNear(blast);
                    break;
                case 2:
                    if (pDolphin)
                        pDolphin->OnRammed(vessel);
                    break;
                default:
                    pMember->OnCollision(&shell, pMember->m_vcPosition - float3{0.0f, 0.0f, 1.0f});
                    break;
                }
            }
        }
        for (uint32_t g = 0; g < CGR_GeneralManager::Instance().GetGroupCount(); ++g)
            for (const CGR_Ancestor* pMember : CGR_GeneralManager::Instance().GetGroup(g).members)
                ASSERT_TRUE(IsFiniteMember(*pMember)) << "frame " << i;
    }
    // Most of the flock and some of the school live through it.
    ASSERT_NE(FindGroup("G"), nullptr);
    EXPECT_GE(FindGroup("G")->members.size(), 10u);
    ASSERT_NE(FindGroup("D"), nullptr);
    EXPECT_GT(CGR_Ancestor::GetEffectCount("SplashHuman"), 0u);
}

} // namespace
