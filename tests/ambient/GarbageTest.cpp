// Floating garbage: buoyancy, mass points, scattering, damage, breaking into
// fragments, and its physics suspended far from the camera.
#include "AmbientFixture.h"

#include "ambient/CGarbageSwarm.h"
#include "ambient/CGarbageUnit.h"
#include "config/ICamera.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ambienttest::AmbientFixture;
using ambienttest::TestShell;

// A camera whose eye the tests move directly, since the distance from the eye to a unit decides
// whether its physics runs. SetOrigin is ignored, so nothing but a write to vcEye moves it.
struct EyeCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 vcEye;
};

// Gives each test a fresh physics instance and a camera it can place. Units get their bodies from
// that instance, so it must be initialised before any garbage is placed.
class GarbageTest : public AmbientFixture {
protected:
    void SetUp() override
    {
        AmbientFixture::SetUp();
        // Dropping any earlier instance first keeps actors left by another test out of this one.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        CurrentFrame().pCamera = &m_camera;
    }
    void TearDown() override
    {
        // The base fixture is torn down while the physics instance still exists; only then is the
        // instance destroyed. The frame's camera pointer is cleared because m_camera dies with the
        // fixture.
        AmbientFixture::TearDown();
        PhysicsAPI::DestroyInstance();
        CurrentFrame().pCamera = nullptr;
    }
    static std::string GarbageUnitFields()
    {
        // The two mass points are uneven on purpose: 30 at (1, 0, 0) and 10 at (-1, 2, 0), so a
        // centre of mass that ignored the weights would come out at (0, 1, 0) and be noticed. The
        // enable distance of 100, the 10 hit points and the threshold of 20 are the numbers the
        // later tests are built around.
        return "<m_fEnableDistance val=\"100\"/><m_fPhysRad val=\"0.5\"/>"
               "<m_fHitPoints val=\"10\"/><m_fImpactThreshold val=\"20\"/>"
               "<m_sFragments>F</m_sFragments><m_sMaterial>wood</m_sMaterial>"
               "<m_vecPoint><m_vcLocalPos><x val=\"1\"/><y val=\"0\"/><z val=\"0\"/></m_vcLocalPos><m_fRad val=\"0.3\"/>"
               "<m_fMass val=\"30\"/></m_vecPoint>"
               "<m_vecPoint><m_vcLocalPos><x val=\"-1\"/><y val=\"2\"/><z val=\"0\"/></m_vcLocalPos><m_fRad val=\"0.3\"/>"
               "<m_fMass val=\"10\"/></m_vecPoint>";
    }
    // Loads the garbage swarm G together with the fragment swarm F that its units name in
    // m_sFragments. F has to be among the templates, or a breaking unit would have nothing to
    // place.
    CLots& LoadGarbage(const char* pszCount = "4")
    {
        return Load(Swarm("CGarbageSwarm", "G", "<m_fPatrolRad val=\"20\"/>") +
                    Swarm("CFragmentsSwarm", "F") + Facing("CUnitFacing", "gf") + Facing("CUnitFacing", "ff") +
                    Unit("CGarbageUnit", "N", GarbageUnitFields()) +
                    Unit("CFragmentUnit", "bit", "<m_fLifeTime val=\"3\"/>") + Desc("N", "G", "gf", pszCount) +
                    Desc("bit", "F", "ff", "5"));
    }

    EyeCamera m_camera;
};

TEST_F(GarbageTest, BuoyancyOfOnePoint)
{
    const float R = 0.5f;
    // With R = 0.5 this is 0.25 * 4 * 9810 = 9810 per unit of submerged height. The expected force
    // is that height, depth + R limited to the range 0 to 2R, times this base, times a factor
    // running from 0.9 at u = 0 to 1 at u = 1.
    const float fBase = R * R * 4.0f * 9810.0f;
    struct Case {
        float fDepth;
        float u;
        float fExpected;
    };
    // Depth is positive downwards. For depth 0.25 and u 0.5 the submerged height is 0.75, giving
    // 0.75 * 9810 * 0.95, about 6989.6. A NaN depth must yield zero force, so that it does not
    // spread into the physics.
    const Case cases[] = {
        {-R, 0.3f, 0.0f},                 // touching the surface from above
        {-2.0f * R, 1.0f, 0.0f},          // out of the water
        {0.0f, 0.0f, R * fBase * 0.9f},   // centre at the surface
        {0.0f, 1.0f, R * fBase * 1.0f},
        {0.25f, 0.5f, (0.25f + R) * fBase * 0.95f},
        {10.0f, 1.0f, 2.0f * R * fBase},  // deep: capped at full submersion
        {NAN, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CGarbageUnit::BuoyancyForce(c.fDepth, R, c.u), c.fExpected, 1e-2f) << c.fDepth;
}

TEST_F(GarbageTest, MassPropertiesOfThePoints)
{
    CLots& lots = LoadGarbage();
    auto* pUnit = dynamic_cast<CGarbageUnit*>(lots.FindTemplateUnit("N"));
    ASSERT_NE(pUnit, nullptr);
    // The total is 30 + 10 = 40. The centre is the weighted mean: x = (30 * 1 - 10 * 1) / 40 = 0.5
    // and y = (10 * 2) / 40 = 0.5.
    EXPECT_FLOAT_EQ(pUnit->GetTotalMass(), 40.0f);
    EXPECT_NEAR(pUnit->GetCentreOfMass().x, 0.5f, 1e-6f);
    EXPECT_NEAR(pUnit->GetCentreOfMass().y, 0.5f, 1e-6f);
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<root><m_sName>empty</m_sName></root>"));
    doc.SetTransferMode(EDAX_MODE_FILES);
    // A unit without mass points has zero total mass, so the weighted mean would be 0 / 0. Its
    // centre must come out as the origin instead.
    CGarbageUnit empty;
    empty.LoadXml(doc);
    EXPECT_EQ(empty.GetTotalMass(), 0.0f);
    EXPECT_EQ(empty.GetCentreOfMass(), (float3{}));
}

TEST_F(GarbageTest, PlacedUnitsAreScatteredWithinThePatrolRadiusAndFollowTheSwarm)
{
    CLots& lots = LoadGarbage("8");
    const float3 vcAt{500.0f, 0.0f, -300.0f};
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", vcAt);
    ASSERT_NE(pSwarm, nullptr);
    ASSERT_EQ(pSwarm->GetUnitCount(), 8u);
    for (const CSwarmUnit* pUnit : pSwarm->GetUnits()) {
        const float3 d = pUnit->GetLocalMatrix().Translation() - vcAt;
        // Scattering is horizontal only: the radius is checked in x and z, while the height must
        // stay that of the placing point.
        EXPECT_LE(std::sqrt(d.x * d.x + d.z * d.z), 20.0f + 1e-3f);
        EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    }
    const float3 vcBefore = pSwarm->GetUnits()[0]->GetLocalMatrix().Translation();
    float4x3 m = pSwarm->GetTransform();
    // Units keep their offsets from the swarm, so moving it by 10 along z must move an already
    // scattered unit by the same 10.
    m.SetTranslation(vcAt + float3{0.0f, 0.0f, 10.0f});
    pSwarm->SetTransform(m);
    const float3 vcAfter = pSwarm->GetUnits()[0]->GetLocalMatrix().Translation();
    EXPECT_NEAR(vcAfter.z - vcBefore.z, 10.0f, 1e-3f);
}

TEST_F(GarbageTest, HitsPushAndDamageAboveTheThresholdOnly)
{
    CLots& lots = LoadGarbage("1");
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{});
    auto* pUnit = dynamic_cast<CGarbageUnit*>(pSwarm->GetUnits()[0]);
    ASSERT_NE(pUnit, nullptr);
    // Enabling the unit is what gives it a physics body here; the assertion after it makes sure
    // the hits have something to push.
    pUnit->SetEnabled(true);
    ASSERT_TRUE(pUnit->HasPhysics());
    TestShell shell;
    ProjectileHitReport report;
    report.pProjectile = &shell;
    report.vcDirection = float3{0.0f, 0.0f, 1.0f};
    // Impulse 1 x 15 is below the threshold of 20: no damage.
    shell.vcVelocity = float3{0.0f, 0.0f, 15.0f};
    pUnit->OnHit(report);
    EXPECT_FLOAT_EQ(pUnit->GetHitPoints(), 10.0f);
    // The material sound is played even though this hit is too weak to do damage.
    EXPECT_EQ(shell.sPlayedMaterial, StringA("wood"));
    // Impulse 30: 10 over, half to all of it taken.
    shell.vcVelocity = float3{0.0f, 0.0f, 30.0f};
    pUnit->OnHit(report);
    // The loss is between 5 and 10 of the 10 hit points, so between 0 and 5 remain. The share is
    // random, hence a range and not a value.
    EXPECT_LE(pUnit->GetHitPoints(), 5.0f + 1e-4f);
    EXPECT_GE(pUnit->GetHitPoints(), 0.0f - 1e-4f);
    // Other kinds of hit are ignored.
    const float fKept = pUnit->GetHitPoints();
    // The shell keeps its velocity of 30, which would do damage as an ordinary hit; only the kind
    // differs.
    report.dwKind = 7;
    pUnit->OnHit(report);
    EXPECT_EQ(pUnit->GetHitPoints(), fKept);
}

TEST_F(GarbageTest, BrokenUnitPlacesItsFragmentsUnderItsOwnName)
{
    CLots& lots = LoadGarbage("1");
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{5.0f, 0.0f, 5.0f});
    auto* pUnit = dynamic_cast<CGarbageUnit*>(pSwarm->GetUnits()[0]);
    ASSERT_NE(pUnit, nullptr);
    // Negative hit points only mark the unit as broken. The following lots update removes it from
    // its swarm and places the fragments, so pUnit is not used after that.
    pUnit->SetHitPoints(-1.0f);
    StepFrame(10.0f, 0.1f);
    lots.Update(float4x3::Identity());
    EXPECT_EQ(pSwarm->GetUnitCount(), 0u);
    // The placed name joins the unit's name N and the fragment swarm's name F with an underscore.
    CSwarm* pFragments = lots.FindPlacedSwarm("N_F");
    ASSERT_NE(pFragments, nullptr);
    EXPECT_EQ(pFragments->GetUnitCount(), 5u);
}

TEST_F(GarbageTest, PhysicsIsSuspendedBeyondTheEnableDistance)
{
    CLots& lots = LoadGarbage("1");
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{});
    auto* pUnit = dynamic_cast<CGarbageUnit*>(pSwarm->GetUnits()[0]);
    ASSERT_NE(pUnit, nullptr);
    // The unit was scattered up to 20 from the swarm's centre, so the eye is placed relative to
    // the unit itself. That makes the distances exactly 50, 150 and 0 against the enable distance
    // of 100.
    const float3 vcAt = pUnit->GetLocalMatrix().Translation();
    m_camera.vcEye = vcAt + float3{0.0f, 0.0f, 50.0f};
    StepFrame(10.0f, 0.0f);
    pSwarm->Update(float4x3::Identity());
    EXPECT_TRUE(pUnit->IsEnabled());
    ASSERT_TRUE(pUnit->HasPhysics());
    EXPECT_TRUE(pUnit->GetActor()->IsCollisionEnabled());
    m_camera.vcEye = vcAt + float3{0.0f, 0.0f, 150.0f};
    pSwarm->Update(float4x3::Identity());
    EXPECT_FALSE(pUnit->IsEnabled());
    // Suspending keeps the actor: collision is switched off and the body put to sleep, and the
    // same unit can be enabled again later.
    EXPECT_FALSE(pUnit->GetActor()->IsCollisionEnabled());
    EXPECT_TRUE(pUnit->GetActor()->IsSleeping());
    m_camera.vcEye = vcAt;
    pSwarm->Update(float4x3::Identity());
    EXPECT_TRUE(pUnit->IsEnabled());
    EXPECT_TRUE(pUnit->GetActor()->IsCollisionEnabled());
}

TEST_F(GarbageTest, PlacedCopiesCarryTheSplashEffectNoKeyFills)
{
    CLots& lots = LoadGarbage("2");
    auto* pTemplate = dynamic_cast<CGarbageUnit*>(lots.FindTemplateUnit("N"));
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_TRUE(pTemplate->m_sSplashEffect.IsEmpty());
    // The field is set on the units held by the template swarm, not on the template unit, because
    // those are what placing copies. It must be done before PutSwarmAtPos, as no XML key could
    // supply the value.
    for (CSwarmUnit* pUnit : lots.FindTemplateSwarm("G")->GetUnits())
        dynamic_cast<CGarbageUnit&>(*pUnit).m_sSplashEffect = "splash";
    CSwarm* pSwarm = lots.PutSwarmAtPos("G", "G_0", float3{});
    ASSERT_NE(pSwarm, nullptr);
    for (const CSwarmUnit* pUnit : pSwarm->GetUnits())
        EXPECT_EQ(dynamic_cast<const CGarbageUnit&>(*pUnit).m_sSplashEffect, StringA("splash"));
}

} // namespace
