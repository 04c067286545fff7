#pragma once
#include "core/TrackedPtr.h"
#include "gui/Image.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

class CAbstractInteractiveObject;

namespace Gui {

// A waypoint flag on the tactical map: it knows its vessel and the index of
// its waypoint (0 the first after the vessel's own position). While the
// cursor rests on one the hand cursor shows.
class PathJoint : public Image {
public:
    // The flags under the cursor, as (vessel, waypoint) pairs, each once. A
    // destroyed vessel leaves its pair with a null vessel until its flag
    // leaves the map or the cursor leaves the flag.
    using HoveredList = std::vector<std::pair<ObjectPtr, int32_t>>;
    static HoveredList& Hovered();

    static RefPtr<PathJoint> create();
    ~PathJoint() override;

    void onMouseEnter() override;
    void onMouseLeave() override;

    // The vessel is tracked: once it is destroyed, vessel() answers null.
    void setVessel(CAbstractInteractiveObject* pVessel, int32_t index);
    CAbstractInteractiveObject* vessel() const noexcept { return m_vessel.Get(); }
    int32_t waypointIndex() const noexcept { return m_nIndex; }
    // Given a vessel that has been destroyed since.
    bool lostVessel() const noexcept { return m_bHasVessel && !m_vessel; }
    // A flag taken off the map under the cursor gives its pair back.
    void forgetHover();

protected:
    PathJoint() = default;

private:
    HoveredList::iterator findHovered();

    TrackedPtr<CAbstractInteractiveObject> m_vessel;
    bool m_bHasVessel = false;
    int32_t m_nIndex = -1;
};

} // namespace Gui
