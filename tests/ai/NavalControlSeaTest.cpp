// Steering controls on shipped vessels in a sea scene: the control runs as
// the naval AI runs it, every 0.3 s of physics time (base update, route,
// hand-over).
#include "../naval/SeaSceneFixture.h"
#include "ControlFixture.h"
#include "LandBlock.h"

#include "naval/CNavalRoolSection.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/rigid/Actor.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <limits>

namespace {

// Runs a steering control on a vessel moved by physics and checks her track, her rudder command
// and the handling of land. Each test lays the sea floor, spawns a ship and steps one frame before
// it builds the control on her. The sailing test then calls Update, FollowWayNodes and
// ApplyToVessel once per check period while physics runs every frame. The other two call single
// methods on a prepared state, with hull velocities set by hand or a block of land in the water.
class NavalControlSeaTest : public navaltest::SeaSceneFixture {
protected:
    void TearDown() override
    {
        // The control was built on a ship of the scene, so it is released before the base fixture
        // takes the scene down.
        m_pControl.reset();
        IslandTriangles::Clear();
        navaltest::SeaSceneFixture::TearDown();
    }

    // The frames of some seconds, the control stepped every 0.3 s; the
    // check runs after every frame.
    template <class Check>
    void Sail(float fSeconds, Check check)
    {
        const int nFrames = FramesFor(fSeconds);
        const int nEvery = FramesFor(CNavalObject::kCheckPeriod);
        for (int i = 0; i < nFrames; ++i) {
            Frames(1);
            if (i % nEvery == 0) {
                m_pControl->Update(CNavalObject::kCheckPeriod);
                m_pControl->FollowWayNodes(CNavalObject::kCheckPeriod);
                m_pControl->ApplyToVessel();
            }
            check();
        }
    }

    // Held by the fixture rather than the test body, so that TearDown releases it even when a
    // failed ASSERT leaves a test early.
    std::unique_ptr<aitest::TestControl> m_pControl;
    CAbstractInteractiveObject m_islandMarker;
};

TEST_F(NavalControlSeaTest, TheTransportSailsAroundAnIslandAndStopsAtTheLastNode)
{
    UseSeaFloor();
    auto* pShip = Spawn("Transport", float3(0.0f, 0.0f, 0.0f));
    Frames(1);
    m_pControl = std::make_unique<aitest::TestControl>(pShip);
    const float fHalf = 60.0f;
    // The straight leg from the origin to z 1000 crosses the island from z 440 to 560, so she
    // cannot follow it without a detour.
    const float3 island(0.0f, 0.0f, 500.0f), goal(0.0f, 0.0f, 1000.0f);
    aitest::DrawSquareIsland(m_islandMarker, island.x, island.z, fHalf);
    m_pControl->Enable();
    m_pControl->MoveToPoint(goal, true, 40.0f, 0.0f);
    // Under way at half speed already.
    pShip->SetNavalSpeed(0.5f * pShip->maximum_speed);

    float fNearestToLand = std::numeric_limits<float>::max();
    float fNearestToGoal = std::numeric_limits<float>::max();
    uint32_t nMostPathPoints = 0;
    float fStoppedFor = 0.0f;
    const int nEvery = FramesFor(CNavalObject::kCheckPeriod);
    // Ends after 10 s at rest or 900 s in all; on a timeout fStoppedFor is still below 10 and the
    // check after the loop fails.
    for (int i = 0; i < FramesFor(900.0f) && fStoppedFor < 10.0f; ++i) {
        Frames(1);
        if (i % nEvery == 0) {
            m_pControl->Update(CNavalObject::kCheckPeriod);
            m_pControl->FollowWayNodes(CNavalObject::kCheckPeriod);
            m_pControl->ApplyToVessel();
        }
        const float3 p = pShip->GetPosition();
        // Distance outside the square along the larger axis: 500 - 60 = 440 at the start, negative
        // on land. Off a corner it is less than the true distance, so the clearance is never
        // overstated.
        const float fOutside = std::max(std::fabs(p.x - island.x), std::fabs(p.z - island.z)) - fHalf;
        fNearestToLand = std::min(fNearestToLand, fOutside);
        fNearestToGoal = std::min(fNearestToGoal, Length(float2(p.x - goal.x, p.z - goal.z)));
        uint32_t nPathPoints = 0;
        // The route must be empty at the end, so points added by planning can only be counted
        // while she sails.
        for (const NAI::WayNode& node : m_pControl->GetWayNodes())
            nPathPoints += node.m_bPathPoint ? 1u : 0u;
        nMostPathPoints = std::max(nMostPathPoints, nPathPoints);
        // An empty route alone is not enough, since she may still carry way; one frame at 0.3 or
        // more sets the seconds at rest back to 0.
        const bool bStopped = m_pControl->GetWayNodes().IsEmpty() && HorizontalSpeed(*pShip) < 0.3f;
        fStoppedFor = bStopped ? fStoppedFor + kFrameTime : 0.0f;
    }
    EXPECT_GT(nMostPathPoints, 0u) << "the leg through the island was re-planned";
    EXPECT_GT(fNearestToLand, pShip->GetBoundingRadius()) << "the hull kept well clear of the island";
    EXPECT_LT(fNearestToGoal, 40.0f) << "the transport came within the node's tolerance";
    EXPECT_GE(fStoppedFor, 10.0f) << "and lay stopped with the route done";
    const float3 p = pShip->GetPosition();
    EXPECT_LT(Length(float2(p.x - goal.x, p.z - goal.z)), pShip->stop_distance)
        << "at rest within her stopping distance of the last node";
}

TEST_F(NavalControlSeaTest, RudderAnticipationMeetsTheSwingAndStaysFiniteWithAStuckRudder)
{
    // The shipped transport, and a copy whose rudder cannot turn at all.
    const std::filesystem::path navals = m_data.GameData() / "NAVALS";
    std::filesystem::copy(navals / "Transport", navals / "Stuck", std::filesystem::copy_options::recursive);
    m_data.Write("NAVALS/Stuck/rool_section.xml",
                 "<?xml version=\"1.0\"?><root><name>steering</name><initial_hp val=\"300\"/><hp val=\"300\"/>"
                 "<hull_part val=\"1\"/><rotation_speed val=\"0\"/><min_angle val=\"-35\"/><max_angle val=\"35\"/></root>");
    UseSeaFloor();
    float fPlace = 0.0f;
    for (const char* pszName : {"Transport", "Stuck"}) {
        auto* pShip = Spawn(pszName, float3(fPlace, 0.0f, 0.0f));
        fPlace += 1000.0f;
        Frames(1);
        m_pControl = std::make_unique<aitest::TestControl>(pShip);
        m_pControl->Update(0.0f);
        CPhysActor* pHull = pShip->GetPhysModel()->GetActor(0);
        ASSERT_NE(pHull, nullptr);
        auto* pSection =
            static_cast<CNavalRoolSection*>(pShip->GetComponent(NavalKind::FromCode(NavalKind::kRoolSection), 0));
        ASSERT_NE(pSection, nullptr);
        // The seconds the rudder needs from amidships to its stop; at least 1,
        // and 1 for a rudder that does not turn.
        const float fRotation = pSection->GetRotationSpeed();
        const float m = fRotation > 0.0f ? std::max(1.0f, std::fabs(pSection->GetMaxAngle()) / fRotation) : 1.0f;
        const float e = 0.5f;  // beyond the full-rudder angle: the base command is 1
        struct Case {
            float fRate;  // heading rate toward the error
            float fFactor;
        };
        // A hull that is not swinging, or swings away from the error, gets the full command. With
        // m = 1, as for the stuck rudder, a rate of 0.5 / 1.2 = 0.417 closes the error in 1.2 s
        // and halves the command, while 2.5 closes it in 0.2 s and calls for half rudder the other
        // way.
        for (const Case& c : {Case{0.0f, 1.0f}, Case{-0.1f, 1.0f}, Case{e / (1.2f * m), 0.5f}, Case{e / (0.2f * m), -0.5f}}) {
            // Both velocities are set anew for each case and no frame runs before the command is
            // read, so physics cannot change the rate under test.
            pHull->SetLinearVelocity(pShip->GetDirection() * 2.0f);
            pHull->SetAngularVelocity(float3(0.0f, -c.fRate, 0.0f));
            const float r = m_pControl->GetRudderCommand(e);
            EXPECT_NEAR(r, c.fFactor, 1e-3f) << pszName << " " << c.fRate;
            m_pControl->SetRuddersAngle(r);
            m_pControl->ApplyToVessel();
            EXPECT_TRUE(std::isfinite(pShip->GetRudderRequest())) << pszName;
        }
        // Going astern the swing is not met.
        pHull->SetLinearVelocity(pShip->GetDirection() * -2.0f);
        pHull->SetAngularVelocity(float3(0.0f, -e / (0.2f * m), 0.0f));
        EXPECT_FLOAT_EQ(m_pControl->GetRudderCommand(e), 1.0f) << pszName;
        // Released here because assigning the next control would build it while the old one is
        // still alive.
        m_pControl.reset();
    }
}

TEST_F(NavalControlSeaTest, APointJustOffAShoreIsMovedOutToTheStoppingRoom)
{
    UseSeaFloor();
    auto* pShip = Spawn("Elco", float3(0.0f, 0.0f, -1000.0f));
    Frames(1);
    m_pControl = std::make_unique<aitest::TestControl>(pShip);
    const float R = 100.0f;
    aitest::LandBlock land(*m_pRoot, float3(0.0f, 0.0f, 0.0f), R);

    EXPECT_TRUE(m_pControl->IsPointOnLand(50.0f, 50.0f));
    EXPECT_FALSE(m_pControl->IsPointOnLand(105.0f, 0.0f));
    EXPECT_FALSE(m_pControl->IsPointFree(true, 150.0f, 0.0f)) << "a probe 60 to the side finds the shore";
    EXPECT_TRUE(m_pControl->IsPointFree(true, 250.0f, 0.0f));
    // A torpedo boat keeps 0.7 of its stop distance (60) from the shore.
    const float2 moved = m_pControl->ClearPointFromLand(105.0f, 0.0f);
    // A room of 0.7 x 60 = 42 is wanted and 5 is there already, so the point moves 37 outward, to
    // x 142.
    EXPECT_NEAR(moved.x, 105.0f + (0.7f * 60.0f - 5.0f), 0.05f);
    EXPECT_NEAR(moved.y, 0.0f, 0.05f);
    const float2 open = m_pControl->ClearPointFromLand(400.0f, 0.0f);
    EXPECT_FLOAT_EQ(open.x, 400.0f) << "beyond the island's reach nothing moves";
}

} // namespace
