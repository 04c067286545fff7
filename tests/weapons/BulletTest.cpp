// Shells among physics bodies: the length of a step's ray, the paused step,
// who a shell may hit, the push it gives, the impact material, the flak
// fuse and the splash.
#include "ProjectileTarget.h"
#include "TorpedoSeaFixture.h"

#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/ProjectileHitReport.h"
#include "weapons/CBullet.h"
#include "weapons/CBulletManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace weaponstest {
namespace {

// People are found by their class's text.
const char kPersonKind[] = "CHumanObject::TYPEID";

class BulletTest : public TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        CurrentFrame().vcOrigin = float3{};
        // The clock starts at a fixed value, so launch times and lifetimes do not depend on the
        // test that ran before.
        CurrentFrame().fGameTime = 10.0f;
        m_pManager = CBulletManager::GetInstance();
        m_ammo.name = "test_shell";
        m_ammo.lifetime = 10.0f;
        m_ammo.mass = 1.0f;
        // Each sound has a distinct file name, because the tests tell the effects apart by
        // counting samples whose name contains a word.
        m_ammo.airSounds.splash_sound.Add(StringA("splash.wav"));
        m_ammo.airSounds.metal_clash_sound.Add(StringA("metal.wav"));
        m_ammo.airSounds.wood_clash_sound.Add(StringA("wood.wav"));
        m_ammo.airSounds.glass_clash_sound.Add(StringA("glass.wav"));
        m_ammo.airSounds.explosion_sound.Add(StringA("explosion.wav"));
    }
    void TearDown() override
    {
        // The profile holds the friendly fire bit, so it is destroyed here to keep one test's
        // setting out of the next.
        CProfileManager::DestroyInstance();
        TorpedoSeaFixture::TearDown();
    }

    CBullet* Shell(const float3& vcPosition, const float3& vcVelocity, CAbstractInteractiveObject* pShooter = nullptr)
    {
        CBullet* pBullet = m_pManager->CreateBullet(m_ammo, vcPosition, vcVelocity, m_ammo.mass,
                                                    CurrentFrame().fGameTime, 0.0f, CAmmoTypeManager::AMMO_PARAMS());
        // Side and shooter are set separately: the shell takes its side from the shooter, and
        // without one it keeps the side it was created with.
        if (pShooter)
            pBullet->SetRelation(pShooter->GetRelation());
        pBullet->SetShooter(pShooter);
        return pBullet;
    }
    // One walk of the live shells after the game time moved by the step.
    void Tick(float fStep)
    {
        // Both the clock and the frame's step are set, since the paused case depends on a step of
        // exactly zero.
        CurrentFrame().fGameTime += fStep;
        CurrentFrame().fStep = fStep;
        m_pManager->Update(float4x3::Identity());
    }
    bool IsLive(const CBullet* pBullet) const { return m_pManager->IsLive(pBullet); }
    uint32_t Explosions() const
    {
        // Only direct children of the root are counted, and explosions from earlier cases may
        // still be there, so callers compare the count before and after.
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            n += m_pRoot->GetChild(i)->GetTypeId() == CExplosion::TYPEID ? 1u : 0u;
        return n;
    }
    const CExplosion* LastExplosion() const
    {
        // The test comes before the decrement, so the unsigned index runs from the last child down
        // to 0 without wrapping. Null is returned when there is no explosion.
        for (uint32_t i = m_pRoot->GetChildCount(); i-- > 0;)
            if (m_pRoot->GetChild(i)->GetTypeId() == CExplosion::TYPEID)
                return static_cast<const CExplosion*>(m_pRoot->GetChild(i));
        return nullptr;
    }
    static void SetFriendlyFire(bool bOn)
    {
        // Taken by reference so the write reaches the profile; only the one bit changes and the
        // other options in the word stay as they are.
        uint32_t& dwWord = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.dwComplexity;
        dwWord = bOn ? (dwWord | CBullet::kFriendlyFireBit) : (dwWord & ~CBullet::kFriendlyFireBit);
    }

    CBulletManager* m_pManager = nullptr;
    CAmmoTypeManager::AMMO_TTX m_ammo;
};

// With a step of one second the speed equals the length of the ray. The body's near side is at
// 898, within reach of the first three speeds, yet only 999.4 may hit: the cut-off lies between
// 999.4 and 999.5.
TEST_F(BulletTest, ARayOfAThousandUnitsOrAShellAtRestEndsTheShellWithoutATest)
{
    struct Case {
        float fSpeed;
        bool bHit;
    } cases[] = {{999.4f, true}, {999.5f, false}, {2000.0f, false}, {0.0f, false}, {1e-7f, false}};
    for (const Case& c : cases) {
        auto* pBody = new Target(*m_pRoot, float3{0.0f, 5.0f, 900.0f}, 2.0f);
        CBullet* pBullet = Shell(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, c.fSpeed});
        const int32_t nLiveBefore = CBulletManager::GetLiveBulletCount();
        Tick(1.0f);
        EXPECT_EQ(pBody->nHits, c.bHit ? 1 : 0) << c.fSpeed;
        EXPECT_EQ(CBulletManager::GetLiveBulletCount(), nLiveBefore - 1) << "the shell ended at " << c.fSpeed;
        // A shell at rest gives a ray of no length, and dividing by that would spoil the position.
        // The ended shell can still be read because its entry stays in the pool.
        EXPECT_TRUE(std::isfinite(pBullet->GetBulletPosition().z)) << c.fSpeed;
        pBody->Release();
    }
}

TEST_F(BulletTest, APausedStepCastsNoRayButTheSeaTestStillRuns)
{
    // A body just below the shell and the sea's level just below the body:
    // a moving step strikes the body, a paused one reaches the sea past it.
    struct Case {
        float fStep;
        int nHits;
        bool bSplash;
    } cases[] = {{1.0f / 30.0f, 1, false}, {0.0f, 0, true}};
    // With a step of zero the clock stands still, yet the splash and the end of the shell are
    // expected, so the sea test must not be skipped together with the ray.
    for (const Case& c : cases) {
        auto* pBody = new Target(*m_pRoot, float3{0.0f, 0.05f, 0.0f}, 0.15f);
        // Cleared for each case, because the splash is counted exactly.
        m_sounds.samples.clear();
        CBullet* pBullet = Shell(float3{0.0f, 0.45f, 0.0f}, float3{0.0f, -1.0f, 0.0f});
        Tick(c.fStep);
        EXPECT_EQ(pBody->nHits, c.nHits) << c.fStep;
        EXPECT_EQ(pBullet->IsInWater(), c.bSplash) << c.fStep;
        EXPECT_EQ(m_sounds.Count("splash"), c.bSplash ? 1 : 0) << c.fStep;
        EXPECT_FALSE(IsLive(pBullet)) << c.fStep;
        pBody->Release();
    }
}

// Whether a body is struck depends on the sides, the profile's friendly fire bit, the shell's
// filter, the two kinds, and the body's object type and height. Each row changes few of these
// against a neighbour, so a failing name points to the rule concerned.
TEST_F(BulletTest, FriendlyShellsFlyThroughUnlessFriendlyFireCountsAndTheFilterIsOff)
{
    struct Case {
        const char* pszName;
        int32_t nShooterSide, nHitSide;
        CAbstract3DObject::TypeId pShooterKind, pHitKind;
        int32_t nHitObjectType;
        bool bFriendlyFire, bFilter, bTargetIsHit, bOtherTarget;
        float fHeight;
        bool bHit;
    };
    const auto none = CAbstract3DObject::kNoTypeId;
    const auto base = WorldTypeIds::kBase;
    const auto island = WorldTypeIds::kIsland;
    // Sides 0 and 0 are friends, 0 and 1 enemies. With friendly fire on, a friend is struck only
    // while the filter is off; a base still strikes an island of its own side. With the filter on
    // and another target set, an enemy of type 9 is passed at height 5 but struck at 0.5, or when
    // it is the target itself; type 7 is struck at height 5 too.
    const Case cases[] = {
        {"enemy", 0, 1, none, none, 0, false, false, false, false, 5.0f, true},
        {"friend, friendly fire on", 0, 0, none, none, 0, true, false, false, false, 5.0f, true},
        {"friend, friendly fire off", 0, 0, none, none, 0, false, false, false, false, 5.0f, false},
        {"friend, filtered", 0, 0, none, none, 0, true, true, false, false, 5.0f, false},
        {"base over its island", 0, 0, base, island, 0, false, false, false, false, 5.0f, true},
        {"island under another base's shell", 0, 0, none, island, 0, false, false, false, false, 5.0f, false},
        {"torpedo boat overflown", 0, 1, none, none, 9, true, true, false, true, 5.0f, false},
        {"torpedo boat low", 0, 1, none, none, 9, true, true, false, true, 0.5f, true},
        {"torpedo boat is the target", 0, 1, none, none, 9, true, true, true, false, 5.0f, true},
        {"other boat overflown", 0, 1, none, none, 7, true, true, false, true, 5.0f, true},
    };
    for (const Case& c : cases) {
        // Written for each row, on or off, because the profile keeps the bit from the row before.
        SetFriendlyFire(c.bFriendlyFire);
        auto* pShooter = new Target(*m_pRoot, float3{500.0f, 0.0f, 0.0f}, 1.0f, c.nShooterSide, c.pShooterKind);
        auto* pHit = new Target(*m_pRoot, float3{0.0f, c.fHeight, 20.0f}, 2.0f, c.nHitSide, c.pHitKind);
        pHit->SetObjectType(c.nHitObjectType);
        auto* pOther = new Target(*m_pRoot, float3{-500.0f, 0.0f, 0.0f}, 1.0f, c.nHitSide);
        // The step of 0.1 at speed 300 covers 30 units, past the body that spans z 18 to 22, so a
        // miss comes from the rules and not from the range.
        CBullet* pBullet = Shell(float3{0.0f, c.fHeight, 0.0f}, float3{0.0f, 0.0f, 300.0f}, pShooter);
        pBullet->EnableTargetFilter(c.bFilter);
        pBullet->SetTarget(c.bTargetIsHit ? pHit : c.bOtherTarget ? pOther : nullptr);
        Tick(0.1f);
        EXPECT_EQ(pHit->nHits, c.bHit ? 1 : 0) << c.pszName;
        EXPECT_EQ(IsLive(pBullet), !c.bHit) << c.pszName << ": a shell that passes flies on";
        for (CAbstract3DObject* p : {static_cast<CAbstract3DObject*>(pShooter), static_cast<CAbstract3DObject*>(pHit),
                                     static_cast<CAbstract3DObject*>(pOther)})
            p->Release();
        // Shells that passed are still live. Twenty seconds exceed the lifetime of 10 and clear
        // them before the next row, after the bodies are gone.
        Tick(20.0f);
    }
}

// The shooter stands in its own line of fire, between z 18 and 22, and the step covers 30 units.
// The shell goes right through it and must still be live afterwards.
TEST_F(BulletTest, AShellNeverStrikesItsShooter)
{
    auto* pShooter = new Target(*m_pRoot, float3{0.0f, 5.0f, 20.0f}, 2.0f, RELATION_FRIEND);
    CBullet* pBullet = Shell(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, 300.0f}, pShooter);
    Tick(0.1f);
    EXPECT_EQ(pShooter->nHits, 0);
    EXPECT_TRUE(IsLive(pBullet));
}

// The push is mass times speed, here 1 * 100 = 100. A free body of mass 10 gains 10. In the
// limited group a body of mass 1 gains 20 instead of 100, so the push is capped at 20. A held body
// stays still, but a person's held part is let go and gains 10.
TEST_F(BulletTest, AStruckBodyIsPushedByTheShellsMomentumWithinItsGroupsLimit)
{
    struct Case {
        const char* pszName;
        CAbstract3DObject::TypeId pKind;
        int nGroup;
        bool bKinematic;
        float fMass, fSpeedAfter;
    } cases[] = {
        {"free body", CAbstract3DObject::kNoTypeId, PhysicsAPI::GROUP_NAVAL, false, 10.0f, 10.0f},
        {"limited group", CAbstract3DObject::kNoTypeId, CBullet::kLimitedImpulseGroup, false, 1.0f, 20.0f},
        {"held body", CAbstract3DObject::kNoTypeId, PhysicsAPI::GROUP_NAVAL, true, 10.0f, 0.0f},
        {"ragdoll part", kPersonKind, PhysicsAPI::GROUP_HUMAN, true, 10.0f, 10.0f},
    };
    m_ammo.mass = 1.0f;
    // Bodies of the limited group take shells in this scene.
    PhysicsAPI::Instance().SetGroupCollision(PhysicsAPI::GROUP_BULLET, CBullet::kLimitedImpulseGroup, true);
    for (const Case& c : cases) {
        auto* pBody = new Target(*m_pRoot, float3{0.0f, 5.0f, 10.0f}, 1.0f, RELATION_ENEMY, c.pKind, c.nGroup,
                                 c.bKinematic);
        // Zero density with an explicit total sets the mass directly, so the expected speeds do
        // not depend on the size of the shape.
        pBody->pActor->UpdateMassFromShapes(0.0f, c.fMass);
        Shell(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, 100.0f});
        Tick(0.1f);
        ASSERT_EQ(pBody->nHits, 1) << c.pszName;
        EXPECT_NEAR(Length(pBody->pActor->GetLinearVelocitySDK()), c.fSpeedAfter, 0.01f) << c.pszName;
        // The reported direction must have unit length and not be the raw velocity of 100.
        EXPECT_NEAR(Length(pBody->last.vcDirection - float3{0.0f, 0.0f, 1.0f}), 0.0f, 1e-5f) << c.pszName;
        // The shell that hit has just been freed, and the last one freed heads the free list, so
        // its entry is found there. The cast gives both pointers the same base type for the
        // comparison.
        EXPECT_EQ(pBody->last.pProjectile, static_cast<IPhysOwner*>(m_pManager->GetBullet(uint32_t(m_pManager->GetFreeHead()))))
            << c.pszName;
        pBody->Release();
    }
}

// The first impact fixes the kind for the rest of the flight. A name holding both Glass and Metal
// counts as metal, and case matters: lower-case metal falls into the other kind.
TEST_F(BulletTest, TheImpactMaterialIsClassifiedOnceMetalBeforeWoodBeforeGlass)
{
    struct Case {
        const char* pszMaterial;
        int32_t nKind;
        const char* pszSound;
    } cases[] = {{"GlassMetal", CBullet::kMetal, "metal"},
                 {"DeckWood", CBullet::kWood, "wood"},
                 {"Glass_Bridge", CBullet::kGlass, "glass"},
                 {"metal", CBullet::kOtherMaterial, nullptr}};
    for (const Case& c : cases) {
        m_sounds.samples.clear();
        CBullet* pBullet = Shell(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, 100.0f});
        pBullet->PlayImpactEffects(float3{0.0f, 5.0f, 1.0f}, StringA(c.pszMaterial), float3{0.0f, 0.0f, -1.0f});
        EXPECT_EQ(pBullet->GetMaterialKind(), c.nKind) << c.pszMaterial;
        pBullet->PlayImpactEffects(float3{0.0f, 5.0f, 1.0f}, StringA("Wood"), float3{0.0f, 0.0f, -1.0f});
        EXPECT_EQ(pBullet->GetMaterialKind(), c.nKind) << c.pszMaterial << ": kept";
        // The second impact names wood but must repeat the first sound, which gives two of the
        // same. A shell of the other kind stays silent both times, so even that result is kept.
        EXPECT_EQ(m_sounds.samples.size(), c.pszSound ? 2u : 0u) << c.pszMaterial;
        if (c.pszSound) {
            EXPECT_EQ(m_sounds.Count(c.pszSound), 2) << c.pszMaterial;
        }
        Tick(20.0f);
    }
}

TEST_F(BulletTest, AFlakShellBurstsBesideAnEnemyAircraftOrAtItsLifetime)
{
    struct Case {
        const char* pszName;
        uint32_t dwClass;
        float3 vcAircraft;
        int32_t nAircraftSide;
        bool bExplodes;
        float fMinZ, fMaxZ;
        bool bOnCatapult = false;
    } cases[] = {
        {"passes an enemy", CAmmoTypeManager::kAirBurst, {0.0f, 60.0f, 200.0f}, RELATION_ENEMY, true, 200.0f, 230.0f},
        {"passes a friend", CAmmoTypeManager::kAirBurst, {0.0f, 60.0f, 200.0f}, RELATION_FRIEND, true, 390.0f, 410.0f},
        {"far from the enemy", CAmmoTypeManager::kAirBurst, {0.0f, 60.0f + 45.0f, 200.0f}, RELATION_ENEMY, true,
         390.0f, 410.0f},
        {"plain shell", CAmmoTypeManager::kShell, {0.0f, 60.0f, 200.0f}, RELATION_ENEMY, false, 390.0f, 410.0f},
        {"passes an enemy on its catapult", CAmmoTypeManager::kAirBurst, {0.0f, 60.0f, 200.0f}, RELATION_ENEMY, true,
         390.0f, 410.0f, true},
    };
    m_ammo.lifetime = 2.0f;
    // The plain shell carries this charge too, yet it is expected to end at its lifetime without
    // an explosion.
    m_ammo.explosion = 0.02f;
    for (const Case& c : cases) {
        m_ammo.ammo_class = c.dwClass;
        auto* pShooter = new Target(*m_pRoot, float3{500.0f, 0.0f, 0.0f}, 1.0f, RELATION_FRIEND);
        // The aircraft flies across the shell's path; its body is elsewhere.
        auto* pAircraft = new Target(*m_pRoot, c.vcAircraft, 1.0f, c.nAircraftSide, WorldTypeIds::kAirPlane);
        pAircraft->bOnCatapult = c.bOnCatapult;
        // The physics body is moved far away so the ray cannot strike it, and only the aircraft's
        // own position can trigger the burst.
        pAircraft->pActor->SetGlobalPosition(float3{-900.0f, 0.0f, 0.0f});
        pAircraft->Update(float4x3::Identity());
        const uint32_t nBefore = Explosions();
        // Back at the aircraft's height a second later, beside it.
        CBullet* pBullet = Shell(float3{0.0f, 60.0f, 0.0f}, float3{0.0f, 4.9f, 200.0f}, pShooter);
        float fEndZ = 0.0f;
        // Ninety steps of 1/30 make three seconds, beyond the lifetime, so the limit only stops a
        // shell that fails to end.
        for (int i = 0; i < 90 && IsLive(pBullet); ++i) {
            // Read before the step, so it holds the last position before the shell ended. It can
            // lag the burst by one step of about 6.7 units, which the margin of 10 below allows
            // for.
            fEndZ = pBullet->GetBulletPosition().z;
            Tick(1.0f / 30.0f);
        }
        EXPECT_FALSE(IsLive(pBullet)) << c.pszName;
        EXPECT_EQ(Explosions() - nBefore, c.bExplodes ? 1u : 0u) << c.pszName;
        // The count above does not stop the test when it fails, so the pointer is checked before
        // use.
        if (c.bExplodes && LastExplosion()) {
            EXPECT_GT(LastExplosion()->GetCentre().z, c.fMinZ) << c.pszName;
            EXPECT_LT(LastExplosion()->GetCentre().z, c.fMaxZ) << c.pszName;
        }
        // For the plain shell this is the only check of where it ended, as there is no explosion
        // to look at.
        EXPECT_GT(fEndZ, c.fMinZ - 10.0f) << c.pszName;
        pShooter->Release();
        pAircraft->Release();
    }
}

// The same dive runs without and with a charge: both must splash once and end, and only the
// charged shell may explode.
TEST_F(BulletTest, AShellEntersTheSeaAtItsSampledHeightExplodesThereWhenChargedAndEnds)
{
    for (const float fCharge : {0.0f, 0.05f}) {
        m_ammo.explosion = fCharge;
        m_sounds.samples.clear();
        const uint32_t nBefore = Explosions();
        CBullet* pBullet = Shell(float3{30.0f, 2.0f, 0.0f}, float3{0.0f, -10.0f, 40.0f});
        for (int i = 0; i < 30 && IsLive(pBullet); ++i)
            Tick(1.0f / 30.0f);
        ASSERT_FALSE(IsLive(pBullet)) << fCharge;
        EXPECT_TRUE(pBullet->IsInWater()) << fCharge;
        EXPECT_EQ(m_sounds.Count("splash"), 1) << fCharge;
        // This one stops the test on failure, because the lines below use the explosion without a
        // null check.
        ASSERT_EQ(Explosions() - nBefore, fCharge > 0.0f ? 1u : 0u) << fCharge;
        if (fCharge > 0.0f) {
            const float3 p = LastExplosion()->GetCentre();
            // The burst must sit on the water height sampled at its own x and z, not on a flat sea
            // level. The x stays at 30, since the velocity has no part along it.
            EXPECT_NEAR(p.y, m_pWater->GetWaterHeight(p.x, p.z), 1e-4f);
            EXPECT_NEAR(p.x, 30.0f, 1e-4f);
        }
    }
}

// The tracer waits for its start time, and a handle of -1 means none is running. The two ticks
// show the delay lies between 0.04 and 0.08 seconds. By then the shell has flown 24 units, still
// short of the body's near side at 38, so the start is seen before the hit.
TEST_F(BulletTest, ADelayedTracerStartsAfterItsDelayAndEndsWithTheShellsHitAndSound)
{
    m_ammo.tracers[0].tracerSize = float2{6.0f, 0.2f};
    auto* pBody = new Target(*m_pRoot, float3{0.0f, 5.0f, 40.0f}, 2.0f);
    CBullet* pBullet = Shell(float3{0.0f, 5.0f, 0.0f}, float3{0.0f, 0.0f, 300.0f});
    const float fNow = CurrentFrame().fGameTime;
    pBullet->StartTracer(true, true, fNow);
    EXPECT_FLOAT_EQ(pBullet->GetTracerStartTime(), fNow + CBullet::kTracerDelay);
    EXPECT_EQ(pBullet->GetTracerHandle(), -1);
    Tick(0.04f);
    EXPECT_EQ(pBullet->GetTracerHandle(), -1) << "not before its start";
    Tick(0.04f);
    EXPECT_NE(pBullet->GetTracerHandle(), -1);
    // The start time goes back to zero once the tracer runs, so it is not started a second time.
    EXPECT_FLOAT_EQ(pBullet->GetTracerStartTime(), 0.0f);
    // Cleared after the start, so the single explosion sound counted below belongs to the end of
    // the flight.
    m_sounds.samples.clear();
    for (int i = 0; i < 10 && IsLive(pBullet); ++i)
        Tick(0.04f);
    EXPECT_EQ(pBody->nHits, 1);
    EXPECT_EQ(pBullet->GetTracerHandle(), -1) << "the tracer ends with the shell";
    EXPECT_EQ(m_sounds.Count("explosion"), 1) << "a tracer's end is heard";
}

} // namespace
} // namespace weaponstest
