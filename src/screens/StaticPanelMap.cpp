/*
 * Moves the lent map between its frame on the bottom bar and the full screen, and swaps it with
 * the 3D scene. While the map is maximised, the main camera draws into a texture that m_pMapView
 * shows inside the frame, and scene input is off; going back undoes both. Widgets are unparented
 * before they get a new parent, and the helpers return early or skip a step when a widget, root or
 * camera is absent. Putting the weapon row back and refreshing the message log are separate,
 * smaller jobs.
 */
#include "screens/StaticPanel.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/TextureView.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/Map.h"
#include "screens/ScreensHost.h"
#include "screens/SidePanelController.h"
#include "render/CAPID3D.h"
#include "render/RenderTargetSet.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CMainCamera.h"
#include "world/CRootObject.h"

namespace Gui {

namespace {

// Below the frame's layer, 2, so the border stays over the map's edge.
constexpr float kMapLayer = 1.0f;
// The map inside the frame leaves this much of the frame's border.
constexpr float2 kMapInset{0.1f, 0.3f};
// The weapon row's bottom-left point lies this far right of the console's
// left border, on its bottom edge.
constexpr float kWeaponRowLeft = 21.575f;
constexpr float kFullScreen = 100.0f;
// The scene in the maximised map's frame is drawn opaque.
constexpr const char* kSceneEffect = "Gui/menuitemnoalpha";

// Null without a current root, without a camera, or when the camera is of another class; callers
// test for it.
CMainCamera* CurrentMainCamera()
{
    CRootObject* pRoot = CRootObject::Current();
    return pRoot ? dynamic_cast<CMainCamera*>(pRoot->GetCamera()) : nullptr;
}

// Looks only at the top policy: a tactic policy lower on the stack gives null. The type test is
// what permits the static cast.
CCameraPolicy_Tactic* TopTactic()
{
    CRootObject* pRoot = CRootObject::Current();
    auto* pCamera = pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
    CCameraPolicy* pTop = pCamera ? pCamera->GetTopPolicy() : nullptr;
    return pTop && pTop->IsKindOf(CCameraPolicy::TYPEID_TACTIC) ? static_cast<CCameraPolicy_Tactic*>(pTop) : nullptr;
}

} // namespace

// Also brings the map back from the HUD, where setMapMaximised parents it, hence the unparent
// before it joins the box. A frame of 30 by 28 gives a map of 29.9 by 27.7.
void StaticPanel::placeMapInFrame()
{
    if (!m_pMap || !m_pMapBox || !m_pMapBorder)
        return;
    const float2 frame = m_pMapBorder->getSizeRequest();
    m_pMap->setSizeRequest(frame.x - kMapInset.x, frame.y - kMapInset.y);
    m_pMap->unparent();
    m_pMapBox->addChildAnchored(m_pMap.Get(), _PIVOT::BottomLeft, kMapLayer, false);
}

// Each call connects another set of handlers, so a second call for the same map would make it
// handle every event twice.
void StaticPanel::forwardFrameMouse()
{
    if (!m_pMap || !m_pMapBorder)
        return;
    Map& map = *m_pMap;
    Image& frame = *m_pMapBorder;
    frame.signalLButtonPress.connect(sigc::mem_fun(map, &Map::onLButtonPress));
    frame.signalLButtonRelease.connect(sigc::mem_fun(map, &Map::onLButtonRelease));
    frame.signalMButtonPress.connect(sigc::mem_fun(map, &Map::onMButtonPress));
    frame.signalMButtonRelease.connect(sigc::mem_fun(map, &Map::onMButtonRelease));
    frame.signalRButtonPress.connect(sigc::mem_fun(map, &Map::onRButtonPress));
    frame.signalRButtonRelease.connect(sigc::mem_fun(map, &Map::onRButtonRelease));
    frame.signalWheelScroll.connect(sigc::mem_fun(map, &Map::onMouseWheel));
    frame.signalMouseMove.connect(sigc::mem_fun(map, &Map::onMouseMove));
}

void StaticPanel::placeWeaponRow()
{
    if (!m_pWeaponRow || !m_pConsole)
        return;
    m_pWeaponRow->unparent();
    m_pConsole->addChildAnchored(m_pWeaponRow.Get(), _PIVOT::BottomLeft, kMapLayer, false);
    m_pConsole->moveChild(m_pWeaponRow.Get(), {kWeaponRowLeft, m_pConsole->getSizeRequest().y});
}

void StaticPanel::restoreMapView()
{
    if (!m_pMapView)
        return;
    // A visible view means the map is still maximised; otherwise the camera and the scene input
    // are left alone.
    if (m_pMapView->visibleFlag() && m_pMapBox && m_pMapBorder) {
        m_pMapView->unparent();
        m_pMapBox->addChildAnchored(m_pMapView.Get(), _PIVOT::BottomLeft, kMapLayer, false);
        if (m_pMap) {
            const float2 frame = m_pMapBorder->getSizeRequest();
            m_pMap->setSizeRequest(frame.x - kMapInset.x, frame.y - kMapInset.y);
        }
        m_pMapView->unparent();
        m_pMapView->setTexture(TextureView::TextureRef(), false, RefPtr<API3DEffect>());
        if (CMainCamera* pCamera = CurrentMainCamera())
            pCamera->RenderIntoTexture(0, 0);
        // Pairs with the setSceneInput(false) of maximising; without it the scene would stay deaf
        // to input.
        ScreensHost::framework().setSceneInput(true);
    }
    m_pMapView->unparent();
}

void StaticPanel::showSceneInFrame()
{
    CMainCamera* pCamera = CurrentMainCamera();
    if (!pCamera || !g_pAPI3D || !m_pMapView)
        return;
    const float2 view = m_pMapView->getSizeRequest();
    // Hundredths of the screen to pixels, fraction dropped: a view 25 wide on a 1920 pixel back
    // buffer gives 480.
    const auto width = uint32_t(view.x / kFullScreen * float(g_pAPI3D->m_nBackBufferWidth));
    const auto height = uint32_t(view.y / kFullScreen * float(g_pAPI3D->m_nBackBufferHeight));
    pCamera->RenderIntoTexture(width, height);
    const RenderTargetSet& targets = pCamera->GetSceneTargets();
    // Read after RenderIntoTexture has been given the new size. With no target the view gets an
    // empty texture.
    const TextureView::TextureRef picture =
        targets.GetTargetCount() > 0 ? targets.GetTarget(0) : TextureView::TextureRef();
    m_pMapView->setTexture(picture, false, g_pAPI3D->GetEffect(kSceneEffect, nullptr, 0));
}

void StaticPanel::setMapMaximised(bool bRestore)
{
    // The argument is the opposite of the stored state: true means back into the frame.
    m_bMapMaximised = !bRestore;
    if (const RefPtr<SidePanelController> pController = m_pHud3p ? m_pHud3p->getSidePanelController() : nullptr)
        if (ToggleButton* pButton = pController->getFullMapButton())
            pButton->setDown(!bRestore);
    if (m_pMapBorder)
        m_pMapBorder->setBitmap(bRestore ? "Hud3.map_border_01" : "Hud3.map_border_02", true);
    ScreensHost::Framework& framework = ScreensHost::framework();
    if (bRestore) {
        placeMapInFrame();
        if (m_pMapView) {
            m_pMapView->unparent();
            m_pMapView->hide();
            m_pMapView->setTexture(TextureView::TextureRef(), false, RefPtr<API3DEffect>());
        }
        framework.setSceneInput(true);
        // The camera returns to normal drawing only while the in-game screen is the current one.
        if (CMainCamera* pCamera = CurrentMainCamera(); pCamera && framework.isIngameScreenCurrent())
            pCamera->RenderIntoTexture(0, 0);
        // The target is set to the point where it stands now, so the camera's aim does not jump.
        if (CCameraPolicy_Tactic* pTactic = TopTactic())
            pTactic->m_target.SetPoint(pTactic->m_target.GetWorldMatrix().Translation());
    } else {
        if (m_pMap && m_pHud3p) {
            m_pMap->unparent();
            m_pMap->setSizeRequest(kFullScreen, kFullScreen);
            m_pHud3p->addChildAnchored(m_pMap.Get(), _PIVOT::BottomCenter, kMapLayer, false);
        }
        if (m_pMapView && m_pMapBox) {
            m_pMapView->unparent();
            m_pMapBox->addChildAnchored(m_pMapView.Get(), _PIVOT::BottomLeft, kMapLayer, false);
            showSceneInFrame();
            // Shown only once the view has its parent and its texture.
            m_pMapView->show();
        }
        framework.setSceneInput(false);
        // The strips may get no leave event once the map has left the frame, so a set flag would
        // otherwise linger.
        m_edgeHover.fill(false);
        if (m_pHud3p)
            m_pHud3p->removeArrows();
    }
    if (m_pHud3p) {
        // The scene's overlays (the vessels' info bars) stand behind the map.
        if (GenericContainer* pOverlay = m_pHud3p->getOverlayLayer())
            pOverlay->show(bRestore);
        // Shrinks a band selection left on screen to a 1 by 1 box in the corner.
        if (GenericContainer* pFrame = m_pHud3p->getSelectionFrame()) {
            m_pHud3p->moveChild(pFrame, {0.0f, 0.0f});
            pFrame->setSizeRequest(1.0f, 1.0f);
        }
    }
    cancelAttack();
    // Emitted last, so listeners find the map, camera and input already switched. The value is
    // true for the return to the normal view.
    if (m_pHud3p)
        m_pHud3p->signalTacticalView.emit(bRestore);
}

void StaticPanel::refreshMessageLog()
{
    if (m_pMessageLabel) {
        // The new text is laid out before the scroll is reset, because the scroll position depends
        // on the label's height.
        m_pMessageLabel->setText(Hud::messageLog().c_str());
        m_pMessageLabel->relayout();
    }
    if (m_pMessageWindow)
        m_pMessageWindow->resetScroll();
}

} // namespace Gui
