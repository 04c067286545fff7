// The naval AI in a saved game: every key in its map as older saves spell
// it, a save that reads back into an identical save, ids that come back as
// objects (or as nothing) after the load, and damaged counts and words.
#include "NavalAIFixture.h"

#include "ai/CFilter.h"
#include "ai/CNavalControl.h"
#include "core/State.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace aitest {
namespace {

using NAI::CNavalAI;
using NAI::CNavalBaseControl;
using NAI::CNavalControl;
using NAI::WayNode;
using SaveLoadSystem::State;

// Names the typed map of a State in which a key is stored. The maps are separate: a word asked for
// under a key that was stored as a float is simply not found, so a key checked with the wrong kind
// reads as missing.
enum class Map { Dword, Float, Bool, Float2 };

// A key's exact spelling together with the map it must be found in. Blanks, casts and a literal
// "[i]" are part of the spelling, since the lookup is by the whole string.
struct Key {
    std::string sKey;
    Map eMap;
};

// Every key a saved AI holds with so many enemies, children and waypoints.
std::vector<Key> SavedKeys(uint32_t dwEnemies, uint32_t dwChildren, uint32_t dwWayPoints)
{
    std::vector<Key> keys;
    const auto add = [&keys](const std::string& s, Map e) { keys.push_back({s, e}); };
    // Appends the index after the whole name and leaves the "[i]" in it alone:
    // at("m_dChildsID[i]", 0) gives "m_dChildsID[i]0".
    const auto at = [](const std::string& s, uint32_t i) { return s + std::to_string(i); };
    // Adds one block of behaviour parameters. It is used twice, for the current behaviour and for
    // the one in mind, and the two sets of keys differ just by the prefix. Where a cast is part of
    // the key the prefix sits inside its brackets, so it can't simply be put in front.
    const auto block = [&](const std::string& sPrefix) {
        add(sPrefix + ".m_dwTargetID", Map::Dword);
        add(sPrefix + ".m_dwSecondaryTargetID", Map::Dword);
        add("( DWORD& )( " + sPrefix + ".m_eTargetAttackType )", Map::Dword);
        for (const char* psz : {".m_vPosition", ".m_vFinalPosition", ".m_vDirection"})
            add(sPrefix + psz, Map::Float2);
        for (const char* psz : {".m_fMinDistance", ".m_fMaxDistance", ".m_fEnemyDistance", ".m_fMaxSpeed"})
            add(sPrefix + psz, Map::Float);
        add(sPrefix + ".m_bGroupBehavior", Map::Bool);
        add(sPrefix + ".m_bStart", Map::Bool);
        add(sPrefix + ".m_fTimer", Map::Float);
        add(sPrefix + ".m_fPhase", Map::Float);
        add("( DWORD& )( " + sPrefix + ".m_ePriorAttackTargetsType )", Map::Dword);
        add(sPrefix + ".m_bBehaviorFlag", Map::Bool);
        add(sPrefix + ".m_bOperationFlag", Map::Bool);
        add(sPrefix + ".m_fTorpedoLaunchWaitingTime", Map::Float);
    };
    add("( DWORD& )m_eNavalAIBehavior", Map::Dword);
    block("m_tNavalAIBehaviorParams");
    // The table of the current block has a fixed twenty slots, and their keys are expected whether
    // a slot is filled or not. dwEnemies has no say here; it counts the separate enemy list
    // further down.
    for (uint32_t i = 0; i < 20; ++i) {
        add(at("m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_dwEnemyObjectID", i), Map::Dword);
        add(at("m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_fPrioritet", i), Map::Float);
        add(at("m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_ePriorWeaponToAttack", i), Map::Dword);
    }
    // The blank after the cast belongs to this key, while the key of the current behaviour above
    // has none. Tidying either spelling would make the lookup miss.
    add("( DWORD& ) m_eNavalAIBehaviorInMind", Map::Dword);
    block("m_tNavalAIBehaviorParamsInMind");
    add("( DWORD& )m_eAIBattleBehavior", Map::Dword);
    add("m_tAIBattleBehaviorParams.m_bStartAttack", Map::Bool);
    add("( DWORD& )( m_tAIBattleBehaviorParams.m_iCurrentAmmoCount )", Map::Dword);
    add("m_tAIBattleBehaviorParams.m_dwDefendedTargetID", Map::Dword);
    add("m_tAIBattleBehaviorParams.m_dwPriorTargetID", Map::Dword);
    for (const char* psz : {"m_fEnemyFilterTimer", "m_fBehaviorThinkTimer", "m_fSmokingTimer"})
        add(psz, Map::Float);
    add("m_bStartSmoking", Map::Bool);
    add("m_dwLeaderID", Map::Dword);
    for (const char* psz : {"( DWORD& )m_eAIStatus", "( DWORD& )m_eWayPointsMode", "( DWORD& )m_iCurrentWayPoint"})
        add(psz, Map::Dword);
    // m_bTorpedoAvoiding is a flag by its name but is looked up among the floats, so it belongs in
    // this loop and not with the bools below.
    for (const char* psz : {"m_fTorpedoLookTimer", "m_fTorpedoFarLookTimer", "m_bTorpedoAvoiding", "m_fNearestTorpedoDist"})
        add(psz, Map::Float);
    add("( DWORD& )m_eDetectionObjectType", Map::Dword);
    for (const char* psz : {"m_bEnabled", "m_bAutoTorpedoAvoidingMode", "m_bWasLeader", "m_bAIDead"})
        add(psz, Map::Bool);
    add("m_fEnemyDetectTimeLast", Map::Float);
    add("m_fAlarmMessageTime", Map::Float);
    add("( DWORD& )m_iDetectedEnemyes", Map::Dword);
    add("( DWORD& )m_iAlarmDetectionsCount", Map::Dword);
    add("m_fCriticalHP", Map::Float);
    add("m_bWasDamageAlarm", Map::Bool);
    add("m_bControlLocked", Map::Bool);
    add("m_dwLastDetectedObjectID", Map::Dword);
    add("m_dwLastRecognizedObjectID", Map::Dword);
    add("m_bAirAttackingMode", Map::Bool);
    add("( DWORD& )m_eNavalSearchLightBehavior", Map::Dword);
    // One round per attack type, 0 to 6. The priority tables share the loop and so have seven
    // saved entries apiece, though the AI answers for an eighth, index 7, which gets no key.
    for (uint32_t i = 0; i < 7; ++i) {
        for (const char* psz : {"m_fOptimumAttackAngleTable[i]ID", "m_fOptimumAttackDistanceTable[i]ID",
                                "m_fMaximumAttackDistanceTable[i]ID", "m_fMaximumFireDistanceTable[i]ID",
                                "m_fOptimumAttackDistanceFactorTable[i]ID"})
            add(at(psz, i), Map::Float);
        // The 26 by 7 table is numbered flat, with the attack type running fastest: j = 0, i = 6
        // gives 6, j = 1, i = 0 gives 7, and the last cell, j = 25, i = 6, gives 181.
        for (uint32_t j = 0; j < 26; ++j)
            add(at("m_fAttackTypeValueTable[j][i]ID", i + 7 * j), Map::Float);
        add(at("m_tAIBattleBehaviorParams.m_dPrioritetsTable[i]ID", i), Map::Dword);
        add(at("m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[i]ID", i), Map::Dword);
    }
    // From here on the number of keys depends on the lists: a count first, then the entries from 0
    // to count - 1. The count keys are expected for empty lists too.
    add("( DWORD& )iAttackedEnemyesSize", Map::Dword);
    for (uint32_t i = 0; i < dwEnemies; ++i) {
        add(at("m_dAttackedEnemyes[i].m_dwEnemyObjectID", i), Map::Dword);
        add(at("m_dAttackedEnemyes[i].m_fPrioritet", i), Map::Float);
        add(at("m_dAttackedEnemyes[i].m_ePriorWeaponToAttack", i), Map::Dword);
    }
    add("( DWORD& )iChildsCount", Map::Dword);
    for (uint32_t i = 0; i < dwChildren; ++i)
        add(at("m_dChildsID[i]", i), Map::Dword);
    add("( DWORD& )iWayPointsCount", Map::Dword);
    for (uint32_t i = 0; i < dwWayPoints; ++i) {
        add(at("m_dMainWayPoints[i].m_vPosition", i), Map::Float2);
        add(at("m_dMainWayPoints[i].m_fSpeed", i), Map::Float);
        for (const char* psz : {"m_bZigZag", "m_bHide", "m_bSmoking", "m_bDepthBomb", "m_bTorpeding",
                                "m_bLightGunAttacking", "m_bHeavyGunAttacking"})
            add(at(std::string("m_dMainWayPoints[i].") + psz, i), Map::Bool);
        // These formation values are looked up as words even where they are floats; the word then
        // holds the float's bits, not a rounded number.
        for (const char* psz : {"m_eFormationType", "m_FormationParams.m_fFormationRelativeSize",
                                "m_FormationParams.m_fFormationAngle", "m_FormationParams.m_fFormationDistance",
                                "m_FormationParams.m_bStayAtWayPoint"})
            add(at(std::string("m_dMainWayPoints[i].") + psz, i), Map::Dword);
    }
    return keys;
}

// The value under a key in its map, as bits; false when absent.
bool Bits(const State& s, const Key& key, std::vector<uint8_t>& out)
{
    const StringA sKey(key.sKey.c_str());
    // Copies the raw bytes so that two values can be compared bit for bit, which tells 0.0 from
    // -0.0 and lets a NaN equal itself. It returns true so that it can follow the getter after &&;
    // when the getter fails it is not run and out keeps its former content.
    const auto bytes = [&out](const auto& v) {
        out.resize(sizeof(v));
        std::memcpy(out.data(), &v, sizeof(v));
        return true;
    };
    switch (key.eMap) {
    case Map::Dword: {
        uint32_t v = 0;
        return s.GetDword(sKey, v) && bytes(v);
    }
    case Map::Float: {
        float v = 0.0f;
        return s.GetFloat(sKey, v) && bytes(v);
    }
    case Map::Bool: {
        bool v = false;
        return s.GetBool(sKey, v) && bytes(v);
    }
    case Map::Float2: {
        float2 v{};
        return s.GetFloat2(sKey, v) && bytes(v);
    }
    }
    return false;
}

// Saves an AI the way the tests need it: PrepareSave first, then the transfer into a State opened
// for saving. The caller owns the result.
std::unique_ptr<State> SaveAI(CNavalAI& ai)
{
    ai.PrepareSave();
    auto pState = std::make_unique<State>(State::Save);
    EXPECT_TRUE(ai.TransferState(pState.get()));
    // TransferState both writes and reads, and the direction of the State decides which. Turning
    // it to Load here lets a test hand the same object straight to another AI.
    pState->SetDirection(State::Load);
    return pState;
}

// Adds to the common fixture one well-filled AI, so that the key test and the round trip work on
// the same values.
class NavalAISaveTest : public NavalAIFixture {
protected:
    // An AI in the middle of a mission: a target, two listed enemies, a
    // route with a formation and odd float bits.
    RecordingAI& Busy(PlacedVessel* pShip, PlacedVessel* pEnemy, PlacedVessel* pOther)
    {
        RecordingAI& ai = AIOf(pShip);
        ai.SetBehaviorNumber(NAI::BehaviorGroupAttack);
        ai.SetParamTarget(0, pEnemy);
        ai.SetParamTarget(1, pOther);
        ai.GetBehaviorParams().m_fTimer = 0.1f;
        // Slot 3 is filled while slots 0 to 2 stay empty. A load that packed the table instead of
        // keeping the indices would put this entry in the wrong slot.
        ai.GetBehaviorParams().m_dAttackedEnemyes[3].pObject.Reset(pOther);
        ai.GetBehaviorParams().m_dAttackedEnemyes[3].m_fPrioritet = 2.5f;
        ai.SetDefendedTarget(pOther);
        ai.ListEnemy(pEnemy, 3.0f, NAI::AttackTorpedo);
        ai.ListEnemy(pOther, 1.0f, NAI::AttackHeavyGun);
        NAI::WayPoint a;
        a.m_vPosition = {100.0f, 250.0f};
        // Neither 0.3 nor a third has an exact binary form, so a detour through text or an integer
        // conversion would show up as changed bits.
        a.m_FormationParams.m_fFormationAngle = 0.3f;
        a.m_FormationParams.m_fFormationRelativeSize = 1.0f / 3.0f;
        a.m_FormationParams.m_bStayAtWayPoint = 1;
        a.m_eFormationType = 2;
        NAI::WayPoint b;
        b.m_vPosition = {-40.0f, 900.0f};
        b.m_bZigZag = true;
        ai.AddWayPoint(&a);
        ai.AddWayPoint(&b);
        // The last cell of the table, saved under 25 * 7 + 6 = 181; a loop that stops one row or
        // one column early loses it.
        ai.SetAttackTypeValue(25, 6, 0.7f);
        return ai;
    }
};

TEST_F(NavalAISaveTest, EveryKeyIsInItsMapAsOlderSavesSpellIt)
{
    // The three vessels are created as arguments, in an order the language leaves open. That is
    // fine here because nothing below picks a vessel by its place in m_vessels.
    RecordingAI& ai = Busy(Ship(), Ship("Transport", {0.0f, 0.0f, 900.0f}), Ship("Cruiser", {600.0f, 0.0f, 0.0f}));
    const auto pState = SaveAI(ai);
    std::vector<uint8_t> bits;
    // Two listed enemies, no children, and the route length taken from the AI itself; the
    // assertion after the loop makes sure that length was the expected two and the waypoint keys
    // were really checked.
    for (const Key& key : SavedKeys(2, 0, ai.GetWayPointsCount()))
        EXPECT_TRUE(Bits(*pState, key, bits)) << key.sKey;
    ASSERT_EQ(ai.GetWayPointsCount(), 2u);
    // The blank after the cast of the behaviour in mind, none after the
    // current one's; the flag in the float map; formation floats bit for bit.
    uint32_t dw = 0;
    // Each behaviour is asked for under the other one's spelling and must be absent, so a save
    // that wrote both spellings would fail as well.
    EXPECT_FALSE(pState->GetDword("( DWORD& )m_eNavalAIBehaviorInMind", dw));
    EXPECT_FALSE(pState->GetDword("( DWORD& ) m_eNavalAIBehavior", dw));
    EXPECT_FALSE(pState->GetDword("m_bTorpedoAvoiding", dw));
    // A float read back through the word map: the word must equal the bits of 1.0f / 3.0f, which
    // memcpy fetches without converting the value.
    ASSERT_TRUE(pState->GetDword("m_dMainWayPoints[i].m_FormationParams.m_fFormationRelativeSize0", dw));
    const float fThird = 1.0f / 3.0f;
    uint32_t dwThird = 0;
    std::memcpy(&dwThird, &fThird, sizeof(dwThird));
    EXPECT_EQ(dw, dwThird);
    // The in-mind block has no table; the two priority tables stop at seven.
    EXPECT_FALSE(pState->GetDword("m_tNavalAIBehaviorParamsInMind.m_dAttackedEnemyes[i].m_dwEnemyObjectID0", dw));
    EXPECT_FALSE(pState->GetDword("m_tAIBattleBehaviorParams.m_dPrioritetsTable[i]ID7", dw));
    float f = 0.0f;
    EXPECT_TRUE(pState->GetFloat("m_fAttackTypeValueTable[j][i]ID181", f));
    EXPECT_FLOAT_EQ(f, 0.7f);
    // The target was set as an object, yet the save must hold a number for it. Zero would mean
    // that no id had been taken from the object before the transfer.
    ASSERT_TRUE(pState->GetDword("m_tNavalAIBehaviorParams.m_dwTargetID", dw));
    EXPECT_NE(dw, 0u);
    // The three controls and the filter are expected as child states under their own names, so
    // their keys don't mix with those of the AI.
    for (const char* pszPart : {"m_pNavalCommonControl", "m_pNavalGroupControl", "m_pAttackControl", "m_pFilter"})
        EXPECT_NE(pState->GetChild(pszPart), nullptr) << pszPart;
}

// Saves one AI, loads the state into another and saves that one. Objects are compared after the
// load and bits after the second save, because a value lost on both ways could pass the second
// check alone.
TEST_F(NavalAISaveTest, SaveLoadAndSaveAgainGiveTheSameMapBitForBit)
{
    PlacedVessel* pShip = Ship();
    PlacedVessel* pEnemy = Ship("Transport", {0.0f, 0.0f, 900.0f});
    PlacedVessel* pOther = Ship("Cruiser", {600.0f, 0.0f, 0.0f});
    RecordingAI& ai = Busy(pShip, pEnemy, pOther);
    const auto pFirst = SaveAI(ai);

    // The copy belongs to a different ship and has had none of the settings of Busy, so what is
    // found in it below came from the state.
    RecordingAI& copy = AIOf(Ship("Destroyer", {0.0f, 0.0f, -500.0f}));
    ASSERT_TRUE(copy.TransferState(pFirst.get()));
    // TransferState brings in the ids and FinishLoading turns them into pointers. The targets must
    // still exist at this point, or the pointers come back null.
    copy.FinishLoading();
    EXPECT_EQ(copy.GetBehaviorParams().m_pTarget.Get(), pEnemy);
    EXPECT_EQ(copy.GetBehaviorParams().m_pSecondaryTarget.Get(), pOther);
    EXPECT_EQ(copy.GetBehaviorParams().m_dAttackedEnemyes[3].Get(), pOther);
    EXPECT_EQ(copy.GetBattleParams().m_pDefendedTarget.Get(), pOther);
    ASSERT_EQ(copy.GetEnemyList().size(), 2u);
    // The order of the list is part of the save: the transport was listed first and the cruiser
    // second, and the checks rely on that.
    EXPECT_EQ(copy.GetEnemyList()[0].Get(), pEnemy);
    EXPECT_EQ(copy.GetEnemyList()[1].m_ePriorWeaponToAttack, NAI::AttackHeavyGun);
    ASSERT_EQ(copy.GetRoute().size(), 2u);
    EXPECT_EQ(copy.GetRoute()[1].m_vPosition.y, 900.0f);
    EXPECT_TRUE(copy.GetRoute()[1].m_bZigZag);

    const auto pSecond = SaveAI(copy);
    std::vector<uint8_t> first, second;
    // The counts are written out, not asked from either AI, and ASSERT stops at a missing key so
    // that leftover bytes from the previous key are not compared.
    for (const Key& key : SavedKeys(2, 0, 2)) {
        ASSERT_TRUE(Bits(*pFirst, key, first)) << key.sKey;
        ASSERT_TRUE(Bits(*pSecond, key, second)) << key.sKey;
        EXPECT_EQ(first, second) << key.sKey;
    }

    // The restored enemies are connected anew: the release of one drops the
    // list, as it does for enemies the AI listed itself.
    m_vessels.erase(m_vessels.begin() + 2);
    // Index 2 was the cruiser, created after the ship and the transport. The transport is still
    // there, but its entry goes too, because the loss of one listed enemy empties the list. The
    // cruiser was also the defended target, so that pointer must clear with the same release.
    EXPECT_TRUE(copy.GetEnemyList().empty());
    EXPECT_EQ(copy.GetBattleParams().m_pDefendedTarget.Get(), nullptr);
}

// Excluded targets come back from a save, and a resolve outside a load
// (the script's finishLoading) neither drops the ones excluded since nor
// brings back ones that were reset.
TEST_F(NavalAISaveTest, ExcludedTargetsSurviveALoadAndALaterResolve)
{
    RecordingAI& ai = AIOf(Ship());
    PlacedVessel* pEnemy = Ship("Transport", {0.0f, 0.0f, 900.0f});
    PlacedVessel* pOther = Ship("Cruiser", {600.0f, 0.0f, 0.0f});
    ai.AddExcludedTarget(pEnemy);
    // The state is taken while just the transport is excluded; the cruiser is added to both AIs
    // later, which is what makes a stale list noticeable.
    const auto pState = SaveAI(ai);

    RecordingAI& copy = AIOf(Ship("Destroyer", {0.0f, 0.0f, -500.0f}));
    ASSERT_TRUE(copy.TransferState(pState.get()));
    copy.FinishLoading();
    EXPECT_TRUE(copy.IsExcludedTarget(pEnemy)) << "restored from its id";

    copy.AddExcludedTarget(pOther);
    // No transfer comes before this second call. If it rebuilt the list from the saved ids again,
    // the cruiser excluded a line earlier would be lost.
    copy.FinishLoading();
    EXPECT_TRUE(copy.IsExcludedTarget(pOther)) << "excluded after the load";
    EXPECT_TRUE(copy.IsExcludedTarget(pEnemy));

    copy.ClearExcludedTargets();
    // The opposite case: the ids read earlier must not refill a list that has been cleared on
    // purpose.
    copy.FinishLoading();
    EXPECT_FALSE(copy.IsExcludedTarget(pEnemy)) << "a reset stays reset";

    // This AI was saved but not loaded. Its save knew one excluded target, so a resolve that went
    // by the ids of that save would drop the second.
    ai.AddExcludedTarget(pOther);
    ai.FinishLoading();
    EXPECT_TRUE(ai.IsExcludedTarget(pEnemy));
    EXPECT_TRUE(ai.IsExcludedTarget(pOther)) << "the saved vessel itself keeps both";
}

// Feeds in a mix of ids that match no object and ids of a real ship. A lost single target becomes
// null, a lost list entry disappears, and the remaining entries move up.
TEST_F(NavalAISaveTest, IdsThatNameNothingGiveNullAndTheirEntriesGo)
{
    RecordingAI& ai = AIOf(Ship());
    PlacedVessel* pEnemy = Ship("Transport", {0.0f, 0.0f, 900.0f});
    // A state can be filled by hand and opened for loading directly. It holds just the keys set
    // here, so the load also has to cope with the absence of the others.
    State state(State::Load);
    state.SetDword("m_tNavalAIBehaviorParams.m_dwTargetID", 0xDEADu);
    state.SetDword("m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_dwEnemyObjectID4", 0xDEADu);
    state.SetDword("m_dwLeaderID", 0xDEADu);
    state.SetDword("( DWORD& )iAttackedEnemyesSize", 2);
    state.SetDword("m_dAttackedEnemyes[i].m_dwEnemyObjectID0", 0xDEADu);
    state.SetDword("m_dAttackedEnemyes[i].m_dwEnemyObjectID1", GetWorldObjectId(pEnemy));
    state.SetDword("( DWORD& )iChildsCount", 2);
    state.SetDword("m_dChildsID[i]0", 0xDEADu);
    // This id does name a living ship, but that ship's AI doesn't count ours as its leader, so the
    // entry must go for a different reason than the one before it.
    state.SetDword("m_dChildsID[i]1", GetWorldObjectId(pEnemy));
    ASSERT_TRUE(ai.TransferState(&state));
    ai.FinishLoading();
    EXPECT_EQ(ai.GetBehaviorParams().m_pTarget.Get(), nullptr);
    EXPECT_EQ(ai.GetBehaviorParams().m_dAttackedEnemyes[4].Get(), nullptr);
    EXPECT_EQ(ai.GetLeaderVessel(), nullptr);
    ASSERT_EQ(ai.GetEnemyList().size(), 1u) << "the entry of a vanished object is dropped";
    // The transport was saved as entry 1 and now stands at 0, since the unresolved entry before it
    // was removed and not kept as a hole.
    EXPECT_EQ(ai.GetEnemyList()[0].Get(), pEnemy);
    EXPECT_TRUE(ai.GetChildren().empty()) << "a ship that is no child of ours";
    // A few frames are run on the result, so that a pointer left behind by the load would be used
    // here and not in some later test.
    for (int i = 0; i < 5; ++i)
        Think(m_vessels[0].get());
}

TEST_F(NavalAISaveTest, AGroupComesBackLinkedBothWaysAndOneSidedLinksDoNot)
{
    PlacedVessel* pLeaderShip = Ship();
    PlacedVessel* pChildShip = Ship("TorpedoBoat", {-300.0f, 0.0f, 0.0f});
    PlacedVessel* pStranger = Ship("TorpedoBoat", {300.0f, 0.0f, 0.0f});
    RecordingAI& leader = AIOf(pLeaderShip);
    RecordingAI& child = AIOf(pChildShip);
    // The leader's status is set before the child is added, and AddChild is expected to set the
    // link on the child's side as well.
    leader.SetStatus(NAI::StatusLeader);
    leader.AddChild(&child);
    ASSERT_EQ(child.GetLeader(), &leader);
    // Both sides are saved while the link stands: the leader's state lists the child's id and the
    // child's state names the leader's. The load needs the two to agree.
    const auto pLeaderState = SaveAI(leader);
    const auto pChildState = SaveAI(child);
    uint32_t dwId = 0;
    ASSERT_TRUE(pLeaderState->GetDword("m_dChildsID[i]0", dwId));
    EXPECT_EQ(dwId, GetWorldObjectId(pChildShip));
    ASSERT_TRUE(pChildState->GetDword("m_dwLeaderID", dwId));
    EXPECT_EQ(dwId, GetWorldObjectId(pLeaderShip));

    // The group is broken up, then the saved game loaded: every state first,
    // then the ids resolved, in either order.
    child.SetStatus(NAI::StatusCommon);
    leader.SetStatus(NAI::StatusCommon);
    ASSERT_TRUE(leader.GetChildren().empty());
    leader.TransferState(pLeaderState.get());
    child.TransferState(pChildState.get());
    // The child resolves first, at a moment when the leader's list is still empty. The pair must
    // come out linked all the same, so neither side may give up because the other has not been
    // resolved yet.
    child.FinishLoading();
    leader.FinishLoading();
    ASSERT_EQ(leader.GetChildren().size(), 1u);
    EXPECT_EQ(leader.GetChildren()[0], &child);
    EXPECT_EQ(child.GetLeader(), &leader);

    // A stranger whose state claims the leader is not listed by it, and the
    // leader lists no stranger that does not claim it.
    State claim(State::Load);
    claim.SetDword("( DWORD& )m_eAIStatus", NAI::StatusChild);
    claim.SetDword("m_dwLeaderID", GetWorldObjectId(pLeaderShip));
    RecordingAI& stranger = AIOf(pStranger);
    stranger.TransferState(&claim);
    stranger.FinishLoading();
    EXPECT_EQ(stranger.GetLeader(), nullptr);
    EXPECT_EQ(stranger.GetStatus(), NAI::StatusCommon) << "a child without its leader sails on its own";
    EXPECT_EQ(leader.GetChildren().size(), 1u);

    // Releasing the child leaves the leader no dangling entry.
    std::erase_if(m_vessels, [pChildShip](const auto& p) { return p.get() == pChildShip; });
    // The boat is looked up by pointer because its place in m_vessels doesn't matter. The leader
    // outlives it and its list must shrink on its own.
    EXPECT_TRUE(leader.GetChildren().empty());
}

// The vessel dies between the two steps of a load. The id has been read by then, but the resolve
// gives a dead vessel no pointer, while the number itself stays readable in m_dwTargetID.
TEST_F(NavalAISaveTest, ADeadVesselKeepsItsIdsAndGetsNoObjects)
{
    PlacedVessel* pShip = Ship();
    PlacedVessel* pEnemy = Ship("Transport", {0.0f, 0.0f, 900.0f});
    RecordingAI& ai = AIOf(pShip);
    State state(State::Load);
    const uint32_t dwEnemy = GetWorldObjectId(pEnemy);
    state.SetDword("m_tNavalAIBehaviorParams.m_dwTargetID", dwEnemy);
    ai.TransferState(&state);
    pShip->SetDead(true);
    ai.FinishLoading();
    EXPECT_EQ(ai.GetBehaviorParams().m_pTarget.Get(), nullptr);
    EXPECT_EQ(ai.GetBehaviorParams().m_dwTargetID, dwEnemy);
}

TEST_F(NavalAISaveTest, ListCountsSetTheListsAndDamagedOnesAreHeld)
{
    RecordingAI& ai = AIOf(Ship());
    ai.PushWaypoint(10.0f, 20.0f);
    ai.PushWaypoint(30.0f, 40.0f);
    // Pushed straight into the list without AddChild, so the boat knows nothing of a leader. The
    // list merely has to be non-empty for the check below.
    ai.GetChildren().push_back(&AIOf(Ship("TorpedoBoat", {-300.0f, 0.0f, 0.0f})));
    const size_t nChildren = ai.GetChildren().size();
    {
        // A saved count of zero means different things for the two lists: the route of two points
        // is emptied, while the child list is left as it was.
        State state(State::Load);
        state.SetDword("( DWORD& )iWayPointsCount", 0);
        state.SetDword("( DWORD& )iChildsCount", 0);
        ai.TransferState(&state);
        ai.FinishLoading();
        EXPECT_EQ(ai.GetWayPointsCount(), 0u) << "no waypoints saved: the route is empty";
        EXPECT_EQ(ai.GetChildren().size(), nChildren) << "no children saved: the child list stays";
    }
    // One damaged word per row in an otherwise empty state, so a failure names its key. 0xFFFFFFFF
    // is -1 when taken as signed and 0x7FFFFFFF is the largest signed value, so the counts try
    // both a check that forgets the sign and a loop that would run for billions of rounds.
    const struct {
        const char* pszKey;
        uint32_t dwValue;
    } damaged[] = {
        {"( DWORD& )iAttackedEnemyesSize", 0xFFFFFFFFu},
        {"( DWORD& )iChildsCount", 0x7FFFFFFFu},
        {"( DWORD& )iWayPointsCount", 0xFFFFFFFFu},
        {"( DWORD& )m_eNavalAIBehavior", 99},
        {"( DWORD& ) m_eNavalAIBehaviorInMind", 0xFFFFFFFFu},
        {"( DWORD& )m_eAIBattleBehavior", 6},
        {"( DWORD& )m_eAIStatus", 3},
        {"m_tAIBattleBehaviorParams.m_dPrioritetsTable[i]ID2", 7},
        {"m_tNavalAIBehaviorParams.m_dAttackedEnemyes[i].m_ePriorWeaponToAttack0", 1000},
        {"( DWORD& )m_eDetectionObjectType", 26},
        {"( DWORD& )m_eNavalSearchLightBehavior", 3},
    };
    for (const auto& d : damaged) {
        // A new vessel for each row keeps the effect of one damaged word out of the next. Its
        // behaviours are noted before the load, because a refused value must leave the old one
        // standing and not merely land in range.
        RecordingAI& fresh = AIOf(Ship("Destroyer", {0.0f, 0.0f, -800.0f}));
        const int32_t eBehavior = fresh.GetBehaviour();
        const int32_t eInMind = fresh.GetInMindBehavior();
        State state(State::Load);
        state.SetDword(d.pszKey, d.dwValue);
        fresh.TransferState(&state);
        fresh.FinishLoading();
        EXPECT_LE(fresh.GetEnemyList().size(), 1024u) << d.pszKey;
        EXPECT_LE(fresh.GetChildren().size(), CNavalAI::kMaxChildVessels) << d.pszKey;
        EXPECT_LE(fresh.GetWayPointsCount(), 4096u) << d.pszKey;
        EXPECT_EQ(fresh.GetBehaviour(), eBehavior) << d.pszKey;
        EXPECT_EQ(fresh.GetInMindBehavior(), eInMind) << d.pszKey;
        EXPECT_LE(fresh.GetBattleBehavior(), NAI::BattleReturnAttack) << d.pszKey;
        EXPECT_LE(fresh.GetStatus(), NAI::StatusLeader) << d.pszKey;
        // Entry 2 is the one the priority row damages, and slot 0 of the enemy table below is the
        // other. Both are attack types and must stay under AttackAll.
        EXPECT_LT(fresh.GetPriorityEntry(2, false), NAI::AttackAll) << d.pszKey;
        EXPECT_LT(fresh.GetBehaviorParams().m_dAttackedEnemyes[0].m_ePriorWeaponToAttack, NAI::AttackAll) << d.pszKey;
        EXPECT_LE(fresh.GetSearchlightBehavior(), NAI::SearchLightStandart) << d.pszKey;
        for (int i = 0; i < 3; ++i)
            Think(m_vessels.back().get());
        // Takes the ship just tested off the end, where Ship() put it. The reference fresh dies
        // with it, so this has to stay the last statement of the round.
        m_vessels.pop_back();
    }
}

// A damaged state's move types, speeds and directions are refused, each with
// a log line, and the control keeps sane ones it can steer by.
TEST_F(NavalAISaveTest, TheSteeringControlRefusesDamagedMoveTypesSpeedsAndPlaces)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // pszKey is the name expected in the log line, which for the words lacks the cast used in the
    // actual key. The functions capture the NaN and infinity above by reference and are called
    // while those still exist.
    const struct {
        const char* pszKey;
        std::function<void(State&)> put;
    } damaged[] = {
        {"m_eMoveType", [](State& s) { s.SetDword("( DWORD& )m_eMoveType", 99); }},
        {"m_eCurrMoveBehavior", [](State& s) { s.SetDword("( DWORD& )m_eCurrMoveBehavior", 0x80000000u); }},
        {"m_fMaximumSpeed", [&](State& s) { s.SetFloat("m_fMaximumSpeed", fNaN); }},
        {"m_fCurrMaximumSpeed", [&](State& s) { s.SetFloat("m_fCurrMaximumSpeed", -fInf); }},
        {"m_fNeededSpeed", [&](State& s) { s.SetFloat("m_fNeededSpeed", fInf); }},
        {"m_fManualSpeed", [&](State& s) { s.SetFloat("m_fManualSpeed", fNaN); }},
        {"m_vResultTargetDirection", [&](State& s) { s.SetFloat3("m_vResultTargetDirection", {fNaN, 0.0f, 1.0f}); }},
        {"tWayNode.m_vPosition", [&](State& s) {
             s.SetDword("( DWORD& )iWayPointCount", 1);
             s.SetFloat3("tWayNode.m_vPosition0", {0.0f, fNaN, 10.0f});
         }},
    };
    for (const auto& d : damaged) {
        // Opened anew in each round, so the line counted below can't come from an earlier row.
        testsupport::LogCapture log;
        CNavalControl& control = *AIOf(Ship("Destroyer", {0.0f, 0.0f, -800.0f})).GetCommonControl();
        State state(State::Load);
        d.put(state);
        control.TransferState(&state);
        EXPECT_GE(control.GetMoveType(), CNavalBaseControl::kMoveNormal) << d.pszKey;
        EXPECT_LE(control.GetMoveType(), CNavalBaseControl::kMoveArrived) << d.pszKey;
        EXPECT_GE(control.GetMoveBehavior(), CNavalControl::kHold) << d.pszKey;
        EXPECT_LE(control.GetMoveBehavior(), CNavalControl::kManual) << d.pszKey;
        // The two maximum speeds must be finite and not below zero. The needed and the manual
        // speed are checked for being finite alone, so a negative value there is no failure.
        for (float f : {control.GetMaximumSpeed(), control.GetCurrMaximumSpeed()}) {
            EXPECT_TRUE(std::isfinite(f)) << d.pszKey;
            EXPECT_GE(f, 0.0f) << d.pszKey;
        }
        EXPECT_TRUE(std::isfinite(control.GetNeededSpeed())) << d.pszKey;
        EXPECT_TRUE(std::isfinite(control.GetManualSpeed())) << d.pszKey;
        // One sum tests three coordinates: a NaN or an infinity in any of them makes the sum
        // non-finite, and opposite infinities add up to NaN.
        for (const WayNode& node : control.GetWayNodes())
            EXPECT_TRUE(std::isfinite(node.m_vPosition.x + node.m_vPosition.y + node.m_vPosition.z)) << d.pszKey;
        // The text searched for has an opening quote but no closing one. The first keeps
        // m_fMaximumSpeed from matching inside m_fCurrMaximumSpeed, and the second lets the
        // waypoint's name match with its index behind it.
        int nRefused = 0;
        for (const std::string& line : log.Lines())
            nRefused += line.find(std::string("Saved '") + d.pszKey) != std::string::npos;
        EXPECT_GE(nRefused, 1) << d.pszKey << ": said";
        // Runs the ship once with whatever the control kept. It must come before the pop, which
        // ends the vessel and the control with it.
        Think(m_vessels.back().get());
        m_vessels.pop_back();
    }
}

} // namespace
} // namespace aitest
