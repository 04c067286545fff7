#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <initializer_list>

class CMissionAggregatedStats;

namespace Gui {

// The debriefing's pages as text: named snippets copied out of a template,
// their placeholders filled and the copies inserted before marker comments.
// Nothing here touches a widget, so the pages can be checked as text.
class DebriefingPage {
public:
    static constexpr const char* kReportTemplate = "VictoryScreen.html";
    static constexpr const char* kTableTemplate = "SimpleTableLayout.html";
    static constexpr const char* kVictoryTheme = "SOUNDS/MUSIC/Victory_Theme.ogm";
    static constexpr const char* kDefeatTheme = "SOUNDS/MUSIC/Defeat_Theme.ogm";

    struct Placeholder {
        const char* name;
        const StringA& value;
    };
    // The text with each placeholder replaced by its value wherever it
    // stands; the values are taken as they are.
    static StringA fill(const StringA& text, std::initializer_list<Placeholder> values);
    // The snippet's text in the template; empty when it is missing.
    static StringA snippet(const StringA& text, const char* pszName);
    // "<!--SNIPPET ID='name'-->", or with SNIPPED as two of the report's
    // markers are spelt.
    static StringA marker(const char* pszName, bool bSnipped = false);
    // Inserts the text before the marker's first occurrence; without the
    // marker the page stays as it is.
    static void insertBefore(StringA& page, const StringA& markerText, const StringA& text);

    // A row of the table snippet STAT with its name and value.
    static StringA tableRow(const StringA& rowSnippet, const StringA& name, const StringA& value);
    static void addTableRow(StringA& page, const StringA& rowSnippet, const StringA& name, const StringA& value);

    // The report of a mission's record over the report template; with
    // bDebugStats the rating's calculation log is added.
    static StringA report(const StringA& templateText, const CMissionAggregatedStats& stats, bool bDebugStats);
    // "mm:ss", or "hh:mm:ss" from an hour on; a time that runs backwards or
    // is no number counts as none.
    static StringA timeText(float fSeconds);
    // "p% (hits / total)" with hits at most the total; p at most 100.
    static StringA hitRate(uint64_t hits, uint64_t total);
    static const char* theme(const CMissionAggregatedStats& stats);

private:
    static StringA header(const StringA& tmpl, const CMissionAggregatedStats& stats);
    static void addTasks(StringA& page, const StringA& tmpl, const CMissionAggregatedStats& stats);
    // Adds every vessel and sums the friendly vessels' hits and shots per
    // weapon kind.
    static void addVessels(StringA& page, const StringA& tmpl, const CMissionAggregatedStats& stats,
                           uint64_t (&hits)[4], uint64_t (&totals)[4]);
    static void addWeapons(StringA& page, const StringA& tmpl, const uint64_t (&hits)[4],
                           const uint64_t (&totals)[4]);
    static void addRating(StringA& page, const StringA& tmpl, int rating);
};

} // namespace Gui
