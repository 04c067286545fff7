// Birds and dolphins: patrol areas, the bird's flight model and its hits,
// the dolphin's states, degenerate records, and a long run of a flock and a
// school stepped with the physics.
#include "AmbientFixture.h"

#include "ambient/CBirdUnit.h"
#include "ambient/CBirdsFacing.h"
#include "ambient/CBirdsSwarm.h"
#include "ambient/CDolphinFacing.h"
#include "ambient/CDolphinUnit.h"
#include "ambient/CDolphinsSwarm.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using ambienttest::AmbientFixture;
using ambienttest::TestShell;

// The value goes into the text unchecked, so a test can pass "nan" or "1e30" as easily as an
// ordinary number.
std::string Field(const char* pszName, const char* pszValue)
{
    return std::string("<") + pszName + " val=\"" + pszValue + "\"/>";
}

using Overrides = std::initializer_list<std::pair<const char*, const char*>>;

// A physics record of the fields in order, a few values overridden by name.
template <size_t N>
std::string Params(std::pair<const char*, const char*> (&fields)[N], Overrides overrides)
{
    std::string s = "<m_PhysParams>";
    for (auto& [pszName, pszValue] : fields) {
        // Replaces the value in the caller's array, which is built anew on each call. If a name is
        // listed twice the last value wins, and a name that matches no field is ignored, so a
        // misspelt override leaves the default in place.
        for (const auto& [pszOver, pszNew] : overrides)
            if (std::string(pszOver) == pszName)
                pszValue = pszNew;
        s += Field(pszName, pszValue);
    }
    return s + "</m_PhysParams>";
}

// Several tests compute their expected numbers from these defaults: mass 2 and acceleration 12
// give a thrust of 24, 10 hit points and an annihilation level of -50 decide how a bird dies, and
// the speed limit is 10. Change a value here and those expectations must follow.
std::string BirdParams(Overrides overrides = {})
{
    std::pair<const char*, const char*> fields[] = {
        {"m_fHitPoints", "10"},      {"m_fAnnihilateHitPoints", "-50"}, {"m_fAfterLifeTime", "3"},
        {"m_fPhysRad", "0.3"},       {"m_fMass", "2"},                  {"m_fLever", "0.2"},
        {"m_fMaxLinearAcceleration", "12"}, {"m_fMinLinearAcceleration", "2"}, {"m_fMaxAngularAcceleration", "1"},
        {"m_fDeltaAcceleration", "1"}, {"m_fLinearDamping", "0.02"},     {"m_fAngularDamping", "0.5"},
        {"m_fMaxLinearSpeed", "10"}, {"m_fMinLinearSpeed", "4"},        {"m_fMaxAngularSpeed", "1.5"},
        {"m_fMaxLeverYaw", "0.8"},   {"m_fMaxLeverPitch", "0.4"},       {"m_fClimbPitch", "-0.5"},
        {"m_fLandPitch", "0.5"},     {"m_fAniDelay", "0.6"},            {"m_fHoverInterval", "2"},
    };
    return Params(fields, overrides);
}

// The state test relies on the jump interval of 8 as the upper bound of the jump timer, and on the
// 10 hit points staying untouched.
std::string DolphinParams(Overrides overrides = {})
{
    std::pair<const char*, const char*> fields[] = {
        {"m_fHitPoints", "10"},      {"m_fAnnihilateHitPoints", "-50"}, {"m_fAfterLifeTime", "3"},
        {"m_fPhysRad", "0.5"},       {"m_fMass", "150"},                {"m_fLever", "1"},
        {"m_fBuoyancyLever", "0.1"}, {"m_fMaxLinearAcceleration", "6"}, {"m_fMinLinearAcceleration", "1"},
        {"m_fLinearDamping", "0.05"}, {"m_fAngularDamping", "0.5"},     {"m_fMaxLinearSpeed", "8"},
        {"m_fMinLinearSpeed", "2"},  {"m_fMaxAngularSpeed", "1"},       {"m_fMaxLeverYaw", "0.6"},
        {"m_fMaxLeverPitch", "0.3"}, {"m_fClimbPitch", "-0.4"},         {"m_fLandPitch", "0.4"},
        {"m_fAniDelay", "1"},        {"m_fHoverInterval", "3"},         {"m_fJumpInterval", "8"},
        {"m_fSplashVelThreshold", "2"},
    };
    return Params(fields, overrides);
}

// Both kinds share the patrol radius of 40 and the migration radius of 200, which tests repeat as
// plain numbers; only the heights differ between them.
std::string PatrolFields(const char* pszMin, const char* pszMax)
{
    return Field("m_fPatrolRad", "40") + Field("m_fMigrationRad", "200") + Field("m_fMigrationPeriod", "30") +
           Field("m_fMinHeight", pszMin) + Field("m_fMaxHeight", pszMax);
}

bool IsFinitePose(const float4x3& m)
{
    // isfinite rejects NaN as well as both infinities, in the axes and in the translation alike.
    for (const auto& row : m.m)
        for (const float f : row)
            if (!std::isfinite(f))
                return false;
    return true;
}

// Adds a fresh physics world to the registry fixture, since animals own physics bodies. Frame
// updates one swarm without stepping that world, so short tests place animals or call Fly by hand,
// while the long runs update the whole registry and step the physics themselves.
class AnimalTest : public AmbientFixture {
protected:
    void SetUp() override
    {
        AmbientFixture::SetUp();
        // Drops a world left by an earlier test, so that no actors carry over into this one.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
    }
    void TearDown() override
    {
        // The registry goes first because its units hold actors of the physics world; destroying
        // the world before them would leave those units with dead bodies.
        AmbientFixture::TearDown();
        PhysicsAPI::DestroyInstance();
    }
    // Loads one flock and one school. The count goes into both descriptions, so "3" means three
    // birds and three dolphins, each made when its swarm is placed.
    CLots& LoadAnimals(const std::string& sBird, const std::string& sDolphin, const char* pszCount = "3")
    {
        return Load(Swarm("CBirdsSwarm", "Flock", PatrolFields("20", "30")) +
                    Swarm("CDolphinsSwarm", "School", PatrolFields("-3", "-1")) + Facing("CBirdFacing", "bf") +
                    Facing("CDolphinFacing", "df") + Unit("CBirdUnit", "gull", sBird) +
                    Unit("CDolphinUnit", "dolphin", sDolphin) + Desc("gull", "Flock", "bf", pszCount) +
                    Desc("dolphin", "School", "df", pszCount));
    }
    CLots& LoadAnimals(const char* pszCount = "3") { return LoadAnimals(BirdParams(), DolphinParams(), pszCount); }
    // The index must be below the unit count and the swarm must hold birds, as the cast result is
    // dereferenced directly. The reference ends with the unit, which an update may remove.
    static CBirdUnit& BirdOf(CSwarm& swarm, uint32_t n = 0)
    {
        return *dynamic_cast<CBirdUnit*>(swarm.GetUnits()[n]);
    }
    static CDolphinUnit& DolphinOf(CSwarm& swarm, uint32_t n = 0)
    {
        return *dynamic_cast<CDolphinUnit*>(swarm.GetUnits()[n]);
    }
    // Running game time, shared by Frame and by the tests that step the physics, so that time
    // moves forward whichever way a test advances it.
    float m_fTime = 10.0f;
    void Frame(CSwarm& swarm, float dt = 0.05f)
    {
        m_fTime += dt;
        StepFrame(m_fTime, dt);
        swarm.Update(float4x3::Identity());
    }
};

TEST_F(AnimalTest, TheRegistryMakesTheAnimalKindsFromTheirClassNames)
{
    CLots& lots = LoadAnimals();
    EXPECT_NE(dynamic_cast<CBirdsSwarm*>(lots.FindTemplateSwarm("Flock")), nullptr);
    EXPECT_NE(dynamic_cast<CDolphinsSwarm*>(lots.FindTemplateSwarm("School")), nullptr);
    // The class id in the text is CBirdFacing while the type it creates is CBirdsFacing; the cast
    // checks the type that was really made.
    EXPECT_NE(dynamic_cast<CBirdsFacing*>(lots.FindFacing("bf")), nullptr);
    EXPECT_NE(dynamic_cast<CDolphinFacing*>(lots.FindFacing("df")), nullptr);
    auto* pBird = dynamic_cast<CBirdUnit*>(lots.FindTemplateUnit("gull"));
    auto* pDolphin = dynamic_cast<CDolphinUnit*>(lots.FindTemplateUnit("dolphin"));
    ASSERT_NE(pBird, nullptr);
    ASSERT_NE(pDolphin, nullptr);
    EXPECT_FLOAT_EQ(pBird->m_PhysParams.m_fHoverInterval, 2.0f);
    EXPECT_FLOAT_EQ(pDolphin->m_PhysParams.m_fSplashVelThreshold, 2.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<CBirdsSwarm*>(lots.FindTemplateSwarm("Flock"))->m_fMigrationRad, 200.0f);
    // Dolphins keep a suspended body from their load on; birds make theirs when enabled.
    EXPECT_TRUE(pDolphin->HasPhysics());
    EXPECT_FALSE(pBird->HasPhysics());
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
    ASSERT_NE(pFlock, nullptr);
    EXPECT_TRUE(BirdOf(*pFlock).HasPhysics());
    EXPECT_EQ(BirdOf(*pFlock).GetActor()->GetCollisionGroup(), CBirdUnit::kCollisionGroup);
    // Kinematic means the solver does not push the body: the bird's own flight model moves it and
    // the body is set to follow.
    EXPECT_TRUE(BirdOf(*pFlock).GetActor()->IsKinematic());
}

TEST_F(AnimalTest, PatrolPointsLieAroundTheSwarmAtTheKindsHeights)
{
    CLots& lots = LoadAnimals("6");
    // The height of 50 tells the two rules apart: birds must lie at 50 + 20 to 50 + 30, that is 70
    // to 80, while dolphins stay at -3 to -1.
    const float3 vcAt{300.0f, 50.0f, -200.0f};
    struct Case {
        const char* pszSwarm;
        float fMinY;
        float fMaxY;
    };
    // Bird heights are above the swarm; dolphin heights are absolute.
    for (const Case& c : {Case{"Flock", 70.0f, 80.0f}, Case{"School", -3.0f, -1.0f}}) {
        CSwarm* pSwarm = lots.PutSwarmAtPos(c.pszSwarm, "placed", vcAt);
        ASSERT_NE(pSwarm, nullptr);
        ASSERT_EQ(pSwarm->GetUnitCount(), 6u);
        auto* pPatrol = dynamic_cast<CPatrolSwarm*>(pSwarm);
        ASSERT_NE(pPatrol, nullptr);
        // The points are random, so many are drawn to test the bounds rather than one lucky value.
        for (int i = 0; i < 50; ++i) {
            const float3 p = pPatrol->PatrolPoint();
            EXPECT_LE(std::hypot(p.x - vcAt.x, p.z - vcAt.z), 40.0f + 1e-3f) << c.pszSwarm;
            EXPECT_GE(p.y, c.fMinY - 1e-3f) << c.pszSwarm;
            EXPECT_LE(p.y, c.fMaxY + 1e-3f) << c.pszSwarm;
        }
        // Units start at patrol points moved with the swarm and head for fresh ones.
        for (const CSwarmUnit* pUnit : pSwarm->GetUnits()) {
            const float3 p = pUnit->GetLocalMatrix().Translation();
            EXPECT_LE(std::hypot(p.x - vcAt.x, p.z - vcAt.z), 40.0f + 1e-3f) << c.pszSwarm;
            const auto* pPatrolUnit = dynamic_cast<const IPatrolUnit*>(pUnit);
            ASSERT_NE(pPatrolUnit, nullptr);
            // The first letter of the swarm name, F for Flock, selects the cast. A cast to the
            // wrong kind would give null, so a renamed swarm needs this test changed too.
            const float3 t = c.pszSwarm[0] == 'F' ? dynamic_cast<const CBirdUnit*>(pUnit)->GetTarget()
                                                  : dynamic_cast<const CDolphinUnit*>(pUnit)->GetTarget();
            EXPECT_GE(t.y, c.fMinY - 1e-3f) << c.pszSwarm;
            EXPECT_LE(t.y, c.fMaxY + 1e-3f) << c.pszSwarm;
        }
        pSwarm->Release();
    }
}

TEST_F(AnimalTest, ABirdWithItsTargetAheadFliesStraightWithFullThrust)
{
    CLots& lots = LoadAnimals("1");
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
    CBirdUnit& bird = BirdOf(*pFlock);
    // A placed bird starts at a random patrol point, so the pose is set by hand. The identity
    // rotation faces +z, and with the target straight ahead at the same height there is nothing to
    // turn or climb for.
    bird.SetLocalMatrix(float4x3(float3x3::Identity(), float3{0.0f, 25.0f, 0.0f}));
    bird.SetTarget(float3{0.0f, 25.0f, 500.0f});
    Frame(*pFlock);
    EXPECT_NEAR(bird.GetForce().x, 0.0f, 1e-4f);
    EXPECT_NEAR(bird.GetForce().y, 0.0f, 1e-4f);
    // Full acceleration times mass, 12 x 2 = 24, all of it along the flight direction.
    EXPECT_NEAR(bird.GetForce().z, 12.0f * 2.0f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        bird.Fly(0.02f);
    EXPECT_GT(bird.GetVelocity().z, 0.0f);
    EXPECT_NEAR(bird.GetVelocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(bird.GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(bird.GetBank(), 0.0f, 1e-5f);
    // The kinematic body follows the bird.
    EXPECT_NEAR(bird.GetActor()->GetGlobalPose().Translation().z, bird.GetPosition().z, 1e-4f);
}

TEST_F(AnimalTest, ABirdNeverFliesFasterThanItsLimitWhateverItsThrust)
{
    // With no damping the speed limit is the only brake left. One step of 0.02 s at 5000 would add
    // 100 to the speed, ten times the limit.
    CLots& lots = LoadAnimals(BirdParams({{"m_fMaxLinearAcceleration", "5000"}, {"m_fLinearDamping", "0"}}),
                              DolphinParams(), "1");
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
    CBirdUnit& bird = BirdOf(*pFlock);
    // A hit far harder than the thrust as well.
    TestShell shell;
    shell.vcVelocity = {0.0f, 0.0f, 800.0f};
    shell.fMass = 0.001f;
    ProjectileHitReport report;
    report.pProjectile = &shell;
    report.vcDirection = {1.0f, 0.0f, 0.0f};
    float fFastest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        // By step 100 the bird has long been at its limit, so the hit tries to push it beyond.
        if (i == 100)
            bird.OnHit(report);
        Frame(*pFlock, 0.02f);
        bird.Fly(0.02f);
        // Measured after each step, so a single step over the limit is caught even if the next one
        // corrects it.
        fFastest = std::max(fFastest, std::sqrt(Dot(bird.GetVelocity(), bird.GetVelocity())));
    }
    EXPECT_LE(fFastest, 10.0f + 1e-3f);
    // The lower bound shows that the limit was really approached; a bird that hardly moved would
    // pass the upper one alone.
    EXPECT_GT(fFastest, 9.0f);
}

TEST_F(AnimalTest, AGlidingBirdNosedDownLevelsOffAtTheSeaAndFlapsAgain)
{
    // A glide that neither times out nor ends for want of speed.
    CLots& lots =
        LoadAnimals(BirdParams({{"m_fHoverInterval", "1000"}, {"m_fMinLinearSpeed", "0"}}), DolphinParams(), "1");
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
    CBirdUnit& bird = BirdOf(*pFlock);
    // Forward and up are both tilted by 0.5 rad about x and stay perpendicular. At speed 8 the
    // bird sinks at 8 x sin 0.5, about 3.8 a second, so from a height of 3 it would meet the sea
    // in under a second.
    const float3 vcForward{0.0f, -std::sin(0.5f), std::cos(0.5f)};
    const float3 vcUp{0.0f, std::cos(0.5f), std::sin(0.5f)};
    bird.SetLocalMatrix(float4x3(float3x3(float3{1.0f, 0.0f, 0.0f}, vcUp, vcForward), float3{0.0f, 3.0f, 0.0f}));
    bird.SetTarget(float3{0.0f, 3.0f, 500.0f});
    Frame(*pFlock);
    // The rest of the test means nothing unless the glide has begun, so it stops here otherwise.
    ASSERT_TRUE(bird.IsGliding());
    bird.SetVelocity(vcForward * 8.0f);
    float fLowest = 3.0f;
    bool bFlapped = false;
    for (int i = 0; i < 100; ++i) {
        // Three flight steps of 0.02 make up one update of 0.06; the two must stay equal if either
        // is changed. The whole loop covers 6 seconds.
        for (int n = 0; n < 3; ++n) {
            bird.Fly(0.02f);
            fLowest = std::min(fLowest, bird.GetPosition().y);
        }
        Frame(*pFlock, 0.06f);
        // Remembers any flapping, because the bird may be gliding again by the end of the loop.
        bFlapped = bFlapped || !bird.IsGliding();
    }
    EXPECT_GE(fLowest, 0.0f) << "a live bird never dips below the sea";
    EXPECT_TRUE(bFlapped) << "at the sea it flaps again";
    EXPECT_NEAR(bird.GetActor()->GetGlobalPose().Translation().y, bird.GetPosition().y, 1e-4f);
}

TEST_F(AnimalTest, EachHitOnABirdMovesTheFlocksPatrolAreaWithinTheMigrationRadius)
{
    CLots& lots = LoadAnimals("3");
    const float3 vcAt{1000.0f, 0.0f, 1000.0f};
    auto* pFlock = dynamic_cast<CBirdsSwarm*>(lots.PutSwarmAtPos("Flock", "f", vcAt));
    ASSERT_NE(pFlock, nullptr);
    EXPECT_EQ(pFlock->GetMigrationOffset(), (float3{}));
    CBirdUnit& bird = BirdOf(*pFlock);
    TestShell shell;
    shell.fMass = 0.01f;
    shell.vcVelocity = {0.0f, 0.0f, 300.0f};
    ProjectileHitReport report;
    report.pProjectile = &shell;
    report.vcDirection = {0.0f, 0.0f, 1.0f};
    // The bird may already be moving when placed, so the test compares the change in velocity. No
    // frame runs between the hits, which leaves them as the only cause of that change.
    const float3 vcVelocity = bird.GetVelocity();
    float3 vcPrevious = pFlock->GetMigrationOffset();
    for (int nHit = 1; nHit <= 2; ++nHit) {
        bird.OnHit(report);
        const float3 vcOffset = pFlock->GetMigrationOffset();
        EXPECT_NE(vcOffset, vcPrevious) << nHit;
        // Measured from where the flock was placed and not from the previous offset, so repeated
        // hits must not carry the area ever further away.
        EXPECT_LE(std::hypot(vcOffset.x, vcOffset.z), 200.0f + 1e-3f) << nHit;
        EXPECT_EQ(vcOffset.y, 0.0f);
        // Every bird now heads for the moved patrol area.
        for (const CSwarmUnit* pUnit : pFlock->GetUnits()) {
            const float3 t = dynamic_cast<const CBirdUnit*>(pUnit)->GetTarget();
            EXPECT_LE(std::hypot(t.x - vcAt.x - vcOffset.x, t.z - vcAt.z - vcOffset.z), 40.0f + 1e-3f);
        }
        vcPrevious = vcOffset;
    }
    // Momentum 3 on a bird of mass 2, twice; hit points 10 - 2 x 3.
    EXPECT_NEAR(bird.GetVelocity().z - vcVelocity.z, 3.0f, 1e-4f);
    // Each hit has momentum 0.01 x 300 = 3 and costs as many hit points: 10, 7, 4. The velocity
    // gains 3 / 2 = 1.5 each time, 3 in all.
    EXPECT_NEAR(bird.m_PhysParams.m_fHitPoints, 4.0f, 1e-4f);
}

TEST_F(AnimalTest, ADeadBirdFallsAndIsRemovedAfterItsAfterLife)
{
    CLots& lots = LoadAnimals("2");
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
    CBirdUnit& dying = BirdOf(*pFlock, 0);
    CBirdUnit& annihilated = BirdOf(*pFlock, 1);
    // Below zero but above the annihilation level of -50, so this bird dies and falls, while the
    // other at -60 is past that level.
    dying.m_PhysParams.m_fHitPoints = -1.0f;
    annihilated.m_PhysParams.m_fHitPoints = -60.0f;
    // This update removes the second bird, so the reference to it must not be used from here on.
    Frame(*pFlock, 0.5f);
    // Below the annihilation level a bird goes at once.
    ASSERT_EQ(pFlock->GetUnitCount(), 1u);
    EXPECT_TRUE(dying.IsDead());
    // A dead bird has no thrust; what remains is its weight, -9.81 x 2 = -19.62.
    EXPECT_FLOAT_EQ(dying.GetForce().y, -9.81f * 2.0f);
    const float fHeight = dying.GetPosition().y;
    for (int i = 0; i < 10; ++i)
        dying.Fly(0.05f);
    EXPECT_LT(dying.GetPosition().y, fHeight);
    // Brings the time since death to 2.5 s, still short of 3, so the bird must remain.
    Frame(*pFlock, 2.0f);
    EXPECT_EQ(pFlock->GetUnitCount(), 1u);
    Frame(*pFlock, 1.0f);  // 3.5 s of an after-life of 3
    EXPECT_EQ(pFlock->GetUnitCount(), 0u);
}

TEST_F(AnimalTest, ADolphinSwimsTakesOffFliesAndReentersOneChangeAnUpdate)
{
    CLots& lots = LoadAnimals("1");
    CSwarm* pSchool = lots.PutSwarmAtPos("School", "s", float3{});
    CDolphinUnit& dolphin = DolphinOf(*pSchool);
    // The physics is not stepped in this test, so the dolphin is carried across the sea level at
    // height 0 by hand. Each move is followed by an update that lets the state react.
    auto placeAt = [&](float y) { dolphin.SetLocalMatrix(float4x3(float3x3::Identity(), float3{0.0f, y, 0.0f})); };
    placeAt(-2.0f);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::Swimming);
    // The jump timer starts run out: a new dolphin leaps at once.
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::TakingOff);
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::TakingOff);
    EXPECT_GT(dolphin.GetThrust().y, 0.0f);
    placeAt(2.0f);
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::Airborne);
    // A second update at the same height shows that the state holds until the dolphin is back
    // under water.
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::Airborne);
    placeAt(-2.0f);
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::Reentering);
    Frame(*pSchool);
    EXPECT_EQ(dolphin.GetState(), CDolphinUnit::Swimming);
    // Once swimming again the timer has a new value between 0 and the jump interval of 8, unlike
    // the run-out timer of a new dolphin.
    EXPECT_GE(dolphin.GetJumpTimer(), 0.0f);
    EXPECT_LE(dolphin.GetJumpTimer(), 8.0f);
    // Nothing harms a dolphin.
    dolphin.SetEnabled(true);
    TestShell shell;
    ProjectileHitReport report;
    report.pProjectile = &shell;
    // Goes through the signal of the physics body instead of calling the unit, so it covers
    // whatever is connected there. The default shell carries momentum 1 x 100, far more than 10
    // hit points would bear.
    dolphin.GetActor()->m_sigBulletHit.Emit(report);
    EXPECT_EQ(dolphin.m_PhysParams.m_fHitPoints, 10.0f);
}

TEST_F(AnimalTest, DegenerateRecordsKeepEveryPoseFinite)
{
    struct Case {
        const char* pszName;
        // An initializer_list does not own its elements. These live as long as the cases array
        // that is initialised with them, so a Case must not be copied out of this test.
        Overrides overrides;
    };
    // One list serves both kinds, so each name used here has to exist in both records or it would
    // be ignored for one of them. In the last case 1e30 / 1e-30 is beyond the range of float and
    // would become infinity.
    const Case cases[] = {
        {"no radius", {{"m_fPhysRad", "0"}}},
        {"no mass", {{"m_fMass", "0"}}},
        {"NaN thrust", {{"m_fMaxLinearAcceleration", "nan"}, {"m_fMinLinearAcceleration", "nan"}}},
        {"no limits", {{"m_fMaxLinearSpeed", "0"}, {"m_fMaxAngularSpeed", "0"}, {"m_fAniDelay", "0"}}},
        {"huge lever", {{"m_fLever", "1e30"}, {"m_fMass", "1e-30"}}},
    };
    for (const Case& c : cases) {
        CLots& lots = LoadAnimals(BirdParams(c.overrides), DolphinParams(c.overrides), "2");
        CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{});
        CSwarm* pSchool = lots.PutSwarmAtPos("School", "s", float3{});
        ASSERT_NE(pFlock, nullptr) << c.pszName;
        ASSERT_NE(pSchool, nullptr) << c.pszName;
        for (int i = 0; i < 100; ++i) {
            m_fTime += 0.05f;
            StepFrame(m_fTime, 0.05f);
            // Updates the whole registry, then steps the physics to the same time, so flight,
            // buoyancy and collisions all work on the odd values. A hundred rounds of 0.05 make 5
            // seconds.
            lots.Update(float4x3::Identity());
            PhysicsAPI::Instance().Step(m_fTime);
        }
        for (CSwarm* pSwarm : {pFlock, pSchool})
            for (const CSwarmUnit* pUnit : pSwarm->GetUnits()) {
                EXPECT_TRUE(IsFinitePose(pUnit->GetLocalMatrix())) << c.pszName;
                EXPECT_TRUE(IsFinitePose(pUnit->GetWorldMatrix())) << c.pszName;
            }
        // Each case starts from an empty registry. TearDown looks the registry up again, so
        // releasing it here does not release it twice.
        lots.Release();
    }
}

TEST_F(AnimalTest, TenMinutesOfAFlockAndASchoolKeepEveryPoseFinite)
{
    CLots& lots = LoadAnimals("4");
    CSwarm* pFlock = lots.PutSwarmAtPos("Flock", "f", float3{0.0f, 0.0f, 100.0f});
    CSwarm* pSchool = lots.PutSwarmAtPos("School", "s", float3{50.0f, 0.0f, 0.0f});
    ASSERT_NE(pFlock, nullptr);
    ASSERT_NE(pSchool, nullptr);
    const float dt = 0.1f;
    // The extremes start reversed so that the first bird sets both.
    float fHighest = -1e9f;
    float fLowest = 1e9f;
    // Ten minutes in steps of 0.1 s make 6000 rounds.
    for (int i = 0; i < int(600.0f / dt); ++i) {
        m_fTime += dt;
        StepFrame(m_fTime, dt);
        lots.Update(float4x3::Identity());
        PhysicsAPI::Instance().Step(m_fTime);
        for (const CSwarmUnit* pUnit : pFlock->GetUnits()) {
            // ASSERT ends the run at the first bad pose, whose frame number is the useful one;
            // later frames would only repeat the failure.
            ASSERT_TRUE(IsFinitePose(pUnit->GetLocalMatrix())) << "bird at frame " << i;
            fHighest = std::max(fHighest, pUnit->GetLocalMatrix().Translation().y);
            fLowest = std::min(fLowest, pUnit->GetLocalMatrix().Translation().y);
        }
        for (const CSwarmUnit* pUnit : pSchool->GetUnits())
            ASSERT_TRUE(IsFinitePose(pUnit->GetLocalMatrix())) << "dolphin at frame " << i;
    }
    // Nothing shoots at the animals here, so none may be lost along the way.
    EXPECT_EQ(pFlock->GetUnitCount(), 4u);
    EXPECT_EQ(pSchool->GetUnitCount(), 4u);
    // The birds keep roaming around their patrol heights.
    EXPECT_GT(fLowest, -100.0f);
    // The patrol heights are 20 to 30; the wide band leaves room for overshoot and catches only a
    // bird that has flown off for good.
    EXPECT_LT(fHighest, 150.0f);
}

} // namespace
