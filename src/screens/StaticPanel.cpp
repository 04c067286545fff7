/*
 * Creates the panel through its factory and passes both HUD pointers to the constructor, which
 * stores them and builds no widgets.
 */
#include "screens/StaticPanel.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/SliderBar.h"
#include "gui/TextureView.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud1p.h"
#include "screens/Map.h"

namespace Gui {

RefPtr<StaticPanel> StaticPanel::create(Hud1p* pHud1p, Hud3p* pHud3p)
{
    return RefPtr<StaticPanel>(new StaticPanel(pHud1p, pHud3p));
}

StaticPanel::StaticPanel(Hud1p* pHud1p, Hud3p* pHud3p) : m_pHud1p(pHud1p), m_pHud3p(pHud3p) {}

// Defaulted here, after the includes above, rather than in the header.
StaticPanel::~StaticPanel() = default;

} // namespace Gui
