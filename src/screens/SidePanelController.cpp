/*
 * Builds the bar with its three toggles and turns their clicks into calls on the side panel and
 * the static panel. It keeps a state of its own beside the side panel's, and each press changes
 * both, so a page opened directly on the side panel would leave the two out of step. In the other
 * direction the side panel's signalClosed runs reset, which brings the toggles back in line when
 * the board closes by itself.
 */
#include "screens/SidePanelController.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"
#include "screens/HudUnits.h"
#include "screens/SidePanel.h"
#include "screens/StaticPanel.h"

namespace Gui {

namespace {

constexpr float kBarTop = 0.2f;
constexpr float kBarLayer = 1.0f;

} // namespace

RefPtr<SidePanelController> SidePanelController::create(SidePanel* pSidePanel, StaticPanel* pStaticPanel)
{
    return adoptNew(new SidePanelController(pSidePanel, pStaticPanel));
}

SidePanelController::SidePanelController(SidePanel* pSidePanel, StaticPanel* pStaticPanel)
    : m_pSidePanel(pSidePanel), m_pStaticPanel(pStaticPanel)
{
}

// Defined here, where the widget classes held by the members are complete types.
SidePanelController::~SidePanelController() = default;

// Makes a button with an icon sized to its sprite and ties its click to the given method; a null
// or empty tooltip is left out.
RefPtr<ToggleButton> SidePanelController::makeToggle(const char* pszIcon, const char* pszTooltip,
                                                     void (SidePanelController::*pfnClick)())
{
    RefPtr<Image> icon = Image::create();
    SizeToSprite(*icon, pszIcon);
    RefPtr<ToggleButton> button = ToggleButton::create();
    button->setFamily(kButtonFamily);
    button->setChild(icon.Get());
    button->setSoundSample(SoundEngineDetails::SOUND_SAMPLE(kButtonSound));
    if (pszTooltip && *pszTooltip)
        button->setTooltip(pszTooltip);
    button->signalClick.connect(sigc::mem_fun(*this, pfnClick));
    return button;
}

void SidePanelController::init()
{
    Bin::init();
    m_nState = kNothing;
    const float scale = HudAspectScale();
    m_pBar = Image::create();
    SizeToSprite(*m_pBar, kBarSprite);
    const float2 barSize = m_pBar->getSizeRequest();
    // Only the height follows the aspect scale; the width stays as the sprite gives it.
    m_pBar->setSizeRequest(barSize.x, barSize.y * scale);
    m_pRoot = GenericContainer::create();
    m_pRoot->setSizeRequest(m_pBar->getSizeRequest());

    m_pLegendButton =
        makeToggle("Hud3.StaticPanel.ico_legend", "hud3_showmaplegend", &SidePanelController::pressLegend);
    m_pTasksButton =
        makeToggle("Hud3.StaticPanel.ico_objectives", "hud3_showobjectives", &SidePanelController::pressTasks);
    m_pFullMapButton = makeToggle("Hud3.StaticPanel.ico_minimap", "hud3_showfullscreenmap",
                                  &SidePanelController::toggleFullMap);

    const float barHeight = m_pBar->getSizeRequest().y;
    m_pRoot->addChild(m_pBar.Get(), {0.0f, kBarTop}, kBarLayer, false);
    ToggleButton* buttons[3] = {m_pLegendButton.Get(), m_pTasksButton.Get(), m_pFullMapButton.Get()};
    // The tops are measured up from the bar's height: a bar 6 high at scale 1 puts them at 6 - 4.5
    // = 1.5. The button layer of 200 against the bar's 1 keeps the two apart.
    for (int32_t i = 0; i < 3; ++i)
        m_pRoot->addChild(buttons[i], {kButtonX[i], barHeight - kButtonRise * scale}, kButtonLayer, false);
    setChild(m_pRoot.Get());
    // Connected after the buttons exist, because reset uses the legend and tasks buttons without a
    // null check.
    if (m_pSidePanel)
        m_pSidePanel->signalClosed.connect(sigc::mem_fun(*this, &SidePanelController::reset));
}

void SidePanelController::pressLegend()
{
    if (m_pSidePanel)
        m_pSidePanel->toggleLegend();
    // Decided by the controller's own state: from kTasks a press gives kLegend with the tasks
    // toggle released, and a second press gives kNothing.
    const bool open = m_nState != kLegend;
    m_nState = open ? kLegend : kNothing;
    m_pLegendButton->setDown(open);
    m_pTasksButton->setDown(false);
}

void SidePanelController::pressTasks()
{
    if (m_pSidePanel)
        m_pSidePanel->toggleTasks();
    m_pLegendButton->setDown(false);
    // Mirrors pressLegend: from kLegend this gives kTasks, from kTasks kNothing.
    const bool open = m_nState != kTasks;
    m_nState = open ? kTasks : kNothing;
    m_pTasksButton->setDown(open);
}

void SidePanelController::toggleFullMap()
{
    if (m_pStaticPanel)
        m_pStaticPanel->setMapMaximised(m_pStaticPanel->m_bMapMaximised);
    // The side panel closes whichever page is open, which is why both page toggles are released
    // below.
    if (m_pSidePanel)
        m_pSidePanel->toggleFullMapState();
    // Leaving the full map ends in kNothing, even if a page was open before it.
    m_nState = m_nState == kFullMap ? kNothing : kFullMap;
    m_pLegendButton->setDown(false);
    m_pTasksButton->setDown(false);
}

void SidePanelController::restoreFullMap()
{
    // The null check lets this be called before init has made the button.
    if (!m_pFullMapButton || !m_pFullMapButton->isDown())
        return;
    // toggleFullMap does not touch its own button, so the button is released here by hand.
    m_pFullMapButton->setDown(false);
    toggleFullMap();
}

// Changes only the controller's state and toggles and never calls the side panel, so answering
// signalClosed cannot set off another close.
void SidePanelController::reset()
{
    // The full-map toggle mirrors the map, which the board's closing leaves
    // as it is.
    m_nState = m_pFullMapButton && m_pFullMapButton->isDown() ? kFullMap : kNothing;
    m_pLegendButton->setDown(false);
    m_pTasksButton->setDown(false);
}

} // namespace Gui
