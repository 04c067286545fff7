// A vessel in a saved game: its stocks as indexed records, its components
// by position, its crew and AI as child states, its key, and saved values
// that would break the vessel refused.
#include "NavalFixture.h"
#include "SubmarineFixture.h"

#include "config/MissionNavalStats.h"
#include "core/State.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineMachineSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using navaltest::NavalFixture;
using SaveLoadSystem::State;

namespace {

// Three stocks and three fuel tanks, each tank with a fuel level of its own.
constexpr char kVesselXml[] =
    "<root><name>Saved</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<maximum_speed val=\"20\"/><initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
    "<ammo_source><type>Shell</type><count val=\"40\"/></ammo_source>"
    "<ammo_source><type>Torpedo</type><count val=\"4\"/></ammo_source>"
    "<ammo_source><type>Charge</type><count val=\"12\"/></ammo_source>"
    "<component><clsid>fuel_tank</clsid><name>fore</name><fuel_level val=\"100\"/></component>"
    "<component><clsid>fuel_tank</clsid><name>mid</name><fuel_level val=\"200\"/></component>"
    "<component><clsid>fuel_tank</clsid><name>aft</name><fuel_level val=\"300\"/></component>"
    "</root>";

// Reaches what the saved state holds of a vessel.
class SavedVessel : public CNavalObject {
public:
    // Each instance starts from the same description, with full stocks and fuel levels of 100, 200
    // and 300. A vessel that is loaded into must therefore differ from these values for a test to
    // show that the state was read.
    SavedVessel() { LoadFromString(kVesselXml, EDAX_MODE_INLINE); }
    // The crew pointer is stored as it comes, with no reference added. TakeCrew clears the member
    // as it hands the pointer over, so the caller can release the crew without leaving the vessel
    // a dangling pointer.
    void SetCrew(CAbstract3DObject* pCrew) { m_pCrewManager = pCrew; }
    CAbstract3DObject* TakeCrew() { return std::exchange(m_pCrewManager, nullptr); }
    void SetFlooding(float fMass, const float3& vFocus)
    {
        m_massOffset = fMass;
        m_focusOffset = vFocus;
    }
    float MassOffset() const { return m_massOffset; }
    uint32_t ComponentCount() const { return m_vecComponent.GetSize(); }
    // A missing tank gives -1, a level none of these tests sets, so a comparison fails plainly
    // instead of reading through null.
    float Fuel(uint32_t dwIndex) const
    {
        auto* pTank = dynamic_cast<CNavalFuelTank*>(GetComponent(NavalKind::FromCode(NavalKind::kFuelTank), dwIndex));
        return pTank ? pTank->GetFuelLevel() : -1.0f;
    }
    StringA TankName(uint32_t dwIndex) const
    {
        CNavalComponent* p = GetComponent(NavalKind::FromCode(NavalKind::kFuelTank), dwIndex);
        return p ? p->GetComponentName() : StringA();
    }
};

// A crew that keeps its own count in its state.
class SavedCrew : public CAbstract3DObject {
public:
    // One call serves both ways: the state's direction decides whether the count is written or
    // read.
    bool TransferState(SaveLoadSystem::State* pState) override
    {
        return pState->TransferInt("members", &nMembers);
    }
    // Differs from the 3 the crew test saves, so a load that did nothing would show.
    int32_t nMembers = 7;
};

// An AI that keeps a word in its state and notes the after-load step.
class SavedAI : public INavalAI, public SaveLoadSystem::Saveable {
public:
    // Counted, not just noted, so the tests can tell a step run once from one skipped or repeated.
    void FinishLoading() override { ++nFinished; }
    void PrepareSave() override { ++nPrepared; }
    SaveLoadSystem::Saveable* GetSavedState() override { return this; }
    bool TransferState(SaveLoadSystem::State* pState) override { return pState->TransferDword("word", &dwWord); }
    uint32_t dwWord = 5;
    int nFinished = 0;
    int nPrepared = 0;
};

// Hands out a fresh AI for each vessel that asks. It has to be registered before GetAI is used,
// since without services a vessel has no AI at all.
struct AIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject&) override { return new SavedAI; }
};

// Saves a vessel and flips the state to loading, so the same object can be inspected or read into
// another vessel at once. A failed transfer is reported but the state is still returned, and the
// caller owns it.
std::unique_ptr<State> Save(CNavalObject& vessel)
{
    auto pState = std::make_unique<State>(State::Save);
    EXPECT_TRUE(vessel.TransferState(pState.get()));
    pState->SetDirection(State::Load);
    return pState;
}

} // namespace

class NavalSaveTest : public NavalFixture {};

TEST_F(NavalSaveTest, StocksAreStoredAsIndexedRecordsWithWhatIsLeftOfThem)
{
    SavedVessel vessel;
    // Taken from the live stock and not from the described record: 4 torpedoes less 3 leave 1, and
    // that is the count the record must hold.
    vessel.GetAmmoSources().Find("Torpedo")->Take(3);
    const auto pState = Save(vessel);
    const struct {
        const char* pszKey;
        const char* pszType;
        uint32_t dwCount;
    } expected[] = {{"m_vecAmmoSource0", "Shell", 40}, {"m_vecAmmoSource1", "Torpedo", 1}, {"m_vecAmmoSource2", "Charge", 12}};
    // The key of a record is the list's name with its index, counted from 0 in the order of the
    // description. The absence of index 3 marks the end of the list for the loader.
    for (const auto& e : expected) {
        const State* pRecord = pState->GetChild(e.pszKey);
        ASSERT_NE(pRecord, nullptr) << e.pszKey;
        StringA sType;
        uint32_t dwCount = 0;
        EXPECT_TRUE(pRecord->GetString("ammoType", sType));
        EXPECT_TRUE(pRecord->GetDword("dwCount", dwCount));
        EXPECT_EQ(std::string(sType.c_str()), e.pszType);
        EXPECT_EQ(dwCount, e.dwCount) << e.pszType;
    }
    EXPECT_EQ(pState->GetChild("m_vecAmmoSource3"), nullptr);
    // The vessel saved keeps its own records as described.
    EXPECT_EQ(vessel.ammo_source.GetTail()->value.count, 12u);

    // This vessel begins with all 4 torpedoes, so the load has to bring the count down to 1. Three
    // stocks afterwards, not six, show that the saved records replace the described ones.
    SavedVessel rebuilt;
    EXPECT_TRUE(rebuilt.TransferState(pState.get()));
    EXPECT_EQ(rebuilt.GetAmmoCount("Torpedo"), 1u) << "a load does not refill the tubes";
    EXPECT_EQ(rebuilt.GetAmmoCount("Shell"), 40u);
    EXPECT_EQ(rebuilt.GetAmmoCount("Charge"), 12u);
    EXPECT_EQ(rebuilt.ammo_source.GetSize(), 3u);
}

TEST_F(NavalSaveTest, RecordsAreReadUpToTheFirstGap)
{
    SavedVessel vessel;
    const auto pState = Save(vessel);
    // Storing null takes the record away. The loader counts up from 0 and stops at the first
    // missing index, so record 2 is never reached although it is still there, and the described
    // stocks do not fill in for the lost ones.
    pState->SetChild("m_vecAmmoSource1", nullptr);
    SavedVessel rebuilt;
    rebuilt.TransferState(pState.get());
    ASSERT_EQ(rebuilt.ammo_source.GetSize(), 1u);
    EXPECT_EQ(std::string(rebuilt.ammo_source.GetHead()->value.type.c_str()), "Shell");
    EXPECT_EQ(rebuilt.GetAmmoCount("Shell"), 40u);
    EXPECT_EQ(rebuilt.GetAmmoCount("Charge"), 0u) << "record 2 lies past the gap";
}

TEST_F(NavalSaveTest, AnUnlimitedStockStaysUnlimited)
{
    SavedVessel vessel;
    vessel.SetAmmoInfinite("Shell", true);
    SavedVessel rebuilt;
    // The temporary state lives until the end of the whole statement, so the raw pointer stays
    // valid during the load. Taking 10 rounds afterwards tells the two kinds of stock apart: a
    // limited one would drop from 40 to 30.
    rebuilt.TransferState(Save(vessel).get());
    rebuilt.GetAmmoSources().Find("Shell")->Take(10);
    EXPECT_EQ(rebuilt.GetAmmoCount("Shell"), CNavalObject::kInfiniteAmmo);
}

TEST_F(NavalSaveTest, AComponentWithoutStateLeavesAndTheOthersKeepTheirPositions)
{
    SavedVessel vessel;
    // Levels of 10, 11 and 12 match none of the described ones, and each tank has its own, so a
    // tank that read its neighbour's record would be found out.
    for (uint32_t i = 0; i < 3; ++i)
        dynamic_cast<CNavalFuelTank*>(vessel.GetComponent(NavalKind::FromCode(NavalKind::kFuelTank), i))
            ->SetFuelLevel(10.0f + static_cast<float>(i));
    const auto pState = Save(vessel);
    for (const char* pszKey : {"m_vecComponent0", "m_vecComponent1", "m_vecComponent2"})
        EXPECT_NE(pState->GetChild(pszKey), nullptr) << pszKey;
    // Saved components are matched by the position they had in the description. If the middle tank
    // left before the rest were matched, the aft tank would move to index 1 and miss its record at
    // index 2. It becomes tank 1 only after reading its 12.
    pState->SetChild("m_vecComponent1", nullptr);

    SavedVessel rebuilt;
    rebuilt.TransferState(pState.get());
    ASSERT_EQ(rebuilt.ComponentCount(), 2u);
    EXPECT_EQ(std::string(rebuilt.TankName(0).c_str()), "fore");
    EXPECT_EQ(std::string(rebuilt.TankName(1).c_str()), "aft");
    EXPECT_FLOAT_EQ(rebuilt.Fuel(0), 10.0f);
    EXPECT_FLOAT_EQ(rebuilt.Fuel(1), 12.0f) << "the aft tank read its own saved state";
}

TEST_F(NavalSaveTest, TheCrewIsAChildOnlyWhenTheVesselHasOne)
{
    SavedVessel bare;
    const auto pBare = Save(bare);
    EXPECT_EQ(pBare->GetChild("m_pCrewManager"), nullptr);
    EXPECT_EQ(pBare->GetChild("m_pNavalAI"), nullptr) << "no AI without the AI's services";

    SavedVessel manned;
    auto* pCrew = new SavedCrew;
    pCrew->nMembers = 3;
    manned.SetCrew(pCrew);
    const auto pManned = Save(manned);
    ASSERT_NE(pManned->GetChild("m_pCrewManager"), nullptr);

    // A state with a crew loads into a vessel without one and changes nothing.
    SavedVessel crewless;
    EXPECT_TRUE(crewless.TransferState(pManned.get()));
    EXPECT_EQ(crewless.GetCrewManager(), nullptr);

    // The load fills the crew object already in place, taking its count from 7 to 3; it does not
    // create one, as the crewless vessel above shows.
    SavedVessel again;
    auto* pOther = new SavedCrew;
    again.SetCrew(pOther);
    again.TransferState(pManned.get());
    EXPECT_EQ(pOther->nMembers, 3);
    // Both crews are taken out and released by the test while their vessels are still alive.
    manned.TakeCrew()->Release();
    again.TakeCrew()->Release();
}

TEST_F(NavalSaveTest, TheAIIsSavedPreparedAndFinishedThroughTheVessel)
{
    AIServices services;
    NavalServices::Register(&services);
    SavedVessel vessel;
    // The cast to a reference throws if the vessel holds any other kind of AI, so a wrong one
    // cannot pass unnoticed.
    auto& ai = dynamic_cast<SavedAI&>(*vessel.GetAI());
    ai.dwWord = 42;
    const auto pState = Save(vessel);
    EXPECT_EQ(ai.nPrepared, 1) << "the save prepares the AI first";
    const State* pAI = pState->GetChild("m_pNavalAI");
    ASSERT_NE(pAI, nullptr);

    SavedVessel rebuilt;
    // The AI is fetched before the load, so the object checked below is the one the state was read
    // into. Its word goes from 5 to 42.
    auto& restored = dynamic_cast<SavedAI&>(*rebuilt.GetAI());
    rebuilt.TransferState(pState.get());
    EXPECT_EQ(restored.dwWord, 42u);
    // Loading only reads values. The finishing step waits for ResolveAfterLoad, so the two calls
    // have to come in this order.
    EXPECT_EQ(restored.nFinished, 0);
    EXPECT_TRUE(rebuilt.ResolveAfterLoad());
    EXPECT_EQ(restored.nFinished, 1);
}

TEST_F(NavalSaveTest, FloodingStatisticsAndKeysRoundTrip)
{
    SavedVessel vessel;
    vessel.SetFlooding(1200.0f, float3{0.5f, -1.0f, 3.0f});
    vessel.SetHP(150.0f);
    vessel.SetFlagship(true);
    CMissionNavalStats stats;
    stats.navalName = "Saved";
    stats.hitPointPrc = 37;
    vessel.SetStatsRecord(&stats);
    const auto pState = Save(vessel);
    StringA sStats;
    EXPECT_TRUE(pState->GetString("navalStats", sStats));
    EXPECT_NE(std::string(sStats.c_str()).find("Saved"), std::string::npos);

    SavedVessel rebuilt;
    CMissionNavalStats restoredStats;
    // The saved statistics need a record to be read into, so the vessel is given an empty one
    // before the load.
    rebuilt.SetStatsRecord(&restoredStats);
    rebuilt.TransferState(pState.get());
    EXPECT_FLOAT_EQ(rebuilt.MassOffset(), 1200.0f);
    EXPECT_EQ(rebuilt.GetFocusOffset().z, 3.0f);
    EXPECT_FLOAT_EQ(rebuilt.GetHP(), 150.0f);
    EXPECT_TRUE(rebuilt.IsFlagship());
    EXPECT_EQ(restoredStats.hitPointPrc, 37);
    // The records are declared after their vessels and so are destroyed first. The vessels must
    // let go of them here, or they would outlive what they point to.
    vessel.SetStatsRecord(nullptr);
    rebuilt.SetStatsRecord(nullptr);

    // Two vessels of one name are told apart by their serials; the key is
    // the one the world state finds the vessel under.
    SavedVessel twin;
    StringA sFirst, sSecond;
    ASSERT_TRUE(vessel.GetSaveKey(sFirst));
    ASSERT_TRUE(twin.GetSaveKey(sSecond));
    EXPECT_NE(std::string(sFirst.c_str()), std::string(sSecond.c_str()));
    State world(State::Save);
    // The name passed here is not the one used: the vessel's own save key takes its place, and
    // that is where the child is found.
    world.StoreChild("vessel", &vessel);
    EXPECT_NE(world.GetChild(sFirst), nullptr);
}

TEST_F(NavalSaveTest, SavedValuesThatWouldBreakTheVesselAreRefused)
{
    SavedVessel vessel;
    vessel.SetFlooding(300.0f, float3{1.0f, 2.0f, 3.0f});
    vessel.SetShouldDivide(0xFFFFFFFFu);
    // Filled by hand in the loading direction, with no save before it, so it can hold values a
    // vessel would not write itself. The transfer still returns true: each bad value is refused
    // alone and the vessel keeps what it had, a mass offset of 300 and a focus x of 1.
    State state(State::Load);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    state.SetFloat("m_massOffset", fNaN);
    state.SetFloat3("m_focusOffset", float3{fNaN, 0.0f, 0.0f});
    state.SetDword("m_dwShouldDivide", 7);  // the vessel has no welds
    state.SetFloat("m_fCurrentMaxPhysicalSpeed", -4.0f);
    EXPECT_TRUE(vessel.TransferState(&state));
    EXPECT_FLOAT_EQ(vessel.MassOffset(), 300.0f);
    EXPECT_EQ(vessel.GetFocusOffset().x, 1.0f);
    EXPECT_EQ(vessel.GetShouldDivide(), 0xFFFFFFFFu);
    EXPECT_GE(vessel.GetMaxPhysicalSpeed(), 0.0f);
    EXPECT_EQ(vessel.ComponentCount(), 0u) << "an empty state holds no component";
}

namespace {

// A submarine with a battery, a tank and an electric engine drawing on both.
navaltest::TestSubmarine* PoweredSubmarine()
{
    // The order of adding gives the saved positions: battery 0, tank 1, engine 2. The test below
    // removes records by these numbers, so a part added in front would shift them. The caller gets
    // the submarine's reference and has to release it.
    auto* pSub = new navaltest::TestSubmarine();
    pSub->Add<CSubmarineAccumulator>("<root><name>battery</name><charge_capacity val=\"10\"/>"
                                     "<battery_charge val=\"10\"/></root>");
    pSub->Add<CNavalFuelTank>("<root><name>tank</name><capacity val=\"1000\"/><fuel_level val=\"1000\"/></root>");
    pSub->Add<CSubmarineMachineSection>(
        "<root><name>engine</name><max_speed val=\"10\"/><drive_gear val=\"360\"/><acceleration val=\"1000000\"/>"
        "<fuel_tank>tank</fuel_tank><accumulator>battery</accumulator><charge_consumption val=\"2000\"/></root>");
    // Attached only once all three parts are in, because the engine refers to the tank and the
    // battery by name.
    pSub->AttachComponents();
    return pSub;
}

} // namespace

TEST_F(NavalSaveTest, ASubmarineSavesLikeAnyVesselAndItsEngineForgetsAPartThatDidNotComeBack)
{
    navaltest::TestSubmarine* pSub = PoweredSubmarine();
    auto* pBattery = dynamic_cast<CSubmarineAccumulator*>(pSub->FindComponentByName("battery"));
    ASSERT_NE(pBattery, nullptr);
    // Well below the full charge of 10 each new submarine starts with, so the restored 3.5 cannot
    // be the described value.
    pBattery->SetCharge(3.5f);
    const auto pState = Save(*pSub);

    navaltest::TestSubmarine* pRebuilt = PoweredSubmarine();
    EXPECT_TRUE(pRebuilt->TransferState(pState.get()));
    auto* pRestored = dynamic_cast<CSubmarineAccumulator*>(pRebuilt->FindComponentByName("battery"));
    ASSERT_NE(pRestored, nullptr);
    EXPECT_FLOAT_EQ(pRestored->GetCharge(), 3.5f);

    // Without the battery's and the tank's states both leave; the engine
    // runs on without them instead of reading freed parts.
    pState->SetChild("m_vecComponent0", nullptr);
    pState->SetChild("m_vecComponent1", nullptr);
    navaltest::TestSubmarine* pPartial = PoweredSubmarine();
    pPartial->TransferState(pState.get());
    EXPECT_EQ(pPartial->FindComponentByName("battery"), nullptr);
    auto* pEngine = dynamic_cast<CSubmarineMachineSection*>(pPartial->FindComponentByName("engine"));
    ASSERT_NE(pEngine, nullptr);
    EXPECT_EQ(pEngine->GetAccumulator(), nullptr);
    EXPECT_EQ(pEngine->GetFuelTank(), nullptr);
    // With an order given and electric drive on, both steps go through an engine that has lost its
    // battery and its tank. No value is checked afterwards; getting through the steps is the test.
    pEngine->SetOrderImmediate(1, 3600.0f);
    pEngine->SetElectricDrive(true);
    pEngine->OnSubmarineStep(1.0f);
    pEngine->OnPhysicsStep(1.0f);
    for (auto* p : {pSub, pRebuilt, pPartial})
        p->Release();
}
