#pragma once
#include "core/RefPtr.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ObjectTargetHighlight.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <map>

class CNavalObject;

namespace Gui {

class GenericContainer;

// What the vessels hang over the 3D view: each one's info bar in the
// third-person HUD's overlay layer, and the target mark that follows the
// focused vessel's target in the binocular view. Entries are made when a
// vessel first asks and dropped when it is released.
class VesselOverlays {
public:
    VesselOverlays() = default;
    ~VesselOverlays();
    VesselOverlays(const VesselOverlays&) = delete;
    VesselOverlays& operator=(const VesselOverlays&) = delete;

    // Shows, captions and enables the bar, or hides and disables it.
    void showInfoBar(CNavalObject& vessel, bool bShow);
    // Each frame of a living vessel: the bar's place and health, shown while
    // the vessel is; and the focused vessel's target mark.
    void updateInfoBar(CNavalObject& vessel, int32_t nHealthPercent, bool bShown);
    void setInfoBarColour(CNavalObject& vessel, uint32_t dwArgb);
    // Null when the vessel has no bar yet.
    ObjectInfoBar* findInfoBar(const CNavalObject& vessel) const;
    ObjectTargetHighlight* targetMark() const noexcept { return m_pTargetMark.Get(); }
    size_t size() const noexcept { return m_entries.size(); }

    // Where the bars live: the third-person HUD's overlay layer, or the
    // in-game screen while it has no third-person HUD; null without a GUI.
    static GenericContainer* overlayLayer();

private:
    struct Entry {
        RefPtr<ObjectInfoBar> bar;
        sigc::connection release;
    };

    bool canShow(const CNavalObject& vessel) const;
    Entry& entryOf(CNavalObject& vessel);
    void drop(const CNavalObject* pVessel);
    void updateTargetMark(CNavalObject& vessel);

    std::map<const CNavalObject*, Entry> m_entries;
    RefPtr<ObjectTargetHighlight> m_pTargetMark;
    // The vessel whose target the mark shows; null while it shows none.
    const CNavalObject* m_pMarkOwner = nullptr;
};

} // namespace Gui
