/*
 * Builds the debriefing page as text from a template and a mission's record. report copies the
 * template into a page; each section then copies its snippet from the unchanged template, fills
 * the placeholders and inserts the result before a marker in the page. addVessels has to run
 * before addWeapons, because it sums the hits and shots that addWeapons prints. Sections with
 * optional content, such as tasks and weapons, are inserted only when they have an entry.
 */
#include "screens/DebriefingPage.h"

#include "config/Dictionary.h"
#include "config/MissionAggregatedStats.h"
#include "core/Snippet.h"
#include "platform/os/TextCodec.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace Gui {

namespace {

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

// The debug heading is kept in the pages' own code page.
const StringA& DebugHeading()
{
    // Converted on the first call and then kept, so the returned reference stays valid.
    static const StringA s_heading(os::TextCodec::Utf8ToCp1251("Как получились звезды:\n").c_str());
    return s_heading;
}

// A kind past the end of the array counts as 0, so a vessel with fewer counters can still be
// summed.
uint32_t Counter(const ARRAY<uint32_t>& counters, uint32_t kind)
{
    return kind < counters.GetSize() ? counters[kind] : 0u;
}

} // namespace

// Copies the text up to each match, then the value, then goes on behind the placeholder. In "a
// __X__ b" the match is at 2, so "a " and the value are written and done becomes 7, leaving " b"
// for the final append.
StringA DebriefingPage::fill(const StringA& text, std::initializer_list<Placeholder> values)
{
    // One pass: a value is never searched for the placeholders after it,
    // so a name that reads like a placeholder stays as it is.
    StringA out;
    const std::string_view view = text.View();
    size_t done = 0;
    for (size_t at = view.find("__"); at != std::string_view::npos; at = view.find("__", at)) {
        const Placeholder* pHit = nullptr;
        // The first match in the list wins, so a name that begins another name has to come after
        // it.
        for (const Placeholder& value : values)
            if (view.substr(at).starts_with(value.name)) {
                pHit = &value;
                break;
            }
        if (!pHit) {
            // Moves on by one character, not two, so that "___NAME__" still matches "__NAME__"
            // from its second underscore.
            ++at;
            continue;
        }
        out.Append(view.data() + done, uint32_t(at - done));
        out += pHit->value;
        at += std::char_traits<char>::length(pHit->name);
        done = at;
    }
    out.Append(view.data() + done, uint32_t(view.size() - done));
    return out;
}

// Looks for the element form of the tag, while marker builds the comment form, so a snippet and
// its insertion point can share a name.
StringA DebriefingPage::snippet(const StringA& text, const char* pszName)
{
    return ExtractSnippet(StringA("<SNIPPET ID='") + pszName + "'>", text);
}

StringA DebriefingPage::marker(const char* pszName, bool bSnipped)
{
    return StringA(bSnipped ? "<!--SNIPPED ID='" : "<!--SNIPPET ID='") + pszName + "'-->";
}

// The marker stays behind the inserted text, so repeated calls keep their order: A and then B give
// A, B, marker.
void DebriefingPage::insertBefore(StringA& page, const StringA& markerText, const StringA& text)
{
    const int at = page.Find(markerText);
    if (at >= 0)
        page.Insert(uint32_t(at), text.c_str());
}

StringA DebriefingPage::tableRow(const StringA& rowSnippet, const StringA& name, const StringA& value)
{
    // Placeholder holds a reference to its value. Lists are therefore written inside the call,
    // where temporaries live until fill has returned.
    return fill(rowSnippet, {{"__NAME__", name}, {"__VALUE__", value}});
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
    // Limiting both numbers to 32 bits keeps hits * 100 from overflowing and lets them print with
    // %u. 3 of 8 gives 300 / 8 = 37 percent, 9 of 8 is cut to 8 of 8, and a total of 0 gives 0
    // percent.
    total = std::min(total, kMax);
    hits = std::min(hits, total);
    const uint64_t percent = total ? std::min<uint64_t>(hits * 100 / total, 100) : 0;
    return FormatString("%u%% (%u / %u)", unsigned(percent), unsigned(hits), unsigned(total));
}

// A rating above 0 counts as a victory, the same test that picks the result text in header.
const char* DebriefingPage::theme(const CMissionAggregatedStats& stats)
{
    return stats.missionRating > 0 ? kVictoryTheme : kDefeatTheme;
}

StringA DebriefingPage::header(const StringA& tmpl, const CMissionAggregatedStats& stats)
{
    const StringA result =
        stats.missionRating > 0 ? Translated("Mission completed") : Translated("Mission failed") + "!";
    // An empty party name gives empty text instead of a bare pair of parentheses.
    const StringA party = stats.missionUIPartyName.IsEmpty() ? StringA() : "(" + stats.missionUIPartyName + ")";
    return fill(snippet(tmpl, "USERNAME"), {{"__MISSIONCOMPLETED__", result},
                                            {"__MISSIONNAME__", stats.missionUIName},
                                            {"__MISSIONPARTY__", party}});
}

// Fills two separate blocks, each with its own TASK marker, and puts a block into the page only if
// it received a task. This way no heading stands over an empty list.
void DebriefingPage::addTasks(StringA& page, const StringA& tmpl, const CMissionAggregatedStats& stats)
{
    StringA completed = fill(snippet(tmpl, "TASKS_COMPLETED"), {{"__COMPLETEDTASKS__", Translated("Completed tasks")}});
    StringA uncompleted =
        fill(snippet(tmpl, "TASKS_NOTCOMPLETED"), {{"__UNCOMPLETEDTASKS__", Translated("Uncomleted tasks")}});
    const StringA task = snippet(tmpl, "TASK");
    const StringA taskMarker = marker("TASK");
    bool bAnyCompleted = false, bAnyUncompleted = false;
    for (const CMissionTaskStats& stat : stats.missionTask) {
        const StringA line = fill(task, {{"__TASKLABEL__", stat.missionTaskLabel}});
        // A completion time of 0 or less means the task was not completed.
        const bool bDone = stat.taskCompletionTime > 0.0f;
        insertBefore(bDone ? completed : uncompleted, taskMarker, line);
        (bDone ? bAnyCompleted : bAnyUncompleted) = true;
    }
    if (bAnyCompleted)
        insertBefore(page, marker("TASKS_COMPLETED", true), completed);
    if (bAnyUncompleted)
        insertBefore(page, marker("TASKS_NOTCOMPLETED", true), uncompleted);
}

// Adds to hits and totals without resetting them, so the caller has to pass zeroed arrays.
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
        // Destroyed vessels use another snippet but the same marker as the living of their side,
        // so each side keeps the order of the record.
        const char* pszName = bFriend ? (bDead ? "NAVALMINE-DESTROYED" : "NAVALMINE")
                                      : (bDead ? "NAVALENEMY-DESTROYED" : "NAVALENEMY");
        const StringA text = fill(snippet(tmpl, pszName),
                                  {{"__NAVALNAME__", vessel.navalName},
                                   {"__POVREJDENIA__", FormatString("%i%%", vessel.hitPointPrc)},
                                   {"__EKIPAJSURVIVED__", FormatString("%i", vessel.survivedCrew)},
                                   {"__EKIPAJINITAL__", FormatString("%i", vessel.initialCrew)},
                                   {"__NAVALICON__", StringA("Map.Friend") + GetObjectTypeName(vessel.m_nObjectType)}});
        insertBefore(page, bFriend ? friendMarker : enemyMarker, text);
    }
}

void DebriefingPage::addWeapons(StringA& page, const StringA& tmpl, const uint64_t (&hits)[4],
                                const uint64_t (&totals)[4])
{
    // Indexed by the same kind as the counters that addVessels sums.
    static constexpr const char* kKinds[4] = {"Light guns", "Heavy guns", "Torpedoes", "Mines"};
    StringA table = snippet(tmpl, "WEAPONSTAT-TABLE");
    const StringA rowMarker = marker("WEAPONSTAT");
    bool bAnyRow = false;
    for (uint32_t kind = 0; kind < 4; ++kind) {
        // A kind that was never fired gets no row; if that holds for all four, the table is left
        // out as well.
        if (totals[kind] == 0)
            continue;
        insertBefore(table, rowMarker,
                     fill(snippet(tmpl, "WEAPONSTAT"), {{"__WEAPONNAME__", Translated(kKinds[kind])},
                                                        {"__WEAPONSTAT__", hitRate(hits[kind], totals[kind])}}));
        bAnyRow = true;
    }
    if (bAnyRow)
        insertBefore(page, marker("WEAPONSTAT-TABLE"), table);
}

// Puts a space before, between and after the stars. A rating of 2 makes the first two full and the
// rest empty; 0 or less makes all of them empty.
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
    // Comes out negative if the end lies before the start; timeText turns that into 0.
    const float fTime = stats.missionEndTimeIngame - stats.missionStartTimeIngame;
    insertBefore(page, marker("TOTALTIME"), fill(snippet(tmpl, "TOTALTIME"), {{"__COMPLETETIME__", timeText(fTime)}}));
    uint64_t hits[4] = {}, totals[4] = {};
    addVessels(page, tmpl, stats, hits, totals);
    addWeapons(page, tmpl, hits, totals);
    addRating(page, tmpl, stats.missionRating);
    if (bDebugStats) {
        insertBefore(page, marker("DEBUG_STATS"),
                     fill(snippet(tmpl, "DEBUG_STATS"), {{"__STATS__", DebugHeading() + stats.GetLog()}}));
    }
    return page;
}

} // namespace Gui
