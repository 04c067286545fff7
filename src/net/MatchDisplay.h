#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <sigc++/connection.h>
#include <sigc++/functors/slot.h>

namespace Gui {
class Renderer;
class Widget;
}

namespace Net {

// What a game mode shows of a match, and the one input it reads: the centre
// texts, the message list, the death bar, the statistics table's place and
// the left mouse button. Played on the in-game screen; a test puts in its
// own to see what a player would.
class MatchDisplay {
public:
    static constexpr const char* kHintStyle = "Menu.MainBar.Hints";
    // The input code of the left mouse button.
    static constexpr int32_t kLeftMouseButton = 1000;

    virtual ~MatchDisplay() = default;
    virtual bool isIngameCurrent() const;
    virtual void makeIngameCurrent();
    virtual bool isLeftButtonDown() const;
    // A centre text; seconds -1 keeps it until replaced. Replaces the centre
    // texts there were.
    virtual void showHint(const StringA& sText, float fSeconds, float2 position, const StringA& sStyle);
    virtual void clearHints();
    // A line of the message list.
    virtual void addListLine(const StringA& sText);
    // The self-destruction bar at a share in 0..1; hidden when bShown is false.
    virtual void setDeathBar(float fShare, bool bShown);
    // Puts the statistics table on the in-game screen (once).
    virtual void attachStatistics();
    // Draws with the in-game screen on each of its frames; an empty
    // connection while there is no in-game screen.
    virtual sigc::connection connectDraw(sigc::slot<void(Gui::Renderer&)> draw);
};

// The text of a key in the current language; the key when it has none or
// when its conversions differ from the key's (a format then never reads an
// argument it was not given).
StringA TranslatedFormat(const char* pszKey);

} // namespace Net
