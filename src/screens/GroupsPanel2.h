#pragma once
#include "gui/Bin.h"

namespace Gui {

class StaticPanel;

// The unit buttons above the static panel, next to the map.
class GroupsPanel2 : public Bin {
public:
    static RefPtr<GroupsPanel2> create(StaticPanel* pOwner) { return RefPtr<GroupsPanel2>(new GroupsPanel2(pOwner)); }

    StaticPanel* getOwner() const noexcept { return m_pOwner; }

protected:
    explicit GroupsPanel2(StaticPanel* pOwner) : m_pOwner(pOwner) {}

private:
    StaticPanel* m_pOwner;
};

} // namespace Gui
