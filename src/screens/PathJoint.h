#pragma once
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
    // destroyed vessel leaves its pair with a null vessel until the map is
    // cleared.
    using HoveredList = std::vector<std::pair<ObjectPtr, int32_t>>;
    static HoveredList& Hovered();

    static RefPtr<PathJoint> create();
    ~PathJoint() override;

    void onMouseEnter() override;
    void onMouseLeave() override;

    void setVessel(CAbstractInteractiveObject* pVessel, int32_t index) noexcept;
    CAbstractInteractiveObject* vessel() const noexcept { return m_pVessel; }
    int32_t waypointIndex() const noexcept { return m_nIndex; }

protected:
    PathJoint() = default;

private:
    HoveredList::iterator findHovered();

    CAbstractInteractiveObject* m_pVessel = nullptr;
    int32_t m_nIndex = -1;
};

} // namespace Gui
