// The debriefing's pages as text, over a small template whose snippets show
// plainly what went where: the report of fixture records, the table rows,
// and templates with pieces missing.
#include "config/Dictionary.h"
#include "config/MissionAggregatedStats.h"
#include "screens/DebriefingPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::DebriefingPage;

// Fills a tiny template from a made-up mission record and compares the resulting text. The
// template holds markers divided by bars, followed by the snippet definitions that replace them,
// each with its own letter in brackets, so a block in the wrong place shows at once. WonRun gives
// the base record; tests change one part of it, call DebriefingPage::report, and pass the page
// through Body to drop definitions and markers. The snippet, hit rate and table row helpers are
// also tested directly.
constexpr const char* kPage =
    "<!--SNIPPET ID='USERNAME'-->|<!--SNIPPED ID='TASKS_COMPLETED'-->|<!--SNIPPED ID='TASKS_NOTCOMPLETED'-->|"
    "<!--SNIPPET ID='TOTALTIME'-->|<!--SNIPPET ID='NAVALMINE'-->|<!--SNIPPET ID='NAVALENEMY'-->|"
    "<!--SNIPPET ID='WEAPONSTAT-TABLE'-->|<!--SNIPPET ID='RATING'-->|<!--SNIPPET ID='DEBUG_STATS'-->";
constexpr const char* kSnippets =
    "<SNIPPET ID='USERNAME'>[H:__MISSIONCOMPLETED__/__MISSIONNAME__/__MISSIONPARTY__]</SNIPPET>"
    "<SNIPPET ID='TASKS_COMPLETED'>[C:__COMPLETEDTASKS__<!--SNIPPET ID='TASK'-->]</SNIPPET>"
    "<SNIPPET ID='TASKS_NOTCOMPLETED'>[U<!--SNIPPET ID='TASK'-->]</SNIPPET>"
    "<SNIPPET ID='TASK'>(__TASKLABEL__)</SNIPPET>"
    "<SNIPPET ID='TOTALTIME'>[T:__COMPLETETIME__]</SNIPPET>"
    "<SNIPPET ID='NAVALMINE'>[M:__NAVALNAME__ __POVREJDENIA__ __EKIPAJSURVIVED__/__EKIPAJINITAL__ "
    "__NAVALICON__]</SNIPPET>"
    "<SNIPPET ID='NAVALMINE-DESTROYED'>[MD:__NAVALNAME__]</SNIPPET>"
    "<SNIPPET ID='NAVALENEMY'>[E:__NAVALNAME__ __NAVALICON__]</SNIPPET>"
    "<SNIPPET ID='NAVALENEMY-DESTROYED'>[ED:__NAVALNAME__]</SNIPPET>"
    "<SNIPPET ID='WEAPONSTAT-TABLE'>[W<!--SNIPPET ID='WEAPONSTAT'-->]</SNIPPET>"
    "<SNIPPET ID='WEAPONSTAT'>(__WEAPONNAME__ __WEAPONSTAT__)</SNIPPET>"
    "<SNIPPET ID='RATINGSTAR_FULL'>F</SNIPPET><SNIPPET ID='RATINGSTAR_EMPTY'>E</SNIPPET>"
    "<SNIPPET ID='RATINGSTAR_SPACE'>.</SNIPPET>"
    "<SNIPPET ID='DEBUG_STATS'>[D:__STATS__]</SNIPPET>";

// The page before the snippet definitions, without its marker comments.
std::string Body(const StringA& page)
{
    std::string text(page.c_str());
    // Markers have an exclamation mark after the opening bracket, so this search passes over them
    // and stops at the first definition. With no definition, find gives npos and substr keeps the
    // whole text.
    text = text.substr(0, text.find("<SNIPPET ID="));
    for (size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--"))
        text.erase(at, text.find("-->", at) + 3 - at);
    return text;
}

// Page and definitions go into one string, because report takes both from the same template. The
// page comes first, as Body cuts from the first definition on.
StringA Template()
{
    return StringA(kPage) + kSnippets;
}

// Appends a vessel and returns a reference into the list's own element, so callers can fill in the
// rest. It is valid only while that element stays in stats. An fDeath of 0 means afloat; above 0,
// the report uses the destroyed snippet.
CMissionNavalStats& AddVessel(CMissionAggregatedStats& stats, const char* pszName, bool bFriend, float fDeath)
{
    CMissionNavalStats& vessel = stats.missionNaval.AddTail(CMissionNavalStats())->value;
    vessel.navalName = pszName;
    vessel.isFriendlyNaval = bFriend ? 1 : 0;
    vessel.timeOfDeath = fDeath;
    return vessel;
}

// An fDone of 0 marks a task as not completed: Sink with 12 goes to the completed block, Escape
// with 0 to the other.
void AddTask(CMissionAggregatedStats& stats, const char* pszLabel, float fDone)
{
    CMissionTaskStats& task = stats.missionTask.AddTail(CMissionTaskStats())->value;
    task.missionTaskLabel = pszLabel;
    task.taskCompletionTime = fDone;
}

// A won run: one task done and one not, an hour and two minutes, the
// player's boat afloat with its torpedo hits (more hits than shots), the
// transport sunk, whose own shots do not count.
CMissionAggregatedStats WonRun()
{
    CMissionAggregatedStats stats;
    stats.missionUIName = "Run";
    stats.missionUIPartyName = "Axis";
    stats.missionRating = 3;
    // The report shows the difference, not the end time: 3735 - 10 = 3725 s, which is 1 h, 2 min
    // and 5 s, or 01:02:05.
    stats.missionStartTimeIngame = 10.0f;
    stats.missionEndTimeIngame = 3735.0f;
    AddTask(stats, "Sink", 12.0f);
    AddTask(stats, "Escape", 0.0f);
    CMissionNavalStats& boat = AddVessel(stats, "Elco", true, 0.0f);
    boat.hitPointPrc = 80;
    boat.survivedCrew = 10;
    boat.initialCrew = 12;
    boat.m_nObjectType = 9;
    // Slot 2 is reported as Torpedoes and slot 0 as Light guns. Ten hits from eight shots must
    // come out as 8 / 8.
    boat.bulletsHit[2] = 10;
    boat.bulletsTotal[2] = 8;
    CMissionNavalStats& ship = AddVessel(stats, "Ship", false, 30.0f);
    // These are in a slot the player's boat leaves empty, so counting them by mistake would add a
    // Light guns row to the table.
    ship.bulletsHit[0] = 5;
    ship.bulletsTotal[0] = 9;
    return stats;
}

TEST(DebriefingPage, AWonRunFillsEveryBlockOfTheReport)
{
    // Rating 3 gives three full and two empty stars, with a space snippet before each star and one
    // after the last. Nothing follows the final bar, as the debug flag is off.
    const StringA page = DebriefingPage::report(Template(), WonRun(), false);
    EXPECT_EQ(Body(page), "[H:Mission completed/Run/(Axis)]|[C:Completed tasks(Sink)]|[U(Escape)]|[T:01:02:05]|"
                          "[M:Elco 80% 10/12 Map.FriendTorpedoBoat]|[ED:Ship]|[W(Torpedoes 100% (8 / 8))]|"
                          ".F.F.F.E.E.|");
    EXPECT_NE(std::string(page.c_str()).find(kSnippets), std::string::npos) << "the definitions stay as they were";
    EXPECT_STREQ(DebriefingPage::theme(WonRun()), DebriefingPage::kVictoryTheme);
}

TEST(DebriefingPage, EachPartOfTheRecordChangesItsOwnBlock)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer.
        void (*change)(CMissionAggregatedStats&);
        std::string expected;
    };
    // The bars belong to the page and stay when a block is left out, so an empty stretch between
    // two bars tells which block is missing.
    const Case cases[] = {
        {"a lost run: the failure with its mark, five empty stars",
         [](CMissionAggregatedStats& s) { s.missionRating = 0; },
         "[H:Mission failed!/Run/(Axis)]|[C:Completed tasks(Sink)]|[U(Escape)]|[T:01:02:05]|"
         "[M:Elco 80% 10/12 Map.FriendTorpedoBoat]|[ED:Ship]|[W(Torpedoes 100% (8 / 8))]|.E.E.E.E.E.|"},
        {"no party: nothing in its place",
         [](CMissionAggregatedStats& s) { s.missionUIPartyName = ""; },
         "[H:Mission completed/Run/]|[C:Completed tasks(Sink)]|[U(Escape)]|[T:01:02:05]|"
         "[M:Elco 80% 10/12 Map.FriendTorpedoBoat]|[ED:Ship]|[W(Torpedoes 100% (8 / 8))]|.F.F.F.E.E.|"},
        {"no completed task: no completed block; no tasks at all: neither",
         [](CMissionAggregatedStats& s) { s.missionTask.Clear(); AddTask(s, "Escape", 0.0f); },
         "[H:Mission completed/Run/(Axis)]||[U(Escape)]|[T:01:02:05]|"
         "[M:Elco 80% 10/12 Map.FriendTorpedoBoat]|[ED:Ship]|[W(Torpedoes 100% (8 / 8))]|.F.F.F.E.E.|"},
        {"under a minute; a sunk own boat and an enemy afloat; no shot: no weapon table",
         [](CMissionAggregatedStats& s) {
             // The fraction is dropped, giving 00:59 and not 01:00, and the hours are left out
             // when there are none.
             s.missionEndTimeIngame = s.missionStartTimeIngame + 59.9f;
             s.missionNaval.Clear();
             AddVessel(s, "Elco", true, 5.0f);
             // The icon follows the object type and not the side: type 7 gives Map.FriendTransport
             // even for this enemy.
             AddVessel(s, "Ship", false, 0.0f).m_nObjectType = 7;
         },
         "[H:Mission completed/Run/(Axis)]|[C:Completed tasks(Sink)]|[U(Escape)]|[T:00:59]|[MD:Elco]|"
         "[E:Ship Map.FriendTransport]||.F.F.F.E.E.|"},
        {"time running backwards and more stars than there are",
         [](CMissionAggregatedStats& s) {
             // The start stays at 10, so the difference is -10 s, which is shown as 00:00.
             s.missionEndTimeIngame = 0.0f;
             // Nine is held to the five stars there are, all full.
             s.missionRating = 9;
             s.missionNaval.Clear();
         },
         "[H:Mission completed/Run/(Axis)]|[C:Completed tasks(Sink)]|[U(Escape)]|[T:00:00]||||.F.F.F.F.F.|"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh record, so changes do not add up from one case to the
        // next.
        CMissionAggregatedStats stats = WonRun();
        c.change(stats);
        EXPECT_EQ(Body(DebriefingPage::report(Template(), stats, false)), c.expected) << c.what;
    }
    CMissionAggregatedStats lost = WonRun();
    lost.missionRating = 0;
    EXPECT_STREQ(DebriefingPage::theme(lost), DebriefingPage::kDefeatTheme);
}

TEST(DebriefingPage, HitRatesAreCappedAndCountedOverEveryOwnVessel)
{
    // Hits above the shots are cut to the shots, and the percentage is taken from the cut value.
    EXPECT_EQ(DebriefingPage::hitRate(10, 8), "100% (8 / 8)");
    EXPECT_EQ(DebriefingPage::hitRate(1, 3), "33% (1 / 3)");
    // No shots must give 0%, without a division by zero.
    EXPECT_EQ(DebriefingPage::hitRate(0, 0), "0% (0 / 0)");
    // Multiplying 4000000000 by 100 does not fit in 32 bits, so the percentage needs wider
    // arithmetic.
    EXPECT_EQ(DebriefingPage::hitRate(4000000000u, 4000000000u), "100% (4000000000 / 4000000000)");
    CMissionAggregatedStats stats = WonRun();
    CMissionNavalStats& second = AddVessel(stats, "Second", true, 0.0f);
    second.bulletsHit[0] = 1;
    second.bulletsTotal[0] = 4;
    // Sums are made before the cap: torpedo hits 10 + 0 over shots 8 + 2 give 10 / 10. Capping
    // each vessel first would give 8 / 10, or 80%.
    second.bulletsTotal[2] = 2;
    const std::string body = Body(DebriefingPage::report(Template(), stats, false));
    EXPECT_NE(body.find("[W(Light guns 25% (1 / 4))(Torpedoes 100% (10 / 10))]"), std::string::npos) << body;
}

TEST(DebriefingPage, TheDebugFlagAddsTheRatingsLog)
{
    CMissionAggregatedStats stats = WonRun();
    stats.AppendLog("grade: 3\n");
    const std::string with = Body(DebriefingPage::report(Template(), stats, true));
    const size_t at = with.find("[D:");
    ASSERT_NE(at, std::string::npos) << with;
    // The log text must stand unchanged at the very end of the last block, just before its closing
    // bracket.
    EXPECT_TRUE(with.ends_with(":\ngrade: 3\n]")) << with;
    EXPECT_EQ(Body(DebriefingPage::report(Template(), stats, false)).find("[D:"), std::string::npos);
}

TEST(DebriefingPage, MissingSnippetsAndMarkersInsertNothing)
{
    // Without the vessels' markers and the task snippet, and with a broken
    // snippet (no closing tag) for the time.
    const StringA tmpl = StringA("<!--SNIPPET ID='USERNAME'-->|<!--SNIPPED ID='TASKS_COMPLETED'-->|"
                                 "<!--SNIPPET ID='TOTALTIME'-->|<!--SNIPPET ID='RATING'-->") +
                         "<SNIPPET ID='USERNAME'>[H:__MISSIONNAME__]</SNIPPET>"
                         "<SNIPPET ID='TASKS_COMPLETED'>[C<!--SNIPPET ID='TASK'-->]</SNIPPET>"
                         "<SNIPPET ID='TOTALTIME'>[T:__COMPLETETIME__]";
    // The completed block stays but its task list is empty, the unclosed time snippet and the
    // undefined rating insert nothing, and the debug flag has no marker to act on.
    EXPECT_EQ(Body(DebriefingPage::report(tmpl, WonRun(), true)), "[H:Run]|[C]||");
    EXPECT_EQ(DebriefingPage::snippet("<SNIPPET ID='A'>x</SNIPPET>", "B"), "");
    EXPECT_EQ(DebriefingPage::snippet("<SNIPPET ID='A'>x", "A"), "");
    // The whole ID must match: AB comes first and begins with A, yet the result is x and not y.
    EXPECT_EQ(DebriefingPage::snippet("<SNIPPET ID='AB'>y</SNIPPET><SNIPPET ID='A'>x</SNIPPET>", "A"), "x");
}

TEST(DebriefingPage, TableRowsKeepTheirOrderAndTheirValuesAsGiven)
{
    StringA page("<t><!--SNIPPET ID='STAT'--></t><SNIPPET ID='STAT'>(__NAME__=__VALUE__)</SNIPPET>");
    // The row is taken once, before any is added, and serves as the pattern for all the calls
    // below.
    const StringA row = DebriefingPage::snippet(page, "STAT");
    DebriefingPage::addTableRow(page, row, "FPS", "30.0");
    // Name and value look like placeholders themselves. Replacing one after the other over the
    // whole row would fill in the inserted text again; the row must keep both as given.
    DebriefingPage::addTableRow(page, row, "__VALUE__", "__NAME__");
    DebriefingPage::addTableRow(page, row, "Mission time", "12sec");
    EXPECT_EQ(Body(page), "<t>(FPS=30.0)(__VALUE__=__NAME__)(Mission time=12sec)</t>");
    // With no marker there is no place for the row, so the page must stay as it was.
    StringA noMarker("<t></t>");
    DebriefingPage::addTableRow(noMarker, row, "FPS", "1");
    EXPECT_EQ(noMarker, "<t></t>");
}

} // namespace
