#include "screens/Hud3p.h"

#include "screens/Hud1p.h"

namespace Gui {

RefPtr<Hud3p> Hud3p::create(Hud1p* pHud1p)
{
    RefPtr<Hud3p> pHud(new Hud3p);
    pHud->m_pStaticPanel = StaticPanel::create(pHud1p, pHud.Get());
    return pHud;
}

} // namespace Gui
