#include "screens/Hud.h"

#include "core/Logger.h"

namespace Gui {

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
