#include "screens/Hud.h"

#include "core/Logger.h"
#include "screens/Hud1p.h"
#include "screens/Hud3p.h"

namespace Gui {

RefPtr<Hud> Hud::create()
{
    return RefPtr<Hud>(new Hud);
}

Hud::Hud() = default;

Hud::~Hud() = default;

void Hud::setHuds(Hud1p* pHud1p, Hud3p* pHud3p)
{
    m_pHud1p = pHud1p;
    m_pHud3p = pHud3p;
}

StaticPanel* Hud::getStaticPanel() const
{
    return m_pHud3p ? m_pHud3p->getStaticPanel().Get() : nullptr;
}

void Hud::changeHud(int32_t nMode)
{
    if (nMode < kNoHud || nMode > kThirdPerson) {
        Logger::Instance().Log(Logger::Error, "GUI/screens/hud", __LINE__, "No HUD mode %d", nMode);
        return;
    }
    m_nPrevMode = m_nMode;
    m_nMode = nMode;
    signalModeChanged.emit(nMode);
}

} // namespace Gui
