#pragma once
#include "gui/GenericContainer.h"
#include "screens/StaticPanel.h"

namespace Gui {

class Hud1p;

// The third-person HUD: command from outside, with the static panel along
// its bottom edge. The HUD context swaps it in for the third-person mode.
class Hud3p : public GenericContainer {
public:
    static RefPtr<Hud3p> create(Hud1p* pHud1p);

    RefPtr<StaticPanel> getStaticPanel() const { return m_pStaticPanel; }

protected:
    Hud3p() = default;

    RefPtr<StaticPanel> m_pStaticPanel;
};

} // namespace Gui
