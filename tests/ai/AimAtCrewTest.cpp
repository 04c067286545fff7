// A gun's hits on a vessel go first to the men its crew shows on deck: one
// of them, drawn at random, becomes the aim object.
#include "../naval/CrewDutiesStandIn.h"
#include "AvoidFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CWeaponState.h"
#include "weapons/CWeaponObject.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A crew whose men on deck are the test's.
class DeckCrew : public navaltest::CrewDutiesStandIn {
public:
    void ListMembersForAttack(std::vector<CAbstractInteractiveObject*>& out) const override
    {
        out.insert(out.end(), members.begin(), members.end());
    }
    std::vector<CAbstractInteractiveObject*> members;
};

class AimAtCrewTest : public aitest::AvoidFixture {
protected:
    void SetUp() override
    {
        AvoidFixture::SetUp();
        CNavalObject::RegisterItem("boat_crew", [](CNavalObject&) -> EdaxStruct* { return new DeckCrew(); });
    }
    void TearDown() override
    {
        if (m_pGun)
            m_pGun->Release();
        AvoidFixture::TearDown();
        CNavalObject::RegisterItem("boat_crew", nullptr);
    }
    // How often, in a number of aims of a light gun 100 off the target's
    // beam, each of the men (and anything else) was the aim object.
    std::vector<int> Aims(CNavalObject& target, const std::vector<CAbstractInteractiveObject*>& men, int nAims)
    {
        aitest::VesselSpec description;
        CNavalObject* pOwner = AddShip(description, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
        m_pGun = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
        m_pGun->SetBaseEffectiveDistance(5000.0f);
        m_pGun->SetAccuracyFactor(1.0f);
        NAI::CAttackControl control(pOwner);
        NAI::CWeaponState state(m_pGun, NAI::AttackLightGun);
        state.SetOwner(pOwner);
        state.AddCandidate({&target, float3{}, 1.0f});
        state.TakeBestCandidate();
        std::vector<int> counts(men.size() + 1, 0);
        for (int i = 0; i < nAims; ++i) {
            CAbstractInteractiveObject* pAim = nullptr;
            float3 vOffset{1.0f, 1.0f, 1.0f};
            control.ComputeAimPoint(state, pAim, vOffset);
            const auto found = std::find(men.begin(), men.end(), pAim);
            if (found == men.end()) {
                ++counts.back();
                continue;
            }
            ++counts[static_cast<size_t>(found - men.begin())];
            EXPECT_EQ(LengthSq(vOffset), 0.0f) << "a man is aimed at himself";
        }
        return counts;
    }

    CWeaponObject* m_pGun = nullptr;
};

} // namespace

TEST_F(AimAtCrewTest, HitsGoToTheMenOnDeckWhenTheCrewShowsAny)
{
    aitest::VesselSpec description;
    description.pszCrew = "boat_crew";
    CNavalObject* pTarget = AddShip(description, {0.0f, 0.0f, 100.0f}, aitest::kPi / 2.0f, 0.0f);
    auto* pCrew = dynamic_cast<DeckCrew*>(pTarget->GetCrewManager());
    ASSERT_NE(pCrew, nullptr);
    std::array<CAbstractInteractiveObject, 3> men;
    for (CAbstractInteractiveObject& man : men)
        pCrew->members.push_back(&man);
    const std::vector<int> counts = Aims(*pTarget, pCrew->members, 300);
    for (size_t i = 0; i < men.size(); ++i)
        EXPECT_GT(counts[i], 30) << "man " << i;
    // The gun hits most of the time at this range; a miss scatters round
    // the vessel.
    EXPECT_LT(counts.back(), 150);
}

TEST_F(AimAtCrewTest, ACrewShowingNobodyLeavesTheHitsToTheVesselsParts)
{
    aitest::VesselSpec description;
    description.pszCrew = "boat_crew";
    CNavalObject* pTarget = AddShip(description, {0.0f, 0.0f, 100.0f}, aitest::kPi / 2.0f, 0.0f);
    const std::vector<int> counts = Aims(*pTarget, {}, 100);
    EXPECT_EQ(counts.back(), 100);
}
