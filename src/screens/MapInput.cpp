// The tactical map's mouse: the button flags, the wheel (zoom, or the
// tactical camera's height over the maximised map's frame), the middle-button
// drag of the maximised map, and the layout that places the map on screen.
#include "screens/Map.h"

#include "config/FrameValues.h"
#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "screens/Representation.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"

#include <algorithm>

namespace Gui {

namespace {

// Null when the query yields no widget or one that is not a Cursor, so callers must test the
// result.
Cursor* CurrentCursor()
{
    const RefPtr<Widget> cursor = cursorQuery().Emit();
    return dynamic_cast<Cursor*>(cursor.Get());
}

} // namespace

// The position (-1, -1) stands for "unknown": onMouseMove then starts from its own point, so a
// drag cannot jump from where the pointer was before.
void Map::forgetPointer()
{
    m_bLeftHeld = m_bMiddleHeld = m_bRightHeld = false;
    m_vLastCursor = {-1.0f, -1.0f};
}

void Map::onTakeFocus()
{
    Bin::onTakeFocus();
    forgetPointer();
}

void Map::onLooseFocus()
{
    Bin::onLooseFocus();
    forgetPointer();
}

void Map::onLButtonPress()
{
    Bin::onLButtonPress();
    m_bLeftHeld = true;
}

void Map::onLButtonRelease()
{
    Bin::onLButtonRelease();
    m_bLeftHeld = false;
}

void Map::onMButtonPress()
{
    Bin::onMButtonPress();
    m_bMiddleHeld = true;
}

void Map::onMButtonRelease()
{
    Bin::onMButtonRelease();
    m_bMiddleHeld = false;
}

void Map::onRButtonPress()
{
    Bin::onRButtonPress();
    m_bRightHeld = true;
}

void Map::onRButtonRelease()
{
    Bin::onRButtonRelease();
    m_bRightHeld = false;
}

void Map::onMouseEnter()
{
    if (tooltip)
        showTooltip();
    forgetPointer();
}

void Map::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    forgetPointer();
}

void Map::onMouseWheel(int32_t steps)
{
    Bin::onMouseWheel(steps);
    // Over the frame of the maximised map the wheel goes to the camera and the map's zoom stays as
    // it is. Elsewhere the sign is turned: 2 steps emit -2.
    if (m_pPanel && m_pPanel->isMapMaximised() && m_pPanel->frameContains(cursorPosition()))
        wheelCamera(steps);
    else
        signalZoom.emit(-float(steps));
}

void Map::wheelCamera(int32_t steps)
{
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    CCameraPolicy* pTop = pCamera ? pCamera->GetTopPolicy() : nullptr;
    // The type test is what makes the static cast valid; under any other top policy the wheel does
    // nothing here.
    if (pTop && pTop->IsKindOf(CCameraPolicy_Tactic::TYPEID))
        static_cast<CCameraPolicy_Tactic*>(pTop)->Zoom(float(steps));
}

void Map::onMouseMove(float x, float y)
{
    Bin::onMouseMove(x, y);
    // The first move after forgetPointer takes its own point as the last one, which makes its drag
    // distance zero.
    if (m_vLastCursor.x == -1.0f && m_vLastCursor.y == -1.0f)
        m_vLastCursor = {x, y};
    const Cursor* pCursor = CurrentCursor();
    if (m_pPanel && m_pPanel->isMapMaximised() && pCursor && pCursor->isMMousePressed()) {
        // Over the frame the drag stops panning and gives up the held mouse, while the last
        // position still advances below, so panning resumes without a jump.
        if (m_pPanel->frameContains({x, y})) {
            TacticalMapCapture::SetMouseHeld(false);
        } else if (pCursor->visibleFlag()) {
            const float dx = x - m_vLastCursor.x, dy = y - m_vLastCursor.y;
            // Turns the screen movement into map axes through the linear part of m_A, with y
            // negated. With an identity there, a move of (3, 2) gives (3, -2) before the drag
            // factor.
            const float2 delta{dx * m_A.m[0][0] - dy * m_A.m[1][0], dx * m_A.m[0][1] - dy * m_A.m[1][1]};
            signalPan.emit(delta * kDragFactor);
            TacticalMapCapture::SetMouseHeld(true);
        }
    }
    // Stored on every move, dragging or not, so a drag measures only the distance since the latest
    // move.
    m_vLastCursor = {x, y};
}

void Map::allocateChildren()
{
    Bin::allocateChildren();
    if (m_bRecomputing)
        return;
    placeOnScreen();
    refresh();
}

} // namespace Gui
