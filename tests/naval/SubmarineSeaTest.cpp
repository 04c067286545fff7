/*
 * Runs one complete voyage of the shipped submarine in the sea scene: float, dive, hold periscope
 * depth, surface and recharge. The fixture adds particle effects and the bubble kind to the scene,
 * and DiveHoldAndSurface checks the depth, the drive, the battery and the bubbles after each
 * stage. Two tests share that voyage and differ only in whether the frames run with the physics
 * step on a worker. The stages depend on one another, as each compares the battery with the charge
 * noted in the stage before.
 */
#include "SeaSceneFixture.h"

#include "naval/CNavalBubbleEmitter.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/NavalKinds.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace navaltest {
namespace {

// The shipped submarine on the sea with its bubbles' particle effects.
class SubmarineSeaTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_particles.Load();
        ParticleServices::Set(&m_particles);
        // The kind must be registered before a submarine is spawned, or its description could not
        // produce the bubble row.
        CNavalBubbleEmitter::RegisterKind();
    }
    void TearDown() override
    {
        SeaSceneFixture::TearDown();
        ParticleServices::Set(nullptr);
        m_particles.ReleaseAll();
    }

    void Run(float fSeconds, bool bOnWorker)
    {
        if (bOnWorker)
            FramesOnWorker(FramesFor(fSeconds));
        else
            Frames(FramesFor(fSeconds));
    }
    // Height is positive upwards, so the sign is turned to make depth grow downwards, measured at
    // the centre of mass.
    static float Depth(const CSubmarine& sub) { return -sub.GetHullActor()->GetCMassGlobalPosition().y; }
    static int RunningBubbles(const CNavalBubbleEmitter& bubbles)
    {
        int n = 0;
        for (uint32_t i = 0; i < bubbles.GetEmitterCount(); ++i)
            n += bubbles.GetEmitter(i) && bubbles.GetEmitter(i)->IsActive();
        return n;
    }

    // Floats, dives under way on the battery to periscope depth and holds it
    // within half a metre, surfaces and recharges on the diesels.
    void DiveHoldAndSurface(bool bOnWorker)
    {
        auto* pSub = Spawn<CSubmarine>("Submarine", float3{});
        ASSERT_NE(pSub->GetHullActor(), nullptr);
        auto* pBubbles = static_cast<CNavalBubbleEmitter*>(pSub->GetComponent(CNavalBubbleEmitter::TYPEID, 0));
        ASSERT_NE(pBubbles, nullptr);
        EXPECT_EQ(pBubbles->GetEmitterCount(), 4u);
        // Surface and submarine engine rooms share one kind code, so the cast checks that this one
        // really has a battery.
        auto* pEngine = dynamic_cast<CSubmarineMachineSection*>(
            pSub->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
        ASSERT_NE(pEngine, nullptr);
        CSubmarineAccumulator* pBattery = pEngine->GetAccumulator();
        ASSERT_NE(pBattery, nullptr);
        Run(5.0f, bOnWorker);
        EXPECT_LT(Depth(*pSub), 2.0f) << "it floats";
        EXPECT_FALSE(pSub->IsSubmerged());
        EXPECT_EQ(RunningBubbles(*pBubbles), 0);

        pSub->SetSpeedOrder(CNavalObject::OneHalfForward);
        pSub->Diving();
        Run(0.1f, bOnWorker);
        ASSERT_TRUE(pSub->IsDived());
        EXPECT_TRUE(pEngine->IsElectricDrive());
        EXPECT_EQ(RunningBubbles(*pBubbles), 4);
        // Read just after the drive has switched, so nearly the whole dive counts as drain.
        const float fFull = pBattery->GetCharge();
        const float fPeriscope = pSub->GetParams().periscope_depth;
        Run(90.0f, bOnWorker);
        EXPECT_TRUE(pSub->IsSubmerged());
        float fWorst = 0.0f;
        // The worst error over the 30 s counts, so a single swing past half a metre fails even if
        // the boat ends at the right depth.
        for (int i = 0; i < FramesFor(30.0f); ++i) {
            Run(kFrameTime, bOnWorker);
            fWorst = std::max(fWorst, std::fabs(Depth(*pSub) - fPeriscope));
        }
        EXPECT_LT(fWorst, 0.5f) << "at " << Depth(*pSub) << " m";
        const float fDrained = pBattery->GetCharge();
        EXPECT_LT(fDrained, fFull) << "the electric drive draws the battery";

        pSub->Emersion();
        // The loop ends as soon as surfacing does, with 120 s as the limit. Running on would let
        // the diesels recharge and spoil the comparison of fSurfaced with fDrained.
        for (int i = 0; i < FramesFor(120.0f) && pSub->IsSurfacing(); ++i)
            Run(kFrameTime, bOnWorker);
        EXPECT_FALSE(pSub->IsSurfacing()) << "surfaced, at " << Depth(*pSub) << " m";
        EXPECT_FALSE(pEngine->IsElectricDrive());
        EXPECT_EQ(RunningBubbles(*pBubbles), 0);
        const float fSurfaced = pBattery->GetCharge();
        EXPECT_LT(fSurfaced, fDrained) << "the battery drove it up";
        Run(20.0f, bOnWorker);
        EXPECT_LT(Depth(*pSub), 2.0f) << "it floats again";
        EXPECT_GT(pBattery->GetCharge(), fSurfaced) << "the diesels recharge the battery";
    }

    ParticleSystem m_particles;
};

TEST_F(SubmarineSeaTest, DivesToPeriscopeDepthHoldsItAndSurfaces)
{
    DiveHoldAndSurface(false);
}

TEST_F(SubmarineSeaTest, ThreadDiveRunsWithThePhysicsStepOnAWorker)
{
    DiveHoldAndSurface(true);
}

} // namespace
} // namespace navaltest
