// The foam spot a sinking hull lays on the sea: its water effect follows the
// hull's place, heading and size and runs as deep as the hull has gone; it
// ends with its vessel, with a half of a broken one, or on its own.
#include "SeaSceneFixture.h"

#include "water/WaterEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using navaltest::SeaSceneFixture;

namespace {

// The tests give a vessel foam spot descriptions, let the sea update its effects and read back
// what the effects were set to. MakeFoamSpots looks each name up in the water's effect library, so
// SetUp adds the entry before a test makes a vessel. From then on the sea's UpdateEffects drives a
// spot, and the vessel itself needs no update for it. A spot hands out its effect through
// GetEffect, which gives null once that effect has ended, whichever side ended it. Breaking a hull
// takes the longer way, through Divide, the vessel's Update and the two halves.
constexpr const char* kFoamEffect = "foam_spot_test";

// The defaults fit most cases: full progress of 0.8 at a depth of 20, and a turn of (1, 0), which
// adds no rotation to the hull's heading.
NavalFoamSpotDescription SpotOf(const char* pszEffect, const float3& vcScale, float fDepth = 20.0f,
                                float fProgress = 0.8f, const float2& vcTurn = {1.0f, 0.0f})
{
    NavalFoamSpotDescription d;
    d.water_effect = pszEffect;
    d.scale_multiplier = vcScale;
    d.critical_depth = fDepth;
    d.critical_progress = fProgress;
    d.direction_offset = vcTurn;
    return d;
}

// A hull 8 wide, 6 high and 60 long with its centre of mass at its origin.
class SpotVessel : public CNavalObject {
public:
    SpotVessel()
    {
        SetName("Spot");
        SetHP(1000.0f, 1000.0f);
        control_without_team = true;
        // These bounds are where the spot takes its size from, so the expected scales below depend
        // on them.
        m_vcPhysBounds = AABB{float3{-4.0f, -3.0f, -30.0f}, float3{4.0f, 3.0f, 30.0f}};
    }
    // Sets the three axes and the place directly, which lets a test put the hull bow down or
    // upside down.
    void Place(const float3& x, const float3& y, const float3& z, const float3& at)
    {
        SetLocalMatrix(float4x3(x, y, z, at));
    }
    void AddHalves()
    {
        // The unions below name these parts by their position in the list, 0 and 1, so the parts
        // are added in that order. One weld joins the two unions, and each union brings a spot of
        // its own for its half.
        for (uint32_t i = 0; i < 2; ++i) {
            HullPart part;
            part.m_pObject = new CAbstract3DObject();
            AttachChild(part.m_pObject);
            hull_part.AddTail(part);
        }
        weld.AddTail(Weld{});
        for (uint32_t i = 0; i < 2; ++i) {
            HullUnion u;
            u.part.AddTail(i);
            u.foam_spot.Add(SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f}));
            hull_union.AddTail(u);
        }
    }
};

// Keeps the order of the list, which matters because the vessel makes its spots from the last
// description to the first.
ARRAY<NavalFoamSpotDescription> SpotsOf(std::initializer_list<NavalFoamSpotDescription> list)
{
    ARRAY<NavalFoamSpotDescription> a;
    for (const NavalFoamSpotDescription& d : list)
        a.Add(d);
    return a;
}

// The largest difference of any one element, so that a single limit holds for all nine.
float MaxDifference(const float3x3& a, const float3x3& b)
{
    float f = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f = std::max(f, std::fabs(a.m[r][c] - b.m[r][c]));
    return f;
}

class NavalFoamSpotTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        WATER_EFFECT effect;
        // Spots find the effect by this name; a description with another name gets no spot.
        effect.sName = kFoamEffect;
        effect.duration = 20.0f;
        m_pWater->m_lstEffectLibrary.AddTail(effect);
    }
    // Counts what runs on the whole sea, whichever vessel it belongs to.
    uint32_t Running() const { return m_pWater->m_lstRunningEffects.GetSize(); }
};

TEST_F(NavalFoamSpotTest, EachDescriptionNamingAKnownEffectPlaysOneSpotLastToFirst)
{
    SpotVessel vessel;
    // The empty and the unknown name are passed over without leaving a gap. Of the two that
    // remain, the fourth description comes first, so spot 0 has the z-multiplier 0.05 and spot 1
    // has 0.1.
    vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 2.0f, 0.1f}), SpotOf("", {1, 1, 1}),
                                  SpotOf("no_such_effect", {1, 1, 1}), SpotOf(kFoamEffect, {1.0f, 1.0f, 0.05f})}));
    ASSERT_EQ(vessel.GetFoamSpots().size(), 2u);
    EXPECT_EQ(Running(), 2u);
    EXPECT_FLOAT_EQ(vessel.GetFoamSpots()[0]->desc.scale_multiplier.z, 0.05f);
    EXPECT_FLOAT_EQ(vessel.GetFoamSpots()[1]->desc.scale_multiplier.z, 0.1f);
    for (const auto& pSpot : vessel.GetFoamSpots()) {
        ASSERT_NE(pSpot->GetEffect(), nullptr);
        EXPECT_EQ(pSpot->GetEffect()->sName, StringA(kFoamEffect));
        // The size is the span of the bounds: 4 - (-4) = 8 wide, 6 high and 60 long.
        EXPECT_EQ(pSpot->vcExtents, (float3{8.0f, 6.0f, 60.0f}));
    }
}

TEST_F(NavalFoamSpotTest, TheSpotFollowsTheHullsPlaceSizeAndDepthEveryFrame)
{
    // Sine and cosine of 60 degrees, for the hull that goes down by the bow.
    const float s = std::sin(std::numbers::pi_v<float> / 3.0f);
    const float c = 0.5f;
    struct Case {
        const char* pszWhat;
        float3 x, y, z;
        float fHeight;
        float3 vcMultiplier;
        // Length, then the y-multiplier as given, then width. Level with 0.1 this is 60 x 0.1 = 6
        // and 14 x 0.1 / 2 = 0.7. The length never falls below the width: 60 x 0.05 = 3 is raised
        // to 7. Bow down, the length is (0.866 x 6 + 0.5 x 60) x 0.1, about 3.52.
        float3 vcScale;
        // Depth over critical depth, limited to 0..1, times the critical progress: 10 / 20 x 0.8 =
        // 0.4, and from 20 down it stays at 0.8. At or above the sea level it is 0.
        float fProgress;
    };
    // Length = 60 x z-multiplier when level; width = (8 + 6) x x-multiplier / 2.
    const Case cases[] = {
        {"afloat", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f, {0.1f, 2.0f, 0.1f}, {6.0f, 2.0f, 0.7f}, 0.0f},
        {"at the sea level", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0f, {0.1f, 2.0f, 0.1f}, {6.0f, 2.0f, 0.7f}, 0.0f},
        {"half the critical depth down", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -10.0f, {0.1f, 2.0f, 0.1f},
         {6.0f, 2.0f, 0.7f}, 0.4f},
        {"below the critical depth", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -50.0f, {0.1f, 2.0f, 0.1f}, {6.0f, 2.0f, 0.7f},
         0.8f},
        {"shorter than wide", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -10.0f, {1.0f, 1.0f, 0.05f}, {7.0f, 1.0f, 7.0f}, 0.4f},
        // Bow down by 60 degrees: its height and half its length lie on the sea.
        {"going down by the bow", {1, 0, 0}, {0, c, s}, {0, -s, c}, -10.0f, {0.1f, 2.0f, 0.1f},
         {(s * 6.0f + c * 60.0f) * 0.1f, 2.0f, 0.7f}, 0.4f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pszWhat);
        SpotVessel vessel;
        // The spot is made while the hull is level at the origin, so the values checked later can
        // only come from the update after the move.
        vessel.Place(float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}, float3{});
        vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, k.vcMultiplier)}));
        ASSERT_EQ(vessel.GetFoamSpots().size(), 1u);
        // The effect's own frame moves it along with the hull.
        vessel.Place(k.x, k.y, k.z, float3{10.0f, k.fHeight, 20.0f});
        m_pWater->UpdateEffects();
        const WATER_EFFECT* pEffect = vessel.GetFoamSpots()[0]->GetEffect();
        ASSERT_NE(pEffect, nullptr);
        EXPECT_FLOAT_EQ(pEffect->vcPos.x, 10.0f);
        // The effect's place is flat: its y holds the hull's z, and the hull's height goes into
        // the progress instead.
        EXPECT_FLOAT_EQ(pEffect->vcPos.y, 20.0f);
        EXPECT_NEAR(pEffect->vcScale.x, k.vcScale.x, 1e-4f);
        EXPECT_NEAR(pEffect->vcScale.y, k.vcScale.y, 1e-4f);
        EXPECT_NEAR(pEffect->vcScale.z, k.vcScale.z, 1e-4f);
        EXPECT_NEAR(pEffect->m_fProgress, k.fProgress, 1e-5f);
    }
}

TEST_F(NavalFoamSpotTest, TheSpotTurnsWithTheHullItsOwnTurnAndACapsizedHull)
{
    const float kPi = std::numbers::pi_v<float>;
    struct Case {
        const char* pszWhat;
        float3 x, y, z;
        // A direction, not an angle: (1, 1) turns the spot by 45 degrees.
        float2 vcTurn;
        float3x3 mExpected;
    };
    // Heading along x is the effect's unrotated position, and heading along z is a quarter turn
    // from it. The capsized hull has the same heading as the first but its up axis points down,
    // which turns the spot half way round.
    const Case cases[] = {
        {"heading along x", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 0}, float3x3::Identity()},
        {"heading along z", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0}, MatrixRotationY3x3(-kPi / 2.0f)},
        {"capsized heading along x", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {1, 0}, MatrixRotationY3x3(-kPi)},
        {"turned by its own offset", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1, 1}, MatrixRotationY3x3(kPi / 4.0f)},
    };
    for (const Case& k : cases) {
        SpotVessel vessel;
        vessel.Place(k.x, k.y, k.z, float3{});
        vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f}, 20.0f, 0.8f, k.vcTurn)}));
        ASSERT_EQ(vessel.GetFoamSpots().size(), 1u);
        m_pWater->UpdateEffects();
        const WATER_EFFECT* pEffect = vessel.GetFoamSpots()[0]->GetEffect();
        ASSERT_NE(pEffect, nullptr) << k.pszWhat;
        // Holds for the identity case too: the rotation is switched on even where it changes
        // nothing.
        EXPECT_TRUE(pEffect->m_bRotate) << k.pszWhat;
        // Matrices are compared and not angles, since -pi and pi are the same rotation.
        EXPECT_LT(MaxDifference(pEffect->m_mRotation, k.mExpected), 1e-5f) << k.pszWhat;
    }
}

TEST_F(NavalFoamSpotTest, TheSpotEndsWithItsVesselOnItsOwnOrWithTheSea)
{
    // Released with the vessel: its effect leaves the sea at once.
    {
        // Made on the heap because Release ends it; the vessels further down live on the stack and
        // end with their block.
        auto* pVessel = new SpotVessel();
        m_pRoot->AttachChild(pVessel);
        pVessel->MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f})}));
        ASSERT_EQ(Running(), 1u);
        pVessel->Release();
        EXPECT_EQ(Running(), 0u);
        // The sea must be able to update once more after the vessel is gone, without reaching back
        // to it.
        m_pWater->UpdateEffects();
    }
    // An effect let run past its end is forgotten, and the vessel ends after it.
    {
        SpotVessel vessel;
        // At 40 down the depth counts as its full 20, so the progress becomes 1.5, past the
        // effect's end at 1. The next update therefore takes the effect off the sea.
        vessel.Place(float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}, float3{0.0f, -40.0f, 0.0f});
        vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f}, 20.0f, 1.5f)}));
        ASSERT_EQ(Running(), 1u);
        m_pWater->UpdateEffects();
        EXPECT_EQ(Running(), 0u);
        EXPECT_EQ(vessel.GetFoamSpots()[0]->GetEffect(), nullptr);
        // Releasing a spot whose effect is already over has to be harmless, as the effect may end
        // before its vessel does.
        vessel.ReleaseFoamSpot(*vessel.GetFoamSpots()[0]);
    }
    // Released by itself, the spot's effect goes and the vessel keeps the spot.
    {
        SpotVessel vessel;
        vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f})}));
        vessel.ReleaseFoamSpot(*vessel.GetFoamSpots()[0]);
        EXPECT_EQ(Running(), 0u);
        EXPECT_EQ(vessel.GetFoamSpots()[0]->GetEffect(), nullptr);
        m_pWater->UpdateEffects();
    }
    // The sea goes first (the environment ends before its vessels).
    SpotVessel vessel;
    vessel.MakeFoamSpots(SpotsOf({SpotOf(kFoamEffect, {0.1f, 1.0f, 0.1f})}));
    // The current sea is unset before the object is destroyed. The spot must then give null and
    // not a pointer into the old sea, and the vessel still ends after it at the end of the test.
    CWaterObject::SetCurrent(nullptr);
    m_pWater.reset();
    EXPECT_EQ(vessel.GetFoamSpots()[0]->GetEffect(), nullptr);
}

TEST_F(NavalFoamSpotTest, EachHalfOfABrokenHullLaysItsUnionsSpotAndTakesItAlong)
{
    auto* pVessel = new SpotVessel();
    m_pRoot->AttachChild(pVessel);
    pVessel->AddHalves();
    // The record of divided vessels is keyed by address, and a new vessel may get the address of
    // an earlier one. Clearing the entry makes sure the halves found below come from this
    // division.
    CNavalObject::DividedVessels().erase(pVessel);
    // Weld 0 is the only one that AddHalves made.
    pVessel->SetShouldDivide(0);
    pVessel->Divide(false, true);
    // The update returns false for the vessel that has broken, and the halves are picked up after
    // it.
    ASSERT_FALSE(pVessel->Update(float4x3::Identity()));
    ObjectPtr halves[2];
    // The halves are fetched while the broken vessel still exists, because it is the key they are
    // looked up by; it is released right after.
    DividedHalves(pVessel, halves);
    pVessel->Release();
    m_pRoot->UpdateScene();
    ASSERT_TRUE(halves[0].Get() && halves[1].Get());
    // The whole vessel never made spots itself, so both effects come from the unions of the
    // halves.
    EXPECT_EQ(Running(), 2u);
    for (const ObjectPtr& half : halves) {
        auto* pHalf = dynamic_cast<CNavalObject*>(half.Get());
        ASSERT_NE(pHalf, nullptr);
        ASSERT_EQ(pHalf->GetFoamSpots().size(), 1u);
        EXPECT_NE(pHalf->GetFoamSpots()[0]->GetEffect(), nullptr);
    }
    // Each half owns its effect alone: ending one leaves the other's running, and the sea keeps
    // updating in between.
    halves[0]->Release();
    EXPECT_EQ(Running(), 1u);
    m_pWater->UpdateEffects();
    halves[1]->Release();
    EXPECT_EQ(Running(), 0u);
    m_pWater->UpdateEffects();
}

} // namespace
