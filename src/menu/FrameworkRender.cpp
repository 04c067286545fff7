/*
 * Draws one frame of the GUI from back to front, so the order of the calls is the stacking order.
 * Modal layers cover the current screen, and tooltips, popups and the debug layer follow above
 * them.
 */
#include "menu/Framework.h"

#include "config/FrameValues.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Renderer.h"
#include "menu/LoadingScreen.h"
#include "render/CAPID3D.h"

#include <cstdio>

namespace Gui {

namespace {

constexpr Rect kScreen{0.0f, 0.0f, 100.0f, 100.0f};
constexpr uint32_t kFpsColor = 0xFFFFFF00u;

void draw(Widget* pWidget, Renderer& renderer)
{
    if (pWidget && pWidget->visibleFlag())
        pWidget->render(renderer);
}

} // namespace

void Framework::render()
{
    CAPID3D* pApi = g_pAPI3D;
    if (pApi) {
        // Colour is not among the cleared flags, so a picture already in the target stays beneath
        // the GUI.
        pApi->Clear(CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL, nullptr, 1.0f, 0, 0, nullptr);
        pApi->BeginScene();
    }
    renderer->beginFrame();
    draw(currentScreen.Get(), *renderer);
    for (const RefPtr<GenericContainer>& layer : modals)
        draw(layer.Get(), *renderer);
    draw(tooltipLayer.Get(), *renderer);
    for (const RefPtr<GenericContainer>& layer : popups)
        draw(layer.Get(), *renderer);
    draw(debugLayer.Get(), *renderer);
    if (fpsStyle) {
        // A step of 0.02 s prints "50.00"; a zero step prints "0.00" instead of dividing by zero.
        const float step = CurrentFrame().fRealStep;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", step > 0.0f ? 1.0f / step : 0.0f);
        renderer->drawText(*fpsStyle, text, kScreen, kScreen, kFpsColor);
    }
    // Last, so that the pointer lies over the frame rate too.
    draw(cursor.Get(), *renderer);
    renderer->flush();
    if (pApi)
        pApi->EndScene();
}

} // namespace Gui
