// The carry set's per-step pass on a worker thread, as the multicore frame
// scheduler runs the physics step, joined before the people update their
// entries: the capsules ride the deck and the frames stay race free.
#include "PeopleSeaFixture.h"

#include <gtest/gtest.h>

namespace crewtest {
namespace {

class HumanCapsuleThreadTest : public PeopleSeaFixture {};

TEST_F(HumanCapsuleThreadTest, CapsulesRideTheDeckWhileThePhysicsStepsOnAWorker)
{
    UseSeaFloor();
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    m_pCrew->m_pVessel = pBoat;
    std::vector<CHumanObject*> crew;
    for (const float z : {-8.0f, -2.0f, 4.0f})
        crew.push_back(&Man(float3{0.0f, 1.2f, z}, pBoat));
    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    pBoat->SetRudder(-1.0f);
    FramesOnWorker(FramesFor(5.0f));
    for (CHumanObject* pMan : crew) {
        const HUMAN_CARRY_ENTRY* pEntry = CarrySet::GetCarrySet().Find(pMan);
        ASSERT_NE(pEntry, nullptr);
        const float4x3 expected = pEntry->mxHips * pEntry->mxLocal * pBoat->GetLocalMatrix();
        EXPECT_LT(Length(pMan->GetCapsule()->GetGlobalPoseSDK().Translation() - expected.Translation()), 0.5f)
            << "on deck, within the boat's motion of a step";
        EXPECT_FALSE(pMan->IsDead());
    }
}

} // namespace
} // namespace crewtest
