#include "screens/DebriefingPage.h"

#include "config/Dictionary.h"
#include "config/MissionAggregatedStats.h"
#include "core/Snippet.h"
#include "platform/os/TextCodec.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gui {

namespace {

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

// The debug heading is kept in the pages' own code page.
const StringA& DebugHeading()
{
    static const StringA s_heading(os::TextCodec::Utf8ToCp1251("Как получились звезды:\n").c_str());
    return s_heading;
}

uint32_t Counter(const ARRAY<uint32_t>& counters, uint32_t kind)
{
    return kind < counters.GetSize() ? counters[kind] : 0u;
}

} // namespace

StringA DebriefingPage::snippet(const StringA& text, const char* pszName)
{
    return ExtractSnippet(StringA("<SNIPPET ID='") + pszName + "'>", text);
}

StringA DebriefingPage::marker(const char* pszName, bool bSnipped)
{
    return StringA(bSnipped ? "<!--SNIPPED ID='" : "<!--SNIPPET ID='") + pszName + "'-->";
}

void DebriefingPage::insertBefore(StringA& page, const StringA& markerText, const StringA& text)
{
    const int at = page.Find(markerText);
    if (at >= 0)
        page.Insert(uint32_t(at), text.c_str());
}

StringA DebriefingPage::tableRow(const StringA& rowSnippet, const StringA& name, const StringA& value)
{
    StringA row(rowSnippet);
    row.Replace("__NAME__", name);
    row.Replace("__VALUE__", value);
    return row;
}

void DebriefingPage::addTableRow(StringA& page, const StringA& rowSnippet, const StringA& name, const StringA& value)
{
    insertBefore(page, marker("STAT"), tableRow(rowSnippet, name, value));
}

StringA DebriefingPage::timeText(float fSeconds)
{
    // max keeps 0 for a time that is no number.
    return FormatTime(std::max(0.0f, fSeconds));
}

StringA DebriefingPage::hitRate(uint64_t hits, uint64_t total)
{
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    total = std::min(total, kMax);
    hits = std::min(hits, total);
    const uint64_t percent = total ? std::min<uint64_t>(hits * 100 / total, 100) : 0;
    return FormatString("%u%% (%u / %u)", unsigned(percent), unsigned(hits), unsigned(total));
}

const char* DebriefingPage::theme(const CMissionAggregatedStats& stats)
{
    return stats.missionRating > 0 ? kVictoryTheme : kDefeatTheme;
}

StringA DebriefingPage::header(const StringA& tmpl, const CMissionAggregatedStats& stats)
{
    StringA text = snippet(tmpl, "USERNAME");
    text.Replace("__MISSIONCOMPLETED__", stats.missionRating > 0 ? Translated("Mission completed")
                                                                  : Translated("Mission failed") + "!");
    text.Replace("__MISSIONNAME__", stats.missionUIName);
    text.Replace("__MISSIONPARTY__",
                 stats.missionUIPartyName.IsEmpty() ? StringA() : "(" + stats.missionUIPartyName + ")");
    return text;
}

void DebriefingPage::addTasks(StringA& page, const StringA& tmpl, const CMissionAggregatedStats& stats)
{
    StringA completed = snippet(tmpl, "TASKS_COMPLETED");
    completed.Replace("__COMPLETEDTASKS__", Translated("Completed tasks"));
    StringA uncompleted = snippet(tmpl, "TASKS_NOTCOMPLETED");
    uncompleted.Replace("__UNCOMPLETEDTASKS__", Translated("Uncomleted tasks"));
    const StringA task = snippet(tmpl, "TASK");
    const StringA taskMarker = marker("TASK");
    bool bAnyCompleted = false, bAnyUncompleted = false;
    for (const CMissionTaskStats& stat : stats.missionTask) {
        StringA line(task);
        line.Replace("__TASKLABEL__", stat.missionTaskLabel);
        const bool bDone = stat.taskCompletionTime > 0.0f;
        insertBefore(bDone ? completed : uncompleted, taskMarker, line);
        (bDone ? bAnyCompleted : bAnyUncompleted) = true;
    }
    if (bAnyCompleted)
        insertBefore(page, marker("TASKS_COMPLETED", true), completed);
    if (bAnyUncompleted)
        insertBefore(page, marker("TASKS_NOTCOMPLETED", true), uncompleted);
}

void DebriefingPage::addVessels(StringA& page, const StringA& tmpl, const CMissionAggregatedStats& stats,
                                uint64_t (&hits)[4], uint64_t (&totals)[4])
{
    const StringA friendMarker = marker("NAVALMINE"), enemyMarker = marker("NAVALENEMY");
    for (const CMissionNavalStats& vessel : stats.missionNaval) {
        const bool bFriend = vessel.IsFriendly();
        const bool bDead = vessel.timeOfDeath > 0.0f;
        if (bFriend) {
            for (uint32_t kind = 0; kind < 4; ++kind) {
                hits[kind] += Counter(vessel.bulletsHit, kind);
                totals[kind] += Counter(vessel.bulletsTotal, kind);
            }
        }
        const char* pszName = bFriend ? (bDead ? "NAVALMINE-DESTROYED" : "NAVALMINE")
                                      : (bDead ? "NAVALENEMY-DESTROYED" : "NAVALENEMY");
        StringA text = snippet(tmpl, pszName);
        text.Replace("__NAVALNAME__", vessel.navalName);
        text.Replace("__POVREJDENIA__", FormatString("%i%%", vessel.hitPointPrc));
        text.Replace("__EKIPAJSURVIVED__", FormatString("%i", vessel.survivedCrew));
        text.Replace("__EKIPAJINITAL__", FormatString("%i", vessel.initialCrew));
        text.Replace("__NAVALICON__", StringA("Map.Friend") + GetObjectTypeName(vessel.m_nObjectType));
        insertBefore(page, bFriend ? friendMarker : enemyMarker, text);
    }
}

void DebriefingPage::addWeapons(StringA& page, const StringA& tmpl, const uint64_t (&hits)[4],
                                const uint64_t (&totals)[4])
{
    static constexpr const char* kKinds[4] = {"Light guns", "Heavy guns", "Torpedoes", "Mines"};
    StringA table = snippet(tmpl, "WEAPONSTAT-TABLE");
    const StringA rowMarker = marker("WEAPONSTAT");
    bool bAnyRow = false;
    for (uint32_t kind = 0; kind < 4; ++kind) {
        if (totals[kind] == 0)
            continue;
        StringA row = snippet(tmpl, "WEAPONSTAT");
        row.Replace("__WEAPONNAME__", Translated(kKinds[kind]));
        row.Replace("__WEAPONSTAT__", hitRate(hits[kind], totals[kind]));
        insertBefore(table, rowMarker, row);
        bAnyRow = true;
    }
    if (bAnyRow)
        insertBefore(page, marker("WEAPONSTAT-TABLE"), table);
}

void DebriefingPage::addRating(StringA& page, const StringA& tmpl, int rating)
{
    const StringA space = snippet(tmpl, "RATINGSTAR_SPACE");
    const StringA full = snippet(tmpl, "RATINGSTAR_FULL");
    const StringA empty = snippet(tmpl, "RATINGSTAR_EMPTY");
    StringA stars(space);
    for (int i = 1; i <= CMissionAggregatedStats::kMaxRating; ++i) {
        stars += i <= rating ? full : empty;
        stars += space;
    }
    insertBefore(page, marker("RATING"), stars);
}

StringA DebriefingPage::report(const StringA& templateText, const CMissionAggregatedStats& stats, bool bDebugStats)
{
    // Snippets are always copied from the template as read, so that a
    // value inserted into the page can never stand in for one.
    const StringA& tmpl = templateText;
    StringA page(templateText);
    insertBefore(page, marker("USERNAME"), header(tmpl, stats));
    addTasks(page, tmpl, stats);
    StringA time = snippet(tmpl, "TOTALTIME");
    time.Replace("__COMPLETETIME__", timeText(stats.missionEndTimeIngame - stats.missionStartTimeIngame));
    insertBefore(page, marker("TOTALTIME"), time);
    uint64_t hits[4] = {}, totals[4] = {};
    addVessels(page, tmpl, stats, hits, totals);
    addWeapons(page, tmpl, hits, totals);
    addRating(page, tmpl, stats.missionRating);
    if (bDebugStats) {
        StringA debug = snippet(tmpl, "DEBUG_STATS");
        debug.Replace("__STATS__", DebugHeading() + stats.GetLog());
        insertBefore(page, marker("DEBUG_STATS"), debug);
    }
    return page;
}

} // namespace Gui
