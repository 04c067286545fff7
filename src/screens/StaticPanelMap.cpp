#include "screens/StaticPanel.h"

#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/TextureView.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/Hud3p.h"
#include "screens/Map.h"
#include "screens/SidePanelController.h"

namespace Gui {

namespace {

constexpr float kMapLayer = 1.0f;
// The map inside the frame leaves this much of the frame's border.
constexpr float2 kMapInset{0.1f, 0.3f};
// The weapon row's bottom-left point lies this far right of the console's
// left border, on its bottom edge.
constexpr float kWeaponRowLeft = 21.575f;
constexpr float kFullScreen = 100.0f;

} // namespace

void StaticPanel::placeMapInFrame()
{
    if (!m_pMap || !m_pMapBox || !m_pMapBorder)
        return;
    const float2 frame = m_pMapBorder->getSizeRequest();
    m_pMap->setSizeRequest(frame.x - kMapInset.x, frame.y - kMapInset.y);
    m_pMap->unparent();
    m_pMapBox->addChildAnchored(m_pMap.Get(), _PIVOT::BottomLeft, kMapLayer, false);
}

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
    if (m_pMapView->visibleFlag() && m_pMapBox && m_pMapBorder) {
        m_pMapView->unparent();
        m_pMapBox->addChildAnchored(m_pMapView.Get(), _PIVOT::BottomLeft, kMapLayer, false);
        if (m_pMap) {
            const float2 frame = m_pMapBorder->getSizeRequest();
            m_pMap->setSizeRequest(frame.x - kMapInset.x, frame.y - kMapInset.y);
        }
    }
    m_pMapView->unparent();
}

void StaticPanel::setMapMaximised(bool bRestore)
{
    m_bMapMaximised = !bRestore;
    if (const RefPtr<SidePanelController> pController = m_pHud3p ? m_pHud3p->getSidePanelController() : nullptr)
        if (ToggleButton* pButton = pController->getFullMapButton())
            pButton->setDown(!bRestore);
    if (m_pMapBorder)
        m_pMapBorder->setBitmap(bRestore ? "Hud3.map_border_01" : "Hud3.map_border_02", true);
    if (bRestore) {
        placeMapInFrame();
        if (m_pMapView) {
            m_pMapView->unparent();
            m_pMapView->hide();
        }
    } else {
        if (m_pMap && m_pHud3p) {
            m_pMap->unparent();
            m_pMap->setSizeRequest(kFullScreen, kFullScreen);
            m_pHud3p->addChildAnchored(m_pMap.Get(), _PIVOT::BottomCenter, kMapLayer, false);
        }
        if (m_pMapView && m_pMapBox) {
            m_pMapView->unparent();
            m_pMapBox->addChildAnchored(m_pMapView.Get(), _PIVOT::BottomLeft, kMapLayer, false);
            m_pMapView->show();
        }
        m_edgeHover.fill(false);
    }
    if (m_pHud3p) {
        // The scene's overlays (the vessels' info bars) stand behind the map.
        if (GenericContainer* pOverlay = m_pHud3p->getOverlayLayer())
            pOverlay->show(bRestore);
        if (GenericContainer* pFrame = m_pHud3p->getSelectionFrame()) {
            m_pHud3p->moveChild(pFrame, {0.0f, 0.0f});
            pFrame->setSizeRequest(1.0f, 1.0f);
        }
    }
    cancelAttack();
    if (m_pHud3p)
        m_pHud3p->signalTacticalView.emit(bRestore);
}

void StaticPanel::refreshMessageLog()
{
    if (m_pMessageLabel)
        m_pMessageLabel->relayout();
    if (m_pMessageWindow)
        m_pMessageWindow->resetScroll();
}

} // namespace Gui
