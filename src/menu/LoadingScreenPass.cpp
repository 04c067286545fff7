#include "gui/Renderer.h"
#include "menu/LoadingScreen.h"
#include "render/CAPID3D.h"

namespace Gui {

// While a mission loads the loading screen is the only page on screen (no
// layers, no cursor), so the loader draws it as the GUI step would, with a
// renderer of its own that lives as long as the thread.
void LoadingScreen::defaultPass(LoadingScreen& screen, std::unique_ptr<Renderer>& renderer)
{
    CAPID3D* pApi = g_pAPI3D;
    if (!renderer)
        renderer = std::make_unique<Renderer>(pApi);
    pApi->Clear(CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL, nullptr, 1.0f, 0, 0, nullptr);
    pApi->BeginScene();
    renderer->beginFrame();
    screen.render(*renderer);
    renderer->flush();
    pApi->EndScene();
    pApi->Present();
}

} // namespace Gui
