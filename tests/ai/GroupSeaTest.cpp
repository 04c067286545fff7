// A group of shipped torpedo boats in a sea scene: the leader's group
// control and the members' own controls run as the naval AI runs them,
// every 0.3 s of physics time, from forming up to holding at the end of the
// route.
#include "../naval/SeaSceneFixture.h"
#include "GroupFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using NAI::GroupMovementState;

class GroupSeaTest : public navaltest::SeaSceneFixture {
protected:
    void TearDown() override
    {
        m_members.clear();
        m_pGroup.reset();
        navaltest::SeaSceneFixture::TearDown();
    }
    // One control period of frames, then the group and the members step.
    void Period()
    {
        Frames(FramesFor(CNavalObject::kCheckPeriod));
        m_pGroup->Update(CNavalObject::kCheckPeriod);
        for (auto& pMember : m_members)
            pMember->Update(CNavalObject::kCheckPeriod);
    }

    std::unique_ptr<aitest::TestGroup> m_pGroup;
    std::vector<std::unique_ptr<NAI::CNavalControl>> m_members;
};

TEST_F(GroupSeaTest, ThreeBoatsFormUpSailTurnAndHoldOnTheirStations)
{
    UseSeaFloor();
    auto* pLeader = Spawn("Elco", float3(0.0f, 0.0f, 0.0f));
    CNavalObject* ships[2] = {Spawn("Elco", float3(-160.0f, 0.0f, -140.0f)),
                              Spawn("Elco", float3(170.0f, 0.0f, -90.0f))};
    Frames(1);
    m_pGroup = std::make_unique<aitest::TestGroup>(pLeader);
    m_pGroup->Enable();
    for (CNavalObject* pShip : ships) {
        m_members.push_back(std::make_unique<NAI::CNavalControl>(pShip));
        m_members.back()->Enable();
        m_pGroup->AddMember(m_members.back().get());
    }
    const float3 goal(0.0f, 0.0f, 1400.0f);
    m_pGroup->AddWayNode(goal, float3(0.0f, 0.0f, 1.0f), 20.0f, 0.0f);
    m_pGroup->SetFormation(NAI::FormationType::LineAbreast);
    ASSERT_EQ(m_pGroup->GetGroupMovementState(), GroupMovementState::FormingUp);

    std::vector<GroupMovementState> states{m_pGroup->GetGroupMovementState()};
    float fMoving = 0.0f, fHolding = 0.0f;
    bool bTurned = false;
    for (int i = 0; i < 1500 && fHolding < 40.0f; ++i) {
        Period();
        const GroupMovementState eState = m_pGroup->GetGroupMovementState();
        if (eState != states.back())
            states.push_back(eState);
        fMoving += eState == GroupMovementState::Moving ? CNavalObject::kCheckPeriod : 0.0f;
        fHolding += eState == GroupMovementState::Holding ? CNavalObject::kCheckPeriod : 0.0f;
        // A turn of the formation under way, as a game saved in one resumes it.
        if (!bTurned && fMoving > 20.0f) {
            m_pGroup->SetGroupMovementState(GroupMovementState::Rotating);
            states.push_back(GroupMovementState::Rotating);
            bTurned = true;
        }
        ASSERT_TRUE(std::isfinite(pLeader->GetPosition().x)) << i;
    }
    const std::vector<GroupMovementState> expected{GroupMovementState::FormingUp, GroupMovementState::Moving,
                                                   GroupMovementState::Rotating, GroupMovementState::Moving,
                                                   GroupMovementState::Holding};
    EXPECT_EQ(states, expected);
    const float3 p = pLeader->GetPosition();
    EXPECT_LT(Length(float3(p.x - goal.x, 0.0f, p.z - goal.z)), 150.0f) << p.x << " " << p.z;
    m_pGroup->UpdateFormationTransform();
    const float s = m_pGroup->GetFormationNavalDistance();
    // Holding members do not go astern: one that coasted past its station
    // waits there, within the spacing at which a returning member counts as
    // back.
    for (uint32_t i = 0; i < m_pGroup->GetNodeCount(); ++i)
        EXPECT_TRUE(m_pGroup->IsShipAtNode(i, false, s)) << "member at station " << i;
    EXPECT_GE(m_pGroup->GetFormationQuality(), 1);
}

} // namespace
