// What the AI, the HUD and the statistics ask of a vessel: the detection
// settings its AI's filter takes by naval type, attack distances, sight,
// search-light exposure, casualties, statistics, the flood percentage, the
// network's hit-point mark, the info bar's colour and the first attack.
#include "NavalFixture.h"

#include "config/MissionNavalStats.h"
#include "naval/NavalServices.h"
#include "world/CAbstractInteractiveObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using navaltest::NavalFixture;

namespace {

using LookingParams = INavalTargetFilter::LookingParams;
constexpr int32_t kTypes = INavalTargetFilter::kObjectTypes;
constexpr int32_t kTorpedoType = 24;

// A filter that keeps what it is told, in tables that refuse indices past
// their ends (at()), and answers its queries from settable values.
class RecordingFilter : public INavalTargetFilter {
public:
    void SetRecognizingParams(int32_t nType, float a, float b) override { recognizing.at(nType) = {a, b}; }
    void SetLookingParams(int32_t nType, const LookingParams& params) override
    {
        for (int32_t i = 0; i < kTypes; ++i)
            if (i == nType || (nType == 0 && i != kTorpedoType))
                looking.at(i) = params;
        fDetection = 0.0f;
        for (int32_t i = 0; i < kTypes; ++i)
            if (i != kTorpedoType)
                fDetection = std::max(fDetection, looking[i][0]);
    }
    LookingParams GetLookingParams(int32_t nType) const override { return looking.at(nType); }
    float GetDetectionDistance() const override { return fDetection; }
    void SetNightLookDistance(int32_t nType, float fDistance) override { night.at(nType) = fDistance; }
    void SetNonVisibleNaval(uint32_t dwId) override { hidden.push_back(dwId); }
    void UnsetNonVisibleNaval(uint32_t dwId) override { std::erase(hidden, dwId); }
    bool IsTypeEnemyObjectVisible(int32_t nType) const override { return nType == nVisibleType; }
    bool IsObjectVisible(const CAbstractInteractiveObject& other) const override { return &other == pSeen; }
    bool IsVisibleToMySide(const CAbstractInteractiveObject& other) const override { return &other == pSeen; }
    bool HasHostileTarget() const override { return bHostile; }
    float GetRecognizingProc() const override { return 0.4f; }

    std::array<std::pair<float, float>, kTypes> recognizing{};
    std::array<LookingParams, kTypes> looking{};
    std::array<float, kTypes> night{};
    float fDetection = 0.0f;
    std::vector<uint32_t> hidden;
    int32_t nVisibleType = -1;
    const CAbstractInteractiveObject* pSeen = nullptr;
    bool bHostile = false;
};

struct FilterAI : INavalAI {
    INavalTargetFilter* GetFilter() const override { return pFilter; }
    void PrepareSave() override { ++nSaves; }
    bool IsUnarmed() const override { return true; }
    INavalTargetFilter* pFilter = nullptr;
    int nSaves = 0;
};

// A HUD bar as the services hand it out: counted.
struct CountedBar : RefClass<0> {};

struct FilterServices : INavalServices {
    INavalAI* CreateAI(CNavalObject&) override
    {
        pAI = new FilterAI();
        pAI->pFilter = bWithFilter ? &filter : nullptr;
        return pAI;
    }
    void SetInfoBarColour(CNavalObject&, uint32_t dwArgb) override { colours.push_back(dwArgb); }
    RefPtr<RefClass<0>> GetInfoBar(const CNavalObject&) override { return pBar.Get(); }
    RecordingFilter filter;
    bool bWithFilter = true;
    FilterAI* pAI = nullptr;
    std::vector<uint32_t> colours;
    RefPtr<CountedBar> pBar = new CountedBar();
};

// A crew that counts its members and keeps its events.
class EventCrew : public CAbstract3DObject, public INavalCrewCounts, public INavalCrewDuties {
public:
    uint32_t GetMemberCount() const override { return members; }
    uint32_t GetPositionCount() const override { return 5; }
    uint32_t members = 5;
    float GetPresentRatio() const override { return 1.0f; }
    bool IsReadyToRepair() const override { return true; }
    void Shock(const float3&, float) override {}
    void OnVesselSinking() override {}
    void ShareWithHalves(CNavalObject&, CNavalObject&) override {}
    void OnCrewEvent(int32_t nEvent, float fTime) override { events.emplace_back(nEvent, fTime); }
    std::vector<std::pair<int32_t, float>> events;
};

class ServiceVessel : public CNavalObject {
public:
    ServiceVessel()
    {
        m_fInitialHP = 400.0f;
        m_fHP = 400.0f;
    }
    void SetLitTime(float f) { m_fAccumulatedLightingTime = f; }
    void SetCrew(CAbstract3DObject* pCrew) { m_pCrewManager = pCrew; }
    void SetHitPoints(float f) { m_fHP = f; }
};

// Vessels made here get an AI with the recording filter (or without a
// filter when asked).
class NavalServicesTest : public NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        NavalServices::Register(&m_services);
    }
    size_t LogCount(const char* pszText) const
    {
        size_t n = 0;
        for (const std::string& line : m_log.Lines())
            n += line.find(pszText) != std::string::npos ? 1 : 0;
        return n;
    }
    FilterServices m_services;
    RecordingFilter& m_filter = m_services.filter;
};

} // namespace

// Each naval type addresses its own object type's entry; the whole-fleet
// type (and any type outside the table) addresses every entry.
TEST_F(NavalServicesTest, DetectionSettingsReachTheFilterEntryOfTheNavalTypesObjectType)
{
    ServiceVessel vessel;
    const struct {
        int32_t nNavalType;
        int32_t nObjectType;
    } cases[] = {{NAVAL_TYPE_CRUISER, 3}, {NAVAL_TYPE_DESTROYER, 4}, {NAVAL_TYPE_TRAWLER, 8},
                 {NAVAL_TYPE_CUTTER, 9},  {NAVAL_TYPE_TRANSPORT, 7}, {NAVAL_TYPE_SUBMARINE, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nNavalType);
        const auto f = static_cast<float>(c.nObjectType);
        vessel.SetRecognizingParams(f, f + 0.5f, c.nNavalType);
        EXPECT_EQ(m_filter.recognizing[c.nObjectType], std::make_pair(f, f + 0.5f));
        vessel.SetLookingParams(100.0f * f, 200.0f * f, 0.25f, 0.75f, c.nNavalType);
        EXPECT_EQ(m_filter.looking[c.nObjectType],
                  (LookingParams{100.0f * f, 200.0f * f, 0.0f, 0.0f, 0.25f, 0.25f, 0.75f, 0.75f}));
        EXPECT_FLOAT_EQ(vessel.GetAttackDistance(c.nNavalType), 200.0f * f) << "the second looking parameter";
        const LookingParams detail{1, 2, 3, 4, 5, 6, 7, f};
        vessel.SetDetailLookingParams(detail, c.nNavalType);
        EXPECT_EQ(m_filter.looking[c.nObjectType], detail);
    }
    EXPECT_EQ(m_filter.recognizing[0], std::make_pair(0.0f, 0.0f)) << "no naval type wrote every entry yet";

    const int32_t alls[] = {NAVAL_TYPE_ALL, 7, -1};
    for (int32_t nAll : alls) {
        SCOPED_TRACE(nAll);
        const auto f = static_cast<float>(nAll);
        vessel.SetRecognizingParams(f, 2.0f, nAll);
        for (int32_t i = 0; i < kTypes; ++i)
            EXPECT_EQ(m_filter.recognizing[i], std::make_pair(f, 2.0f)) << i;
    }

    vessel.SetNonVisibleNaval(7);
    vessel.SetNonVisibleNaval(9);
    vessel.UnsetNonVisibleNaval(7);
    EXPECT_EQ(m_filter.hidden, std::vector<uint32_t>{9});
    m_filter.nVisibleType = 9;
    EXPECT_TRUE(vessel.IsTypeEnemyObjectVisible(9));
    EXPECT_FALSE(vessel.IsTypeEnemyObjectVisible(3));
    EXPECT_FLOAT_EQ(vessel.GetRecognizingProc(), 0.4f);
    EXPECT_FALSE(vessel.HasHostileTarget());
    m_filter.bHostile = true;
    EXPECT_TRUE(vessel.HasHostileTarget());
    EXPECT_TRUE(vessel.IsCamicadze());
}

// The overall distance for the whole fleet, at most 1200 while the radar is
// off; a look distance of the whole fleet leaves the torpedoes' entry alone.
TEST_F(NavalServicesTest, AttackDistanceFollowsTheFilterAndTheRadar)
{
    ServiceVessel vessel;
    ASSERT_TRUE(vessel.SetLookDistance(3000.0f, 0));
    EXPECT_EQ(m_filter.looking[9], (LookingParams{3000, 3000, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(m_filter.looking[kTorpedoType], LookingParams{});
    EXPECT_FLOAT_EQ(vessel.GetLookDistance(), 10000.0f) << "the filter takes it, not the vessel";
    EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_ALL), 3000.0f);
    vessel.EnableRadar(false);
    EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_ALL), 1200.0f);
    EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_CUTTER), 3000.0f) << "one type is never capped";
    ASSERT_TRUE(vessel.SetLookDistance(800.0f, 0));
    EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_ALL), 800.0f);
}

// Without a filter (or without an AI) the settings change nothing but the
// vessel's own look distance, and the queries answer nothing.
TEST_F(NavalServicesTest, WithoutAFilterOnlyTheOwnLookDistanceChanges)
{
    for (bool bAI : {true, false}) {
        SCOPED_TRACE(bAI ? "AI without filter" : "no AI");
        m_services.bWithFilter = false;
        NavalServices::Register(bAI ? &m_services : nullptr);
        ServiceVessel vessel;
        EXPECT_EQ(vessel.GetAI() != nullptr, bAI);
        vessel.SetRecognizingParams(1.0f, 2.0f, 0);
        vessel.SetLookingParams(1.0f, 2.0f, 3.0f, 4.0f, 0);
        vessel.SetNightLookDistance(50.0f, 0);
        vessel.SetNonVisibleNaval(3);
        ASSERT_TRUE(vessel.SetLookDistance(500.0f, 9));
        EXPECT_FLOAT_EQ(vessel.GetLookDistance(), 500.0f);
        EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_ALL), 500.0f);
        EXPECT_FLOAT_EQ(vessel.GetAttackDistance(NAVAL_TYPE_CUTTER), 500.0f);
        EXPECT_FALSE(vessel.IsTypeEnemyObjectVisible(0));
        EXPECT_FALSE(vessel.HasHostileTarget());
        EXPECT_EQ(vessel.GetRecognizingProc(), 0.0f);
        EXPECT_EQ(vessel.IsCamicadze(), bAI);
    }
    EXPECT_EQ(m_filter.recognizing[0], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(m_filter.night[0], 0.0f);
    EXPECT_TRUE(m_filter.hidden.empty());
}

// The filter keeps one night distance per object type: type 0 sets them
// all, another type its own, and a type past the table is refused, logged,
// before it reaches the filter (as is a distance that is not a number).
TEST_F(NavalServicesTest, NightLookDistanceRefusesTypesOutsideTheTable)
{
    ServiceVessel vessel;
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fDistance;
        int32_t nType;
        float fAtZero;
        float fAtNine;
        float fAtLast;
        bool bRefused;
    } cases[] = {
        {700.0f, 0, 700.0f, 700.0f, 700.0f, false}, {300.0f, 9, 700.0f, 300.0f, 700.0f, false},
        {100.0f, 26, 700.0f, 300.0f, 700.0f, true},  {100.0f, -1, 700.0f, 300.0f, 700.0f, true},
        {fNan, 9, 700.0f, 300.0f, 700.0f, true},     {200.0f, 25, 700.0f, 300.0f, 200.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nType);
        const size_t nBefore = LogCount("refused");
        vessel.SetNightLookDistance(c.fDistance, c.nType);
        EXPECT_FLOAT_EQ(m_filter.night[0], c.fAtZero);
        EXPECT_FLOAT_EQ(m_filter.night[9], c.fAtNine);
        EXPECT_FLOAT_EQ(m_filter.night[kTypes - 1], c.fAtLast);
        EXPECT_EQ(LogCount("refused"), nBefore + (c.bRefused ? 1 : 0));
    }
    EXPECT_EQ(LogCount("Night look distance for object type 26 refused"), 1u);
    // The look distance guards its type the same way.
    EXPECT_FALSE(vessel.SetLookDistance(100.0f, 26));
    EXPECT_FALSE(vessel.SetLookDistance(fNan, 3));
    EXPECT_EQ(m_filter.looking[3], LookingParams{});
}

TEST_F(NavalServicesTest, SearchLightedAfterMoreThanThreeSecondsOfLight)
{
    ServiceVessel vessel;
    const std::pair<float, bool> cases[] = {{0.0f, false}, {2.9f, false}, {3.0f, false}, {3.01f, true}, {10.0f, true}};
    for (const auto& [fLit, bLighted] : cases) {
        vessel.SetLitTime(fLit);
        EXPECT_EQ(vessel.IsSearchLighted(), bLighted) << fLit;
    }
}

// Each member counts once as wounded and once as killed, by its post kind;
// without a statistics record only its state changes.
TEST_F(NavalServicesTest, CasualtiesCountOncePerStateByPostKind)
{
    ServiceVessel vessel;
    CMissionNavalStats* pRecord = new CMissionNavalStats();
    pRecord->AddRef();
    vessel.SetStatsRecord(pRecord);
    NavalCrewMember deck{NavalCrewMember::kUnhurt, 0.0f};
    NavalCrewMember gunner{NavalCrewMember::kUnhurt, 0.5f};
    NavalCrewMember bosun{NavalCrewMember::kUnhurt, 0.05f};
    const struct {
        NavalCrewMember* pMember;
        bool bKilled;
        uint32_t dwState;
        uint32_t wounded[2];
        uint32_t killed[2];
    } steps[] = {
        {&deck, false, 1, {1, 0}, {0, 0}},   {&deck, false, 1, {1, 0}, {0, 0}}, {&deck, true, 2, {1, 0}, {1, 0}},
        {&deck, true, 2, {1, 0}, {1, 0}},    {&deck, false, 2, {1, 0}, {1, 0}}, {&gunner, false, 1, {1, 1}, {1, 0}},
        {&bosun, true, 2, {1, 1}, {1, 1}},   {&gunner, true, 2, {1, 1}, {1, 2}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const auto& s = steps[i];
        vessel.CountCasualty(*s.pMember, s.bKilled);
        EXPECT_EQ(s.pMember->dwCasualtyState, s.dwState);
        EXPECT_EQ(pRecord->woundedByPost[0], s.wounded[0]);
        EXPECT_EQ(pRecord->woundedByPost[1], s.wounded[1]);
        EXPECT_EQ(pRecord->killedByPost[0], s.killed[0]);
        EXPECT_EQ(pRecord->killedByPost[1], s.killed[1]);
    }
    EXPECT_EQ(pRecord->hitPointPrc, 100) << "the statistics follow the count";

    vessel.SetStatsRecord(nullptr);
    NavalCrewMember stoker;
    vessel.CountCasualty(stoker, true);
    EXPECT_EQ(stoker.dwCasualtyState, NavalCrewMember::kKilled);
    EXPECT_EQ(pRecord->killedByPost[0], 1u);
    pRecord->Release();
}

// The hull in percent rounds to the nearest; the crew only with a crew, the
// hull with or without one.
TEST_F(NavalServicesTest, MissionStatsRoundTheHullAndTakeTheCrewWhenThereIsOne)
{
    ServiceVessel vessel;
    CMissionNavalStats* pRecord = new CMissionNavalStats();
    pRecord->AddRef();
    vessel.SetStatsRecord(pRecord);
    pRecord->survivedCrew = -7;
    const std::pair<float, int> cases[] = {{399.0f, 100}, {333.0f, 83}, {2.0f, 1}, {0.0f, 0}};
    for (const auto& [fHP, nPercent] : cases) {
        vessel.SetHitPoints(fHP);
        vessel.UpdateMissionStats();
        EXPECT_EQ(pRecord->hitPointPrc, nPercent) << fHP;
    }
    EXPECT_EQ(pRecord->survivedCrew, -7) << "no crew, no crew value";
    EventCrew crew;
    vessel.SetCrew(&crew);
    pRecord->initialCrew = 5;
    vessel.UpdateMissionStats();
    EXPECT_EQ(pRecord->survivedCrew, 5);
    // A man who leaves the crew's list alive is no loss; one who dies is.
    crew.members = 4;
    vessel.UpdateMissionStats();
    EXPECT_EQ(pRecord->survivedCrew, 5) << "nobody died";
    NavalCrewMember stoker;
    vessel.CountCasualty(stoker, false);
    EXPECT_EQ(pRecord->survivedCrew, 5) << "wounded, not lost";
    vessel.CountCasualty(stoker, true);
    EXPECT_EQ(pRecord->survivedCrew, 4) << "one dead";
    vessel.CountCasualty(stoker, true);
    EXPECT_EQ(pRecord->survivedCrew, 4) << "and counted once";
    vessel.SetCrew(nullptr);
    vessel.SetStatsRecord(nullptr);
    pRecord->Release();
}

TEST_F(NavalServicesTest, FloodPercentOfTheOwnMassAndZeroWithoutOne)
{
    ServiceVessel vessel;
    const std::tuple<float, float, float> cases[] = {
        {0.0f, 50.0f, 0.0f}, {0.0005f, 50.0f, 0.0f}, {2000.0f, 500.0f, 25.0f}, {2000.0f, 0.0f, 0.0f}};
    for (const auto& [fMass, fOffset, fPercent] : cases) {
        vessel.initial_mass = fMass;
        vessel.SetMassOffset(fOffset);
        EXPECT_FLOAT_EQ(vessel.GetFloodPercent(), fPercent) << fMass;
        EXPECT_TRUE(std::isfinite(vessel.GetFloodPercent()));
    }
}

// The crew is called to stations at the game time; the save prepares the
// AI after the vessel; hit-point changes mark the network's bit 0x2.
TEST_F(NavalServicesTest, CrewCallSavePreparationAndTheHitPointMark)
{
    ServiceVessel vessel;
    vessel.NotifyCrew();
    EventCrew crew;
    vessel.SetCrew(&crew);
    CurrentFrame().fGameTime = 42.0f;
    vessel.NotifyCrew();
    EXPECT_EQ(crew.events, (std::vector<std::pair<int32_t, float>>{{16, 42.0f}}));
    vessel.SetCrew(nullptr);

    EXPECT_TRUE(vessel.PrepareSave());
    EXPECT_EQ(m_services.pAI->nSaves, 1);

    EXPECT_EQ(vessel.GetNetworkDirty() & CNavalObject::kDirtyHP, 0u);
    vessel.SetHP(300.0f);
    EXPECT_EQ(vessel.GetNetworkDirty() & CNavalObject::kDirtyHP, CNavalObject::kDirtyHP);
}

// Friend green, enemy red, neutral blue (opaque); another relation colours
// nothing. The bar is handed out as a new reference.
TEST_F(NavalServicesTest, RelationColoursTheInfoBarAndTheBarIsCounted)
{
    ServiceVessel vessel;
    vessel.SetRelation(RELATION_ENEMY);
    vessel.UpdateRelations();
    EXPECT_EQ(vessel.GetSideVisibility(RELATION_FRIEND), 0);
    const struct {
        int32_t nRelation;
        std::vector<uint32_t> colours;
    } cases[] = {{RELATION_FRIEND, {0xFF00FF00u}}, {RELATION_ENEMY, {0xFFFF0000u}}, {RELATION_NEUTRAL, {0xFF0000FFu}},
                 {3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRelation);
        m_services.colours.clear();
        vessel.SetRelation(c.nRelation);
        EXPECT_EQ(m_services.colours, c.colours);
        EXPECT_EQ(vessel.GetRelation(), c.nRelation);
    }
    vessel.SetRelation(RELATION_FRIEND);
    EXPECT_EQ(vessel.GetSideVisibility(RELATION_FRIEND), 2) << "a friend is seen by the player's side";

    const int32_t nBefore = m_services.pBar->GetRefCount();
    RefPtr<RefClass<0>> pBar = vessel.GetInfoBar();
    EXPECT_EQ(pBar.Get(), m_services.pBar.Get());
    EXPECT_EQ(m_services.pBar->GetRefCount(), nBefore + 1);
}

// The first attack by an object the vessel sees raises its attack signal;
// later ones while that attacker lives do not; each one dates the attack.
TEST_F(NavalServicesTest, AFirstVisibleAttackerRaisesTheAttackSignal)
{
    ServiceVessel vessel;
    int nAttacks = 0;
    vessel.signalEnemyAttack.connect([&] { ++nAttacks; });
    // Vessels in the scene: living world objects.
    auto* pHidden = new ServiceVessel();
    auto* pSeen = new ServiceVessel();
    m_pRoot->AttachChild(pHidden);
    m_pRoot->AttachChild(pSeen);
    m_filter.pSeen = pSeen;

    CurrentFrame().fGameTime = 5.0f;
    vessel.SetLastAttacker(pHidden);
    EXPECT_EQ(nAttacks, 0) << "not seen";
    EXPECT_FLOAT_EQ(vessel.GetLastAttackTime(), 5.0f);
    vessel.SetLastAttacker(nullptr);
    EXPECT_EQ(vessel.GetLastAttacker(), nullptr);
    EXPECT_FLOAT_EQ(vessel.GetLastAttackTime(), 5.0f) << "no attacker, no attack";

    CurrentFrame().fGameTime = 6.0f;
    vessel.SetLastAttacker(pSeen);
    EXPECT_EQ(nAttacks, 1);
    EXPECT_EQ(vessel.GetLastAttacker(), pSeen);
    vessel.SetLastAttacker(pSeen);
    EXPECT_EQ(nAttacks, 1) << "the attacker still lives";
    pSeen->SetDead(true);
    EXPECT_FALSE(vessel.IsObjectVisible(pSeen)) << "the dead are not seen";
    EXPECT_FALSE(vessel.IsVisibleToMySide(pSeen));
    EXPECT_FALSE(vessel.IsObjectVisible(nullptr));
    pSeen->SetDead(false);
    EXPECT_TRUE(vessel.IsVisibleToMySide(pSeen));
    pSeen->Release();
    CurrentFrame().fGameTime = 7.0f;
    m_filter.pSeen = pHidden;
    vessel.SetLastAttacker(pHidden);
    EXPECT_EQ(nAttacks, 2) << "the last attacker is gone";
    EXPECT_FLOAT_EQ(vessel.GetLastAttackTime(), 7.0f);
    pHidden->Release();
}

// One unlimited stock counts 99999 beside the limited ones.
TEST_F(NavalServicesTest, AnUnlimitedStockCountsAs99999InTheTotal)
{
    ServiceVessel vessel;
    vessel.SetAmmoInfinite(StringA(AmmoSourceMap::kDefaultType), true);
    vessel.GetAmmoSources().SetCount(StringA("Gun_Shell_37"), 5);
    EXPECT_EQ(vessel.GetTotalAmmoCount(), 100004u);
    EXPECT_EQ(vessel.GetAmmoCount(StringA(AmmoSourceMap::kDefaultType)), 99999u);
    EXPECT_EQ(vessel.GetAmmoCount(StringA("Gun_Shell_37")), 5u);
}
