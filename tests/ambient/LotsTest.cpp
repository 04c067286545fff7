// The swarm registry: reading descriptions, building templates, placing,
// enabling, stepping and releasing swarms; and the swarm and unit base.
#include "AmbientFixture.h"
#include "LogCapture.h"

#include "ambient/CFragmentUnit.h"
#include "ambient/CFragmentsSwarm.h"
#include "ambient/CGarbageSwarm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ambienttest::AmbientFixture;

class LotsTest : public AmbientFixture {
protected:
    // Template swarm "A" of three units "u" drawn by facing "f".
    static std::string Basic(const char* pszCount = "3")
    {
        // The description refers to the other three records by name, so "u", "A" and "f" have to
        // match the names given on this line. A null count is possible and leaves the description
        // without one.
        return Swarm("CSwarm", "A") + Facing("CUnitFacing", "f") + Unit("CFragmentUnit", "u") +
               Desc("u", "A", "f", pszCount);
    }
};

TEST_F(LotsTest, LaterOfTwoAlikeNamedTemplatesGetsTheUnitsAndIsPlaced)
{
    // Both templates are called A but differ in class, so the cast further down tells which of
    // them was cloned. The single description asks for three units, and the whole three go to the
    // second template while the first stays empty.
    CLots& lots = Load(Swarm("CSwarm", "A") + Swarm("CFragmentsSwarm", "A") + Facing("CUnitFacing", "f") +
                       Unit("CFragmentUnit", "u") + Desc("u", "A", "f", "3"));
    ASSERT_EQ(lots.GetSwarmStorage().GetSize(), 2u);
    EXPECT_EQ(lots.GetSwarmStorage()[0]->GetUnitCount(), 0u);
    EXPECT_EQ(lots.GetSwarmStorage()[1]->GetUnitCount(), 3u);
    CSwarm* pPlaced = lots.PutSwarmAtPos("A", "A_0", float3{1.0f, 2.0f, 3.0f});
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_NE(dynamic_cast<CFragmentsSwarm*>(pPlaced), nullptr);
    EXPECT_EQ(pPlaced->GetName(), StringA("A_0"));
    EXPECT_EQ(pPlaced->GetUnitCount(), 3u);
    // Template clones and placed clones are all adopted by the facing.
    EXPECT_EQ(lots.GetFacings()[0]->GetUnits().GetSize(), 6u);
}

TEST_F(LotsTest, UnknownOrMissingClassIsLoggedAndTheRestIsRead)
{
    testsupport::LogCapture log;
    // Three bad records stand between good ones: a class that does not exist, a record with no
    // class at all, and a facing offered to the unit storage. Each is dropped on its own, so B, f
    // and u after them are still read and joined by the description.
    CLots& lots = Load(Swarm("CSwarm", "A") + Item("m_vecSwarmStorage", "CWhale", "<m_sName>W</m_sName>") +
                       "<m_vecSwarmStorage><m_sName>X</m_sName></m_vecSwarmStorage>" + Swarm("CGarbageSwarm", "B") +
                       Item("m_vecUnitStorage", "CUnitFacing", "<m_sName>wrong</m_sName>") + Facing("CUnitFacing", "f") +
                       Unit("CFragmentUnit", "u") + Desc("u", "B", "f", "2"));
    ASSERT_EQ(lots.GetSwarmStorage().GetSize(), 2u);
    EXPECT_EQ(lots.GetSwarmStorage()[0]->GetName(), StringA("A"));
    EXPECT_EQ(lots.GetSwarmStorage()[1]->GetName(), StringA("B"));
    EXPECT_EQ(lots.GetUnitStorage().GetSize(), 1u);
    EXPECT_EQ(lots.GetSwarmStorage()[1]->GetUnitCount(), 2u);
    EXPECT_TRUE(log.Contains("CWhale"));
    EXPECT_TRUE(log.Contains("wrong kind"));
}

TEST_F(LotsTest, CreateItemKnowsOnlyTheExactNames)
{
    CLots& lots = CLots::GetLots();
    for (const char* pszName : {"CSwarm", "CUnitFacing", "SSwarmDesc", "CGarbageUnit", "CGarbageSwarm",
                                "CGarbageFacing", "CFragmentUnit", "CFragmentsSwarm"}) {
        EdaxStruct* pItem = lots.CreateItem(pszName);
        EXPECT_NE(pItem, nullptr) << pszName;
        // CreateItem hands back the common base, so the cast finds out how the item has to be
        // given up: a facing through Release, the others through delete.
        if (auto* pFacing = dynamic_cast<CUnitFacing*>(pItem))
            pFacing->Release();
        else
            delete pItem;
    }
    // A match must be exact: another letter case, a trailing space, an empty name and a plausible
    // but unknown name all give null.
    for (const char* pszName : {"cswarm", "CSwarm ", "", "CBirdsFacing"})
        EXPECT_EQ(lots.CreateItem(pszName), nullptr) << pszName;
}

TEST_F(LotsTest, DescriptionCountsAndMissingRecords)
{
    struct Case {
        const char* pszCount;
        const char* pszUnit;
        uint32_t nUnits;
    };
    // The last count is the largest 32-bit unsigned value. It must end at kMaxUnitCount, neither
    // wrapping to a small number nor asking for billions of units.
    const Case cases[] = {
        {"0", "u", 0},
        {nullptr, "u", 0},          // no count: none
        {"4", "missing", 0},        // a missing unit skips the description
        {"4294967295", "u", CLots::kMaxUnitCount},
    };
    for (const Case& c : cases) {
        CLots& lots = Load(Swarm("CSwarm", "A") + Facing("CUnitFacing", "f") + Unit("CFragmentUnit", "u") +
                           Desc(c.pszUnit, "A", "f", c.pszCount));
        ASSERT_EQ(lots.GetSwarmStorage().GetSize(), 1u);
        EXPECT_EQ(lots.GetSwarmStorage()[0]->GetUnitCount(), c.nUnits) << (c.pszCount ? c.pszCount : "none");
        // Release takes the whole registry away, so lots is dead from here on and the next round's
        // Load has to supply a new one.
        lots.Release();
    }
}

TEST_F(LotsTest, PlacingTwiceUnderOneNameMakesTwoAndEnablingReachesTheLater)
{
    CLots& lots = Load(Basic());
    // A name already in use is not refused: both swarms join the placed list under "same".
    CSwarm* pFirst = lots.PutSwarmAtPos("A", "same", float3{});
    CSwarm* pSecond = lots.PutSwarmAtPos("A", "same", float3{});
    ASSERT_EQ(lots.GetPlacedSwarms().GetSize(), 2u);
    // The name lookup stops at the swarm placed last, so the first keeps its state. The loop below
    // shows that the switch is passed on from the swarm to its units.
    EXPECT_TRUE(lots.DisableSwarm("same"));
    EXPECT_TRUE(pFirst->IsEnabled());
    EXPECT_FALSE(pSecond->IsEnabled());
    for (const CSwarmUnit* pUnit : pSecond->GetUnits())
        EXPECT_FALSE(pUnit->IsEnabled());
    EXPECT_TRUE(lots.EnableSwarm("same"));
    EXPECT_TRUE(pSecond->IsEnabled());
}

TEST_F(LotsTest, LookupMissesAreRefusedWithoutHarm)
{
    testsupport::LogCapture log;
    CLots& lots = Load(Basic());
    // A miss in the templates returns null, adds nothing to the placed list and leaves the unknown
    // name in the log. The two calls after it miss among the placed swarms and return false.
    EXPECT_EQ(lots.PutSwarmAtPos("nothing", "n", float3{}), nullptr);
    EXPECT_FALSE(lots.EnableSwarm("nothing"));
    EXPECT_FALSE(lots.DisableSwarm("nothing"));
    EXPECT_TRUE(lots.GetPlacedSwarms().IsEmpty());
    EXPECT_TRUE(log.Contains("nothing"));
}

TEST_F(LotsTest, ReleaseLeavesNoRegistryAndTheNextIsFreshAndEmpty)
{
    CLots& lots = Load(Basic());
    lots.PutSwarmAtPos("A", "A_0", float3{});
    lots.PutSwarmAtPos("A", "A_1", float3{});
    lots.Release();
    // FindLots only looks, while GetLots makes a registry when there is none. This check therefore
    // has to come before the GetLots call below, and lots must not be used after Release.
    EXPECT_EQ(CLots::FindLots(), nullptr);
    CLots& fresh = CLots::GetLots();
    EXPECT_TRUE(fresh.GetSwarmStorage().IsEmpty());
    EXPECT_TRUE(fresh.GetPlacedSwarms().IsEmpty());
    EXPECT_TRUE(fresh.GetFacings().IsEmpty());
    EXPECT_TRUE(fresh.GetUnitStorage().IsEmpty());
    EXPECT_TRUE(fresh.GetDescStorage().IsEmpty());
}

TEST_F(LotsTest, SecondDescriptionKeepsSwarmsPlacedFromTheFirstWhole)
{
    CLots& lots = Load(Basic());
    CSwarm* pPlaced = lots.PutSwarmAtPos("A", "old", float3{});
    // The second Load fills the same registry, which is why lots is still valid. It replaces the
    // templates, so A can no longer be found, but the placed swarm cloned from A lives on.
    Load(Swarm("CSwarm", "B") + Facing("CUnitFacing", "g") + Unit("CFragmentUnit", "v") + Desc("v", "B", "g", "1"));
    EXPECT_EQ(lots.FindTemplateSwarm("A"), nullptr);
    ASSERT_NE(lots.FindTemplateSwarm("B"), nullptr);
    // The old swarm's units still leave their facing when they end.
    StepFrame(10.0f, 0.5f);
    lots.Update(float4x3::Identity());
    EXPECT_EQ(lots.FindPlacedSwarm("old"), pPlaced);
    // The fragments have ended, yet a base swarm stays placed when it is empty, so pPlaced is
    // still good to read.
    EXPECT_EQ(pPlaced->GetUnitCount(), 0u);
}

TEST_F(LotsTest, FrameStepReleasesEndedSwarmsAndKeepsBaseSwarms)
{
    // Fragments with no life left: the base swarm ends the frame empty but
    // stays, the fragments swarm ends and leaves the placed list.
    CLots& lots = Load(Swarm("CSwarm", "plain") + Swarm("CFragmentsSwarm", "bits") + Facing("CUnitFacing", "f") +
                       Unit("CFragmentUnit", "u") + Desc("u", "plain", "f", "3") + Desc("u", "bits", "f", "3"));
    // Each placement clones three units, which brings the facing to twelve: six of the templates
    // and six placed. After the step the six placed ones have gone, which leaves the six checked
    // at the end.
    lots.PutSwarmAtPos("plain", "p", float3{});
    lots.PutSwarmAtPos("bits", "b", float3{});
    StepFrame(10.0f, 0.1f);
    EXPECT_TRUE(lots.Update(float4x3::Identity()));
    ASSERT_EQ(lots.GetPlacedSwarms().GetSize(), 1u);
    EXPECT_EQ(lots.GetPlacedSwarms()[0]->GetName(), StringA("p"));
    EXPECT_EQ(lots.GetPlacedSwarms()[0]->GetUnitCount(), 0u);
    // Only the template clones are left in the facing.
    EXPECT_EQ(lots.GetFacings()[0]->GetUnits().GetSize(), 6u);
}

TEST_F(LotsTest, DisabledSwarmIsNotStepped)
{
    CLots& lots = Load(Basic());
    CSwarm* pSwarm = lots.PutSwarmAtPos("A", "d", float3{});
    ASSERT_NE(pSwarm, nullptr);
    ASSERT_EQ(pSwarm->GetUnitCount(), 3u);
    pSwarm->SetEnabled(false);
    // The poses are copied by value before the step, since the units' own matrices are what the
    // step could change.
    std::vector<float4x3> before;
    for (const CSwarmUnit* pUnit : pSwarm->GetUnits())
        before.push_back(pUnit->GetWorldMatrix());
    // A step that would end every fragment and move every pose.
    StepFrame(10.0f, 0.5f);
    // Composing with this parent would shift a unit by 100 along x, so an unchanged matrix proves
    // that the swarm was passed over.
    const float4x3 far = float4x3(float3x3::Identity(), float3{100.0f, 0.0f, 0.0f});
    EXPECT_TRUE(lots.Update(far));
    ASSERT_EQ(pSwarm->GetUnitCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pSwarm->GetUnits()[i]->GetWorldMatrix(), before[i]);
}

class SwarmBaseTest : public AmbientFixture {};

TEST_F(SwarmBaseTest, CopyingThreeUnitsOverFiveLeavesThree)
{
    // Locals are destroyed in reverse order, so the facing declared first outlives both swarms.
    // Their units point to it and leave it when they end.
    CUnitFacing facing;
    CSwarm source;
    CSwarm target;
    for (int i = 0; i < 3; ++i) {
        auto* pUnit = new CSwarmUnit;
        source.AddUnit(pUnit);
        facing.AddUnit(pUnit);
    }
    for (int i = 0; i < 5; ++i)
        target.AddUnit(new CSwarmUnit);
    source.SetEnabled(false);
    // The five units held before are dropped and three clones take their place, so the count is 3
    // and not 8.
    target.CopyFrom(source);
    ASSERT_EQ(target.GetUnitCount(), 3u);
    EXPECT_FALSE(target.IsEnabled());
    for (const CSwarmUnit* pUnit : target.GetUnits()) {
        // A clone keeps the source unit's facing pointer, but its swarm pointer is set to the new
        // owner. The disabled state comes along from the source.
        EXPECT_EQ(pUnit->GetFacing(), &facing);
        EXPECT_EQ(pUnit->GetSwarm(), &target);
        EXPECT_FALSE(pUnit->IsEnabled());
    }
    // Copies are not yet drawn by the facing.
    EXPECT_EQ(facing.GetUnits().GetSize(), 3u);
}

TEST_F(SwarmBaseTest, DestroyLeavesSwarmAndFacingInOneCall)
{
    CUnitFacing facing;
    CSwarm swarm;
    auto* pUnit = new CSwarmUnit;
    auto* pOther = new CSwarmUnit;
    for (CSwarmUnit* p : {pUnit, pOther}) {
        swarm.AddUnit(p);
        facing.AddUnit(p);
    }
    // The unit takes itself out of both lists, so neither holder needs a call of its own. The
    // pointer is not used after this.
    pUnit->Destroy();
    ASSERT_EQ(swarm.GetUnitCount(), 1u);
    EXPECT_EQ(swarm.GetUnits()[0], pOther);
    ASSERT_EQ(facing.GetUnits().GetSize(), 1u);
    EXPECT_EQ(facing.GetUnits()[0], pOther);
    // Removing what is not held changes nothing.
    CSwarmUnit stranger;
    swarm.RemoveUnit(&stranger);
    facing.RemoveUnit(&stranger);
    EXPECT_EQ(swarm.GetUnitCount(), 1u);
    EXPECT_EQ(facing.GetUnits().GetSize(), 1u);
}

TEST_F(SwarmBaseTest, UnitLoadSquaresEnableDistanceAndUpdateComposesWorld)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<root><m_sName>u</m_sName><m_fEnableDistance val=\"30\"/></root>"));
    doc.SetTransferMode(EDAX_MODE_FILES);
    CSwarmUnit unit;
    unit.LoadXml(doc);
    // The distance is stored squared: 30 in the text becomes 30 * 30 = 900.
    EXPECT_FLOAT_EQ(unit.GetEnableDistanceSq(), 900.0f);
    unit.SetLocalMatrix(float4x3(float3x3::Identity(), float3{1.0f, 0.0f, 0.0f}));
    // The world matrix joins the local one with the parent's: (1, 0, 0) and (0, 5, 0) give (1, 5,
    // 0). Both rotations are identity, so this does not tell in which order the two are
    // multiplied.
    EXPECT_TRUE(unit.Update(float4x3(float3x3::Identity(), float3{0.0f, 5.0f, 0.0f})));
    EXPECT_EQ(unit.GetWorldMatrix().Translation(), (float3{1.0f, 5.0f, 0.0f}));
    CSwarmUnit* pCopy = unit.Clone();
    EXPECT_FLOAT_EQ(pCopy->GetEnableDistanceSq(), 900.0f);
    EXPECT_EQ(pCopy->m_sName, StringA("u"));
    // The clone was never added to a swarm or a facing, so Destroy must also work for a unit that
    // has neither.
    pCopy->Destroy();
}

} // namespace
