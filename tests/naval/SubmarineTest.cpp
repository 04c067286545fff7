/*
 * Checks how a submarine's orders reach its parts, on a boat put together from small descriptions
 * and placed by hand at chosen heights. Diving, surfacing, rudder and depth orders are given
 * first, and the changes that wait for a frame appear after a call to Frame, so many tests follow
 * the pattern order, Frame, expectation. The shared fixture keeps one boat with pointers to the
 * parts its orders drive, while a crew is added only where a test needs to hold a dive back or
 * watch the alarm.
 */
#include "SubmarineFixture.h"

#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CSubmarineCistern.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"
#include "naval/NavalKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using navaltest::DivingCrew;
using navaltest::SubmarineFixture;
using navaltest::TestSubmarine;

namespace {

// A gun hatch that records how it was told to move.
class TestHatch : public CNavalInteractiveComponent, public INavalHatch {
public:
    using CNavalInteractiveComponent::CNavalInteractiveComponent;
    void ForceState(bool bOpen) override { bOpened = bOpen; }
    // Only the direction is recorded and bOpened stays as it was, so a test can tell a hatch that
    // has begun to close from one that ForceState has shut.
    float StartToward(bool bOpen) override
    {
        bTurning = bOpen;
        return 1.0f;
    }
    bool IsOpened() const override { return bOpened; }
    // Both flags start out as open, so a close order always shows as a change.
    bool bOpened = true;
    bool bTurning = true;
};

// A submarine with the parts its orders drive: two depth keepers, a bow
// leveller, the diving planes' gear, a battery-fed and a surface engine
// room, a bubble row (without a particle system: no emitters), a radar.
class SubmarineOrdersTest : public SubmarineFixture {
protected:
    void SetUp() override
    {
        SubmarineFixture::SetUp();
        m_pSub = new TestSubmarine();
        m_pSub->GetParams().periscope_depth = 11.0f;
        m_pSub->GetParams().depth_rudder_step = 0.2f;
        m_pSub->GetParams().emersion_depth = 0.5f;
        // Two keepers, so that an order reaching only the first one is noticed.
        for (int i = 0; i < 2; ++i)
            m_keepers.push_back(m_pSub->Add<CSubmarineDepthStabilizator>("<root><force_coefficient val=\"5\"/></root>"));
        m_pLevel = m_pSub->Add<CSubmarineStabilizator>("<root><torque_coefficient val=\"1\"/></root>");
        m_pPlanes = m_pSub->Add<CNavalDepthRoolSection>(
            "<root><name>planes</name><min_angle val=\"-10\"/><max_angle val=\"30\"/></root>");
        m_pElectric = m_pSub->Add<CSubmarineMachineSection>("<root><name>e</name></root>");
        m_pDiesel = m_pSub->Add<CNavalMachineSection>("<root><name>d</name></root>");
        m_pBubbles = m_pSub->Add<CNavalBubbleEmitter>("<root><name>b</name></root>");
        m_pAntenna = m_pSub->Add<CNavalRadarAntenna>("<root><name>radar</name></root>");
        m_pHatch = m_pSub->Add<TestHatch>("<root><name>hatch</name></root>");
        // Attaching comes after the last Add, so that each part goes through it together with the
        // others already on board.
        m_pSub->AttachComponents();
    }
    void TearDown() override
    {
        m_pSub->Release();
        SubmarineFixture::TearDown();
    }
    // The target is compared for idle keepers as well, because they keep their last depth when
    // they let go.
    void ExpectKeepers(bool bActive, float fDepth)
    {
        for (CSubmarineDepthStabilizator* p : m_keepers) {
            EXPECT_EQ(p->IsActive(), bActive);
            EXPECT_FLOAT_EQ(p->GetTargetDepth(), fDepth);
        }
    }
    // Without a crew, or with one that is ready, a single frame turns the request into a dive.
    // Depth 0 stands for periscope depth, 11 m in this fixture.
    void DiveNow(float fDepth = 0.0f)
    {
        m_pSub->Diving(fDepth);
        m_pSub->Frame();
        ASSERT_TRUE(m_pSub->IsDived());
    }

    // The submarine holds the only reference released in TearDown; the part pointers below are
    // borrowed and end with it.
    TestSubmarine* m_pSub = nullptr;
    std::vector<CSubmarineDepthStabilizator*> m_keepers;
    CSubmarineStabilizator* m_pLevel = nullptr;
    CNavalDepthRoolSection* m_pPlanes = nullptr;
    CSubmarineMachineSection* m_pElectric = nullptr;
    CNavalMachineSection* m_pDiesel = nullptr;
    CNavalBubbleEmitter* m_pBubbles = nullptr;
    CNavalRadarAntenna* m_pAntenna = nullptr;
    TestHatch* m_pHatch = nullptr;
};

} // namespace

TEST_F(SubmarineOrdersTest, IsASubmarineWithItsOwnPartKinds)
{
    EXPECT_EQ(m_pSub->GetTypeId(), WorldTypeIds::kSubmarine);
    EXPECT_EQ(m_pSub->GetNavalType(), NAVAL_TYPE_SUBMARINE);
    EXPECT_TRUE(m_pSub->IsControlledByTeam());
    // Part names must match in case, so the lower-case cistern is refused, and the submarine's own
    // class name is not a part. The fuel_tank row shows that kinds common to other vessels can
    // still be made.
    const struct {
        const char* pszName;
        bool bMade;
    } kNames[] = {{"CSubmarineDepthRudder", true},      {"CSubmarineCistern", true},
                  {"CSubmarineCisternSystem", true},    {"CSubmarineStabilizator", true},
                  {"CSubmarineDepthStabilizator", true}, {"CSubmarineAccumulator", true},
                  {"CSubmarineMachineSection", true},    {"csubmarinecistern", false},
                  {"CSubmarine", false},                {"fuel_tank", true}};
    for (const auto& k : kNames) {
        EdaxStruct* pItem = m_pSub->CreateItem(StringA(k.pszName));
        EXPECT_EQ(pItem != nullptr, k.bMade) << k.pszName;
        if (auto* pObject = dynamic_cast<CAbstract3DObject*>(pItem))
            pObject->Release();
    }
    auto* pMade = dynamic_cast<CNavalComponent*>(m_pSub->CreateItem(StringA("CSubmarineMachineSection")));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetTypeId(), NavalKind::FromCode(NavalKind::kMachineSection)) << "a machine section to every query";
    pMade->Release();
}

TEST_F(SubmarineOrdersTest, OnlyTheFirstDeclaredCisternStays)
{
    auto* pSub = new TestSubmarine();
    std::vector<CNavalComponent*> kept;
    // Stabilizators stand around the cisterns to show that pruning removes only the later cisterns
    // and keeps the order of the rest.
    kept.push_back(pSub->Add<CSubmarineStabilizator>("<root/>"));
    kept.push_back(pSub->Add<CSubmarineCistern>("<root><name>first</name></root>"));
    pSub->Add<CSubmarineCistern>("<root/>");
    kept.push_back(pSub->Add<CSubmarineStabilizator>("<root/>"));
    pSub->Add<CSubmarineCistern>("<root/>");
    pSub->Prune();
    // The pruned cisterns may be gone by now, so only the surviving pointers are compared.
    std::vector<CNavalComponent*> left(pSub->GetComponentList().begin(), pSub->GetComponentList().end());
    EXPECT_EQ(left, kept);
    pSub->Release();
}

// A dive waits for the crew at its stations; without a crew it goes at once.
TEST_F(SubmarineOrdersTest, DiveWaitsForTheCrewThenSetsEveryPart)
{
    auto* pCrew = new DivingCrew();
    m_pSub->SetCrew(pCrew);
    m_pSub->Diving(0.0f);
    EXPECT_TRUE(m_pSub->IsDiveRequested());
    EXPECT_TRUE(pCrew->bAlarm) << "the alarm sounds at the order";
    EXPECT_FALSE(m_pHatch->bTurning) << "the hatches start to close";
    EXPECT_TRUE(m_pHatch->IsOpened());
    // A frame with an unready crew must leave the request pending and the keepers untouched.
    m_pSub->Frame();
    EXPECT_FALSE(m_pSub->IsDived()) << "the crew is not at its stations yet";
    ExpectKeepers(false, 0.0f);
    pCrew->bReady = true;
    m_pSub->Frame();
    EXPECT_TRUE(m_pSub->IsDived());
    EXPECT_FALSE(m_pSub->IsDiveRequested());
    ExpectKeepers(true, 11.0f);
    EXPECT_TRUE(m_pElectric->IsElectricDrive());
    EXPECT_FALSE(m_pDiesel->IsElectricDrive());
    EXPECT_FALSE(m_pBubbles->IsStopped());
    // The antenna has been told to stop but has not reached its rest position yet, so only the
    // first of the two flags is set.
    EXPECT_TRUE(m_pAntenna->mStop && !m_pAntenna->mStopped) << "the radar comes to rest";
    EXPECT_FALSE(m_pHatch->IsOpened()) << "nothing stays open under water";
    // The crew is taken off the boat before it is released, because m_pSub lives on until TearDown
    // and must not keep a pointer to it.
    m_pSub->SetCrew(nullptr);
    pCrew->Release();
}

TEST_F(SubmarineOrdersTest, DiveDepthAndDesiredDepth)
{
    // On a boat that is not down, a desired depth must neither wake the keepers nor change their
    // target.
    m_pSub->SetDesiredDepth(30.0f);
    ExpectKeepers(false, 0.0f);
    DiveNow(25.0f);
    ExpectKeepers(true, 25.0f);
    m_pSub->SetDepthOffset(3.0f);
    EXPECT_FLOAT_EQ(m_pSub->GetDepthOffset(), 0.0f) << "only while holding periscope depth";
    // Zero asks for periscope depth, and values within a small band around it count as zero:
    // 0.0005 does, 0.002 is already a depth of its own.
    const struct {
        float fAsked;
        bool bHold;
        float fTarget;
    } kCases[] = {{0.0f, true, 11.0f}, {0.0005f, true, 11.0f}, {-0.0005f, true, 11.0f}, {0.002f, false, 0.002f},
                  {40.0f, false, 40.0f}};
    for (const auto& c : kCases) {
        m_pSub->SetDesiredDepth(c.fAsked);
        EXPECT_EQ(m_pSub->IsHoldingDepth(), c.bHold) << c.fAsked;
        ExpectKeepers(true, c.fTarget);
    }
    m_pSub->SetDesiredDepth(0.0f);
    // The offset is added to periscope depth, 11 + 3 = 14, and it stays when periscope depth is
    // asked for again with a value inside the band.
    m_pSub->SetDepthOffset(3.0f);
    ExpectKeepers(true, 14.0f);
    m_pSub->SetDesiredDepth(0.0005f);
    ExpectKeepers(true, 14.0f); // periscope depth with the offset
    // Numbers that are not finite are ignored, so the keepers hold the 14 m they had.
    for (float f : {NAN, INFINITY})
        m_pSub->SetDesiredDepth(f);
    ExpectKeepers(true, 14.0f);
}

// A rudder step of 0.2 leaves the neutral band of 0.15: on the next frame the
// depth keepers and the leveller let go; back to neutral they take over again.
TEST_F(SubmarineOrdersTest, DepthRudderTakesOverFromTheDepthKeepers)
{
    DiveNow();
    EXPECT_EQ(m_pLevel->GetFlags(), CSubmarineStabilizator::kLevelBow) << "levelling starts with the dive";
    m_pSub->DepthRudderUp();
    // The rudder is a share from -1 to 1, and each side is scaled by its own limit: 0.2 x 30 = 6
    // upwards, but 0.2 x 10 = 2 downwards.
    EXPECT_FLOAT_EQ(m_pPlanes->GetTargetAngle(), 0.2f * 30.0f);
    m_pSub->Frame();
    EXPECT_EQ(m_pLevel->GetFlags(), 0u);
    ExpectKeepers(false, 11.0f);
    // Two steps down from 0.2 end at -0.2, and one step up returns to neutral. The steps are
    // rounded floats, so neutral is checked with a tolerance.
    m_pSub->DepthRudderDown();
    m_pSub->DepthRudderDown();
    EXPECT_FLOAT_EQ(m_pPlanes->GetTargetAngle(), -0.2f * 10.0f) << "the lower limit below neutral";
    m_pSub->DepthRudderUp();
    EXPECT_NEAR(m_pSub->GetDepthRudder(), 0.0f, 1e-6f);
    m_pSub->Frame();
    EXPECT_EQ(m_pLevel->GetFlags(), CSubmarineStabilizator::kLevelBow);
    ExpectKeepers(true, 11.0f);
    // Ten steps would add up to 2 and twenty back would reach -3, so both loops run into the
    // limits of 1 and -1.
    for (int i = 0; i < 10; ++i)
        m_pSub->DepthRudderUp();
    EXPECT_FLOAT_EQ(m_pSub->GetDepthRudder(), 1.0f);
    for (int i = 0; i < 20; ++i)
        m_pSub->DepthRudderDown();
    EXPECT_FLOAT_EQ(m_pSub->GetDepthRudder(), -1.0f);
}

TEST_F(SubmarineOrdersTest, SurfacingEndsAboveTheEmersionDepth)
{
    auto* pCrew = new DivingCrew();
    pCrew->bReady = true;
    m_pSub->SetCrew(pCrew);
    m_pSub->SetPosition(float3{0.0f, -11.0f, 0.0f});
    DiveNow();
    // The order ends the dive at once and frees the keepers and the leveller without waiting for a
    // frame.
    m_pSub->Emersion();
    EXPECT_FALSE(m_pSub->IsDived());
    EXPECT_TRUE(m_pSub->IsSurfacing());
    ExpectKeepers(false, 11.0f);
    EXPECT_EQ(m_pLevel->GetFlags(), 0u);
    // The emersion depth is 0.5 m, so at 0.6 m the boat is still surfacing and still on its
    // battery. At 0.4 m the next frame ends it, and the drive, bubbles, radar and alarm all return
    // to their surface state.
    for (float fHeight : {-11.0f, -0.6f}) {
        m_pSub->SetPosition(float3{0.0f, fHeight, 0.0f});
        m_pSub->Frame();
        EXPECT_TRUE(m_pSub->IsSurfacing()) << fHeight;
        EXPECT_TRUE(m_pElectric->IsElectricDrive());
    }
    m_pSub->SetPosition(float3{0.0f, -0.4f, 0.0f});
    m_pSub->Frame();
    EXPECT_FALSE(m_pSub->IsSurfacing());
    EXPECT_FALSE(m_pElectric->IsElectricDrive());
    EXPECT_TRUE(m_pBubbles->IsStopped());
    EXPECT_FALSE(m_pAntenna->mStop || m_pAntenna->mStopped) << "the radar turns again";
    EXPECT_FALSE(pCrew->bAlarm);
    // Switching on a boat that is not down orders a dive, on one that is, surfacing.
    m_pSub->SwitchDivingEmersion();
    EXPECT_TRUE(m_pSub->IsDiveRequested());
    // The crew is still ready, so this one frame completes the dive and the next switch means
    // surfacing.
    m_pSub->Frame();
    m_pSub->SwitchDivingEmersion();
    EXPECT_TRUE(m_pSub->IsSurfacing());
    m_pSub->SwitchDivingEmersion();
    EXPECT_TRUE(m_pSub->IsDiveRequested()) << "a surfacing boat dives again";
    m_pSub->SetCrew(nullptr);
    pCrew->Release();
}

// 6 m high: the depth speed from 3 m down, submerged from 2.4 m down.
TEST_F(SubmarineOrdersTest, DepthSpeedAndSubmergedByTheHullsHeight)
{
    m_pSub->SetBounds(AABB{float3{-2.0f, -3.0f, -20.0f}, float3{2.0f, 3.0f, 20.0f}});
    m_pSub->maximum_speed = 8.0f;
    m_pSub->ResetMaxSpeed();
    m_pSub->GetParams().maximum_depth_speed = 4.0f;
    // Half the 6 m height is 3 m and 0.4 of it is 2.4 m. At 2.5 m down the boat is therefore
    // submerged but keeps its surface speed of 8, and only at 3.1 m does the depth speed of 4
    // apply.
    const struct {
        float fHeight;
        bool bSubmerged;
        float fSpeed;
    } kCases[] = {{0.0f, false, 8.0f}, {-2.3f, false, 8.0f}, {-2.5f, true, 8.0f}, {-3.1f, true, 4.0f}};
    for (const auto& c : kCases) {
        m_pSub->SetPosition(float3{0.0f, c.fHeight, 0.0f});
        EXPECT_EQ(m_pSub->IsSubmerged(), c.bSubmerged) << c.fHeight;
        EXPECT_FLOAT_EQ(m_pSub->GetMaxPhysicalSpeed(), c.fSpeed) << c.fHeight;
    }
    // The boat is still 3.1 m down, so only the missing height can turn the answer to false.
    m_pSub->SetBounds(AABB::Empty());
    EXPECT_FALSE(m_pSub->IsSubmerged()) << "no height, nothing to be under by";
}

// The periscope sees only once the boat is under by a third of its
// periscope depth (11 m here); a cabin's own sight holds at any depth.
TEST_F(SubmarineOrdersTest, PeriscopeSightOnlyUnderwater)
{
    // The rows place the change between 3.2 m and 3.5 m down, about 0.29 to 0.32 of the 11 m.
    // 0xFFFFFFFF means the cabin sets no sight of its own; with an explicit 1 the answer is 1 even
    // at the surface.
    const struct {
        float fHeight;
        uint32_t dwExplicit;
        int nSight;
    } kCases[] = {{0.0f, 0xFFFFFFFFu, 0}, {-3.2f, 0xFFFFFFFFu, 0}, {-3.5f, 0xFFFFFFFFu, 2},
                  {-11.0f, 0xFFFFFFFFu, 2}, {0.0f, 1u, 1}};
    for (const auto& c : kCases) {
        m_pSub->SetPosition(float3{0.0f, c.fHeight, 0.0f});
        m_pSub->navalcabin_binoculartype = c.dwExplicit;
        EXPECT_EQ(m_pSub->GetNavalBinocularType(), c.nSight) << c.fHeight << " " << c.dwExplicit;
    }
}

// Commands with numbers from scripts and the AI: nothing they send leaves a
// part with a number outside its range.
TEST_F(SubmarineOrdersTest, HostileNumbersLeaveTheStateFinite)
{
    // 1e30 is itself finite, but its square is beyond the largest float, about 3.4e38, so it tests
    // the keepers' force and not just the stored depth.
    for (float f : {NAN, INFINITY, -INFINITY, 1e30f, -1e30f}) {
        m_pSub->Diving(f);
        m_pSub->Frame();
        m_pSub->SetDesiredDepth(f);
        m_pSub->SetDepthOffset(f);
        m_pSub->DepthRudderUp();
        m_pSub->DepthRudderDown();
        m_pSub->Frame();
        EXPECT_TRUE(std::isfinite(m_pSub->GetDiveDepth())) << f;
        EXPECT_TRUE(std::isfinite(m_pSub->GetDepthOffset())) << f;
        EXPECT_TRUE(std::isfinite(m_pSub->GetDepthRudder())) << f;
        EXPECT_TRUE(std::isfinite(m_pPlanes->GetTargetAngle())) << f;
        for (CSubmarineDepthStabilizator* p : m_keepers)
            EXPECT_TRUE(std::isfinite(p->ForceAt(-5.0f))) << f;
        // Surfacing ends each round, so the next number arrives through a new dive order.
        m_pSub->Emersion();
    }
}
