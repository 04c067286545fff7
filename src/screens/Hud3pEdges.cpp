// Edge scrolling of the tactical camera and the cursor while the mouse
// drives the camera.
#include "screens/Hud3p.h"

#include "config/InputSystem.h"
#include "config/ProfileManager.h"
#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "screens/HudUnits.h"
#include "screens/Map.h"
#include "screens/StaticPanel.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"
#include "world/CRootObject.h"

#include <cmath>

namespace Gui {

namespace {

// Indexed like the Edge enum and kArrowSprites: left, top, right, bottom. The order must stay the
// same in all of these tables.
constexpr _PIVOT kArrowPivots[4] = {_PIVOT::MiddleLeft, _PIVOT::TopCenter, _PIVOT::MiddleRight, _PIVOT::BottomCenter};
// Screen axes a maximised map's edge scrolls by: left, top, right, bottom.
constexpr float2 kMapEdgeAxes[4] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}};
constexpr float kMapArrowSize = 3.0f;
constexpr float kBaseScrollSpeed = 4.0f;
constexpr float kSlowFactor = 0.5f;
constexpr float kFastFactor = 3.0f;

CCamera* CurrentCamera()
{
    CRootObject* pRoot = CRootObject::Current();
    return pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
}

// Looks at the top policy alone; a tactical policy further down does not count. The kind check is
// what makes the static_cast valid.
CCameraPolicy_Tactic* TopTactic(CCamera& camera)
{
    CCameraPolicy* pTop = camera.GetTopPolicy();
    return pTop && pTop->IsKindOf(CCameraPolicy::TYPEID_TACTIC) ? static_cast<CCameraPolicy_Tactic*>(pTop) : nullptr;
}

bool InputCommandHeld(uint32_t dwCommand)
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->IsKeyPairDown(PolicyCommandKeys::Get(dwCommand));
}

// Does not become null, since the setter puts the input system's query in place of a null one.
// CommandHeld therefore calls it unchecked.
Hud3p::CommandHeldQuery g_pfnCommandHeld = &InputCommandHeld;

bool CommandHeld(uint32_t dwCommand)
{
    return g_pfnCommandHeld(dwCommand);
}

bool MouseCaptured()
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->IsMouseCaptured();
}

// A vector of almost no length is returned unchanged to avoid dividing by zero. For a camera
// looking straight down, the scroll step thus comes out near zero.
float2 UnitOrAsIs(float2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length < 1e-20f ? v : float2{v.x / length, v.y / length};
}

} // namespace

void Hud3p::setCommandHeldQuery(CommandHeldQuery pfnQuery) noexcept
{
    g_pfnCommandHeld = pfnQuery ? pfnQuery : &InputCommandHeld;
}

bool Hud3p::commandHeld(uint32_t dwCommand)
{
    return CommandHeld(dwCommand);
}

// Runs once per frame through signalFrame. The maximised map scrolls by its own edges and the
// screen edges are then ignored, as they are while the mouse is captured.
void Hud3p::updateEdgeScroll()
{
    if (!m_pStaticPanel || m_pStaticPanel->m_bDragging)
        return;
    const bool captured = MouseCaptured();
    const bool maximised = m_pStaticPanel->m_bMapMaximised;
    if (maximised)
        showMapArrows();
    // Called before the return below, so that the cursor is hidden or given back even in frames
    // without edge scrolling.
    followMouseCapture(captured);
    if (captured || maximised)
        return;
    CCamera* pCamera = CurrentCamera();
    CCameraPolicy_Tactic* pTactic = pCamera ? TopTactic(*pCamera) : nullptr;
    // A camera whose policy has a target object is not moved by the screen edges.
    if (pTactic && !pTactic->m_target.m_object)
        scrollAtScreenEdges();
}

void Hud3p::removeArrows()
{
    for (const RefPtr<Image>& arrow : m_pArrows)
        if (arrow)
            arrow->unparent();
}

void Hud3p::showMapArrows()
{
    StaticPanel& panel = *m_pStaticPanel;
    GenericContainer* pMapBox = panel.m_pMapBox.Get();
    if (!pMapBox)
        return;
    // The first hovered edge in the order left, top, right, bottom wins, and the method returns
    // after it, so one edge scrolls per frame.
    for (int32_t k = 0; k < 4; ++k) {
        if (!panel.m_edgeHover[size_t(k)])
            continue;
        Image& arrow = *m_pArrows[k];
        arrow.setSizeRequest(kMapArrowSize, kMapArrowSize);
        if (arrow.parentContainer() != pMapBox)
            pMapBox->addChildAnchored(&arrow, kArrowPivots[k], kMapArrowLayer, false);
        // A fixed step of one unit per frame: the edge clock's ramp and time limit do not apply to
        // the map.
        scrollTacticalCamera(kMapEdgeAxes[k].x, kMapEdgeAxes[k].y);
        return;
    }
    // Reached when no edge is hovered. Arrows whose parent is not the map box are left alone.
    for (const RefPtr<Image>& arrow : m_pArrows)
        if (arrow->parentContainer() == pMapBox)
            pMapBox->removeChild(arrow.Get());
}

// Stores the cursor's position in the first captured frame that hides it and puts it back in the
// first free one. The two flags keep later captured frames from overwriting the stored position.
void Hud3p::followMouseCapture(bool captured)
{
    RefPtr<Widget> cursor = cursorQuery().Emit();
    if (!captured) {
        // Set in every free frame; scrollAtScreenEdges runs later and may hide the cursor again.
        m_bCursorVisible = true;
        if (m_bRestoreCursor) {
            if (auto* pCursor = dynamic_cast<Cursor*>(cursor.Get()))
                pCursor->setPosition(m_vSavedCursor);
            m_bRestoreCursor = false;
            m_bMaySaveCursor = true;
        }
        return;
    }
    const float2 point = cursorPoint();
    const Map* pMap = m_pStaticPanel->m_pMap.Get();
    const bool onMap = m_pStaticPanel->m_bMapMaximised && pMap && pMap->globalRect().ptIn(point);
    // Over the maximised map a capture neither hides the cursor nor stores its position.
    if (onMap)
        return;
    m_bCursorVisible = false;
    if (m_bMaySaveCursor) {
        m_vSavedCursor = point;
        m_bMaySaveCursor = false;
        m_bRestoreCursor = true;
    }
}

void Hud3p::placeEdgeArrow(Edge edge, bool touched)
{
    Image& arrow = *m_pArrows[edge];
    if (!touched) {
        // The parent is checked because the same arrow may be attached to the map box, where it is
        // not this method's to remove.
        if (arrow.parentContainer() == this)
            removeChild(&arrow);
        return;
    }
    // Placed once when the edge is reached; while the cursor stays on it the
    // arrow stands as it is.
    if (arrow.parentContainer() != this) {
        SizeToSprite(arrow, kArrowSprites[edge]);
        addChildAnchored(&arrow, kArrowPivots[edge], 0.0f, true);
    }
    // Comes after the anchoring, which alone would put the arrow at the bottom edge. Its height
    // becomes 100 - 14.48 = 85.52.
    if (edge == Bottom)
        moveChild(&arrow, {50.0f, 100.0f - kBottomArrowRise});
}

void Hud3p::scrollAtScreenEdges()
{
    const float2 c = cursorPoint();
    const bool ramp = m_fEdgeTime < kEdgeRampSeconds;
    // The scroll grows with the time spent on the edge: 3.0 after 2 seconds and close to 10.5 just
    // before 7. From then on the ramp condition leaves the step at zero.
    const float amount = kEdgeRampRate * m_fEdgeTime;
    float dx = 0.0f, dy = 0.0f;
    const bool right = c.x >= 100.0f, left = c.x <= 0.0f, bottom = c.y >= 100.0f, top = c.y <= 0.0f;
    placeEdgeArrow(Right, right);
    if (right && ramp)
        dx = amount;
    placeEdgeArrow(Left, left);
    if (left && ramp)
        dx -= amount;
    placeEdgeArrow(Bottom, bottom);
    if (bottom && ramp)
        dy = -amount;
    placeEdgeArrow(Top, top);
    if (top && ramp)
        dy += amount;
    // Rendering advances the clock even away from the edges, so it has to be reset here; otherwise
    // the next edge contact would start at high speed or past the limit.
    if (!(right || left || bottom || top)) {
        m_fEdgeTime = 0.0f;
        m_bCursorVisible = true;
        return;
    }
    m_bCursorVisible = false;
    scrollTacticalCamera(dx, dy);
}

float2 Hud3p::tacticalScrollStep(const CCameraPolicy_Tactic& policy, const float3& vcDirection, float dx, float dy)
{
    const float2 forward = UnitOrAsIs({vcDirection.x, vcDirection.z});
    // The view direction turned by a quarter in the horizontal plane: looking along +z, (0, 1),
    // gives (1, 0) as right.
    const float2 right = UnitOrAsIs({vcDirection.z, -vcDirection.x});
    // The speed setting works as an exponent: 0 gives 4, 0.5 gives 8 and 1 gives 16. A result that
    // is not finite falls back to the base speed.
    float speed = kBaseScrollSpeed * std::pow(4.0f, CurrentGameOptions().fCameraSpeed);
    if (!std::isfinite(speed))
        speed = kBaseScrollSpeed;
    if (CommandHeld(CCameraPolicy_Tactic::kCmdSlow))
        speed *= kSlowFactor;
    // Both modifiers may be held together and then multiply to 0.5 * 3 = 1.5.
    if (CommandHeld(CCameraPolicy_Tactic::kCmdFast))
        speed *= kFastFactor;
    // The keyboard scrolls instead.
    const bool keys = CommandHeld(CCameraPolicy_Tactic::kCmdLeft) || CommandHeld(CCameraPolicy_Tactic::kCmdRight) ||
                      CommandHeld(CCameraPolicy_Tactic::kCmdForward) || CommandHeld(CCameraPolicy_Tactic::kCmdBack);
    const float factor = keys ? 0.0f : 1.0f;
    // Faster the higher the camera hangs.
    const float range = policy.m_fMaxDistance - policy.m_fMinDistance;
    // Runs from 1 at the minimum distance to 2 at the maximum: with limits of 10 and 110, a
    // distance of 60 gives 1.5. An empty or reversed range counts as 1, which also avoids a
    // division by zero.
    const float height = range > 0.0f ? 1.0f + (policy.m_fViewDistance - policy.m_fMinDistance) / range : 1.0f;
    const float k = speed * factor * height;
    return {(forward.x * dy + right.x * dx) * k, (forward.y * dy + right.y * dx) * k};
}

void Hud3p::scrollTacticalCamera(float dx, float dy)
{
    CCamera* pCamera = CurrentCamera();
    CCameraPolicy_Tactic* pTactic = pCamera ? TopTactic(*pCamera) : nullptr;
    if (!pTactic)
        return;
    pTactic->MoveFocus(tacticalScrollStep(*pTactic, pCamera->m_vcDirection, dx, dy));
}

} // namespace Gui
