#include "menu/LoadingScreen.h"
#include "render/CAPID3D.h"

namespace Gui {

void LoadingScreen::defaultPass()
{
    if (g_pAPI3D)
        g_pAPI3D->Present();
}

} // namespace Gui
