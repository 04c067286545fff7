/*
 * Builds the third-person HUD's widget tree and drives its frame. The static panel is laid out
 * first, since the side panel, its controller and the play area are linked to it or placed by its
 * height. Mouse signals lead to the band selection, and the frame signal leads to the edge
 * scrolling. Rendering advances the edge clock, emits the frame signal, applies the cursor state
 * and then draws the children. The edge scrolling reads that clock and sets it back to zero.
 */
#include "screens/Hud3p.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/StretchingContainer.h"
#include "gui/Box.h"
#include "gui/WidgetFactory.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud1p.h"
#include "screens/ObjectInfoBar.h"
#include "screens/HudUnits.h"
#include "screens/ScreensHost.h"
#include "screens/SidePanel.h"
#include "screens/SidePanelController.h"
#include "screens/StaticPanel.h"

namespace Gui {

namespace {

// The play area reaches this far down behind the static panel.
constexpr float kPlayAreaOverlap = 12.0f;
// Per frame the edge clock also moves on by this, so that it ramps while
// the game stands paused.
constexpr float kEdgeTick = 0.01f;

} // namespace

// Building is a second step, done once a RefPtr owns the object, because it hands the HUD itself
// to the static panel and to the signal handlers.
RefPtr<Hud3p> Hud3p::create(Hud1p* pHud1p, const StringA& log)
{
    RefPtr<Hud3p> pHud = adoptNew(new Hud3p(pHud1p));
    pHud->build(log);
    return pHud;
}

Hud3p::Hud3p(Hud1p* pHud1p) : m_pHud1p(pHud1p)
{
}

// The mission teardown signal comes from the framework, not from this HUD. Its connection is cut
// here so that it does not reach for the side panel after the HUD has let go of it.
Hud3p::~Hud3p()
{
    m_teardown.disconnect();
    m_panelTeardown.disconnect();
}

RefPtr<StaticPanel> Hud3p::getStaticPanel() const
{
    return m_pStaticPanel;
}

RefPtr<SidePanel> Hud3p::getSidePanel() const
{
    return m_pSidePanel;
}

RefPtr<SidePanelController> Hud3p::getSidePanelController() const
{
    return m_pSidePanelController;
}

// Edges count from 0 to 3 as left, top, right, bottom; any other index gives null.
Image* Hud3p::getArrow(int32_t edge) const noexcept
{
    return edge >= 0 && edge < 4 ? m_pArrows[edge].Get() : nullptr;
}

void Hud3p::build(const StringA& log)
{
    GenericContainer::init();
    m_fEdgeTime = 0.0f;
    // The arrows are created and sized here but get no parent yet; the edge scrolling attaches
    // them when an edge is reached.
    for (int32_t i = 0; i < 4; ++i) {
        m_pArrows[i] = Image::create();
        SizeToSprite(*m_pArrows[i], kArrowSprites[i]);
    }
    setSizeRequest(100.0f, 100.0f);

    // Has to precede buildSidePanel and buildLayers, which pass this panel on and read its height.
    m_pStaticPanel = StaticPanel::create(m_pHud1p.Get(), this);
    m_pStaticPanel->build(log);
    addChildAnchored(m_pStaticPanel.Get(), _PIVOT::BottomCenter, kStaticPanelLayer, true);

    buildSidePanel();
    buildLayers();
    buildSelectionFrame();
    connectSignals();

    // The cursor starts visible with nothing to restore. The save and restore flags are opposites,
    // so the first mouse capture may store a position.
    m_bCursorVisible = true;
    m_vSavedCursor = {50.0f, 50.0f};
    m_bRestoreCursor = false;
    m_bMaySaveCursor = true;
}

void Hud3p::buildSidePanel()
{
    m_pSidePanel = SidePanel::create(m_pStaticPanel.Get());
    m_pSidePanel->switchPickable(false);
    addChildAnchored(m_pSidePanel.Get(), _PIVOT::BottomLeft, kSidePanelLayer, true);
    // The framework may have no such signal, in which case the side panel is not cleared at the
    // mission's end.
    if (sigc::signal<void()>* pTeardown = ScreensHost::framework().missionTeardownSignal()) {
        m_teardown = pTeardown->connect(sigc::mem_fun(*m_pSidePanel, &SidePanel::clear));
        // The static panel keeps its last picture over the mission's end; the next mission's
        // selection refills it.
    }

    m_pSidePanelController = SidePanelController::create(m_pSidePanel.Get(), m_pStaticPanel.Get());
    // Stacks the controller directly on the static panel, measured from the top of a 100-unit
    // screen. With a panel 20 high and a controller 5 high, its top lies at 75.
    const float controllerTop = 100.0f - m_pStaticPanel->size().y - m_pSidePanelController->getDesiredSize().y;
    addChild(m_pSidePanelController.Get(), {0.0f, controllerTop}, kControllerLayer, true);
}

void Hud3p::buildLayers()
{
    const float panelHeight = m_pStaticPanel->size().y;
    m_pPlayArea = GenericContainer::create();
    // With a static panel 20 high the area is 100 - 20 + 12 = 92 high, so its lowest 12 units lie
    // behind the panel, whose layer is higher.
    m_pPlayArea->setSizeRequest(100.0f, 100.0f - panelHeight + kPlayAreaOverlap);
    addChildAnchored(m_pPlayArea.Get(), _PIVOT::TopLeft, kPlayAreaLayer, true);

    m_pTopLayer = GenericContainer::create();
    m_pTopLayer->setSizeRequest(100.0f, 100.0f);
    m_pTopLayer->switchPickable(false);
    addChildAnchored(m_pTopLayer.Get(), _PIVOT::TopLeft, kTopLayer, true);

    m_pOverlayLayer = GenericContainer::create();
    m_pOverlayLayer->setSizeRequest(100.0f, 100.0f);
    m_pOverlayLayer->switchPickable(false);
    addChildAnchored(m_pOverlayLayer.Get(), _PIVOT::TopLeft, kOverlayLayer, true);
}

void Hud3p::buildSelectionFrame()
{
    m_pSelectionFrame = GenericContainer::create();
    m_pSelectionFrame->setStrokeFamily("Debugger.Stroke");
    m_pSelectionFill = StretchingContainer::create();
    RefPtr<VBox> column = VBox::create();
    RefPtr<Image> background = Image::createSized("Debugger.Background", 0.0f, 0.0f);
    m_pSelectionFill->addChild(column.Get(), 0.0f);
    m_pSelectionFill->addChild(background.Get(), 0.0f);
    m_pSelectionFrame->addChildAnchored(m_pSelectionFill.Get(), _PIVOT::TopLeft, 0.0f, false);
    // Hidden, not pickable and without size from the start, so the band stays out of the way until
    // a selection uses it.
    m_pSelectionFrame->hide();
    m_pSelectionFrame->switchPickable(false);
    m_pSelectionFrame->setSizeRequest(0.0f, 0.0f);
    addChildAnchored(m_pSelectionFrame.Get(), _PIVOT::TopLeft, kSelectionLayer, false);
}

// Press and release take the cursor's position because their handlers receive no coordinates; a
// move brings its own. A double click ends the band just as a release does.
void Hud3p::connectSignals()
{
    signalLButtonPress.connect([this] { beginSelection(cursorPoint()); });
    signalMouseMove.connect([this](float x, float y) { dragSelection({x, y}); });
    signalLButtonRelease.connect([this] { endSelection(cursorPoint()); });
    signalDoubleClick.connect([this] { endSelection(cursorPoint()); });
    signalRButtonRelease.connect([this] {
        if (m_pStaticPanel)
            m_pStaticPanel->cancelAttack();
    });
    signalFrame.connect(sigc::mem_fun(*this, &Hud3p::updateEdgeScroll));
}

float2 Hud3p::cursorPoint()
{
    return cursorPosition();
}

void Hud3p::render(Renderer& renderer)
{
    // Runs on every drawn frame, wherever the cursor is. With a game step of 0 the clock still
    // gains 1.0 in 100 frames.
    m_fEdgeTime += CurrentFrame().fStep + kEdgeTick;
    // Emitted before the cursor is handled, because updateEdgeScroll decides m_bCursorVisible,
    // which the lines below apply in the same frame.
    signalFrame.Emit();
    if (RefPtr<Widget> cursor = cursorQuery().Emit()) {
        if (m_bCursorVisible)
            cursor->show();
        else
            cursor->hide();
    }
    GenericContainer::render(renderer);
}

int32_t Hud3p::getDifficultyLevel()
{
    return int32_t(CurrentGameOptions().dwAiComplexity);
}

void Hud3p::showInfoBars(Hud3p& hud, bool show)
{
    GenericContainer* pLayer = hud.m_pOverlayLayer.Get();
    if (!pLayer)
        return;
    // The number of children is read once, so enabling or showing a child must not add or remove
    // children of this layer.
    for (uint32_t i = 0, n = pLayer->getNumChilds(); i < n; ++i) {
        Widget* pChild = pLayer->getChild(i);
        // Info bars are also switched on or off themselves; other children on the layer only
        // change visibility.
        if (auto* pBar = dynamic_cast<ObjectInfoBar*>(pChild))
            pBar->setEnabled(show);
        pChild->show(show);
    }
    // The bar under the pointer goes too: the hover is taken again.
    if (!show && hud.m_pStaticPanel && hud.m_pStaticPanel->m_pGroupsPanel) {
        // Replays a pointer move at the unchanged cursor position, so the hover is worked out
        // without waiting for the mouse to move.
        const float2 at = cursorPoint();
        hud.m_pStaticPanel->m_pGroupsPanel->manager().onViewPointerMove(at.x, at.y);
    }
}

} // namespace Gui
