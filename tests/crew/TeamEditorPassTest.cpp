// The editors run a team's transfer to fill the property tree and to move
// values to and from the value dialogs: the team's slots, which the crew's
// duties point at, outlive every such pass; only a description read
// replaces them.
#include "TeamFixture.h"

#include "crew/CCabinTeam.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CTeamSlot.h"

#include "edax/EdaxArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using crewtest::TeamFixture;

template <class TTeam>
std::vector<CTeamSlot*> SlotsOf(const TTeam& team)
{
    std::vector<CTeamSlot*> slots;
    for (uint32_t i = 0; i < team.GetSlotCount(); ++i)
        slots.push_back(team.GetTeamSlot(i));
    return slots;
}

// Every pass the editors make over a record, without a window behind it.
template <class TTeam>
void RunEditorPasses(TTeam& team)
{
    for (const uint32_t dwFlags : {EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_FILL_TREE, EDAX_EDITOR | EDAX_ONE_ITEM | EDAX_READ,
                                   EDAX_EDITOR | EDAX_ONE_ITEM | EDAX_WRITE, EDAX_EDITOR | EDAX_ONE_ITEM | EDAX_EDIT_DIALOG,
                                   EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_CONTEXT_MENU}) {
        EdaxArchive ar;
        ar.m_pOwner = &team;
        ar.m_dwFlags = dwFlags;
        team.Transfer(ar);
    }
    team.ReadFromEditor(0, nullptr);
    team.WriteToEditor(0, nullptr);
}

std::string Slot(const char* pszKind, const char* pszName)
{
    return std::string("<team_slot><clsid>") + pszKind + "</clsid><name>" + pszName + "</name></team_slot>";
}

class CabinTeamEditorPassTest : public TeamFixture<CCabinTeam> {};
class GunTeamEditorPassTest : public TeamFixture<CMachineGunTeam> {};

TEST_F(CabinTeamEditorPassTest, TheHelmsmensSlotsOutliveTheEditorsPasses)
{
    CCabinTeam& team = Team(Slot(CCabinTeam::kSlotKind, "Helm") + Slot(CCabinTeam::kSlotKind, "Engine"));
    const std::vector<CTeamSlot*> slots = SlotsOf(team);
    ASSERT_EQ(slots.size(), 2u);
    RunEditorPasses(team);
    EXPECT_EQ(SlotsOf(team), slots);
    EXPECT_STREQ(team.GetTeamSlot(1)->GetName().c_str(), "Engine");

    // A description read makes the team anew.
    XmlDocument doc;
    doc.ParseText(("<root>" + Slot(CCabinTeam::kSlotKind, "Wheel") + "</root>").c_str());
    team.LoadXml(doc);
    ASSERT_EQ(team.GetSlotCount(), 1u);
    EXPECT_STREQ(team.GetTeamSlot(0)->GetName().c_str(), "Wheel");
}

TEST_F(GunTeamEditorPassTest, TheGunnersSlotsOutliveTheEditorsPasses)
{
    CMachineGunTeam& team = Team(Slot(CMachineGunTeam::kSlotKind, "Gun1") + Slot(CMachineGunTeam::kSlotKind, "Gun2"));
    const std::vector<CTeamSlot*> slots = SlotsOf(team);
    ASSERT_EQ(slots.size(), 2u);
    RunEditorPasses(team);
    EXPECT_EQ(SlotsOf(team), slots);

    XmlDocument doc;
    doc.ParseText(("<root>" + Slot(CMachineGunTeam::kSlotKind, "Gun3") + "</root>").c_str());
    team.LoadXml(doc);
    ASSERT_EQ(team.GetSlotCount(), 1u);
    EXPECT_STREQ(team.GetTeamSlot(0)->GetName().c_str(), "Gun3");
}

} // namespace
