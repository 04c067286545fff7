/*
 * Builds the board inside a window that stays put above the map frame, and opens or closes it by
 * moving the content vertically within that window. The toggles pick the page and mark the panel
 * as sliding; render then advances the slide frame by frame and rebuilds the task texts from the
 * client's mission statistics at intervals. Clearing and mission resets skip the animation and
 * notify signalClosed. init has to run first, because it creates the widgets that the toggles and
 * refreshTasks use unchecked.
 */
#include "screens/SidePanel.h"

#include "config/BriefingData.h"
#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/MissionAggregatedStats.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "screens/HudUnits.h"
#include "screens/LegendPanel.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"

#include <algorithm>

namespace Gui {

namespace {

// The window's bottom edge lies this far below the top of the map frame.
constexpr float kWindowOverlap = 0.2f;
constexpr float kLabelMargin = 1.0f;

const StringA& Tr(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

} // namespace

RefPtr<SidePanel> SidePanel::create(StaticPanel* pStaticPanel)
{
    return adoptNew(new SidePanel(pStaticPanel));
}

SidePanel::SidePanel(StaticPanel* pStaticPanel) : m_pStaticPanel(pStaticPanel)
{
}

// Defined here, where the widget classes that the header only forward-declares are complete.
SidePanel::~SidePanel() = default;

// Gives 0 without a static panel or map box, so init then places the window as if the frame had no
// height.
float SidePanel::mapBoxHeight() const
{
    return m_pStaticPanel && m_pStaticPanel->m_pMapBox ? m_pStaticPanel->m_pMapBox->size().y : 0.0f;
}

float SidePanel::mapBoxWidth() const
{
    return m_pStaticPanel && m_pStaticPanel->m_pMapBox ? m_pStaticPanel->m_pMapBox->size().x : 0.0f;
}

void SidePanel::init()
{
    Bin::init();
    m_fLastTasksRefresh = 0.0f;
    m_bSliding = true;
    m_nState = kClosed;

    m_pBoard = Image::create();
    SizeToSprite(*m_pBoard, kBoardSprite);
    const float boardWidth = m_pBoard->getSizeRequest().x;
    // The height follows from the sprite's width: 10 units wide at aspect scale 1 gives 24 high.
    const float boardHeight = boardWidth * kBoardHeightRatio * HudAspectScale();
    m_pBoard->setSizeRequest(boardWidth, boardHeight);

    m_pRoot = GenericContainer::create();
    m_pRoot->setSizeRequest(mapBoxWidth(), 100.0f);
    m_pRoot->switchPickable(false);

    m_pWindow = GenericContainer::create();
    m_pWindow->setSizeRequest(boardWidth, boardHeight);
    m_pContent = GenericContainer::create();
    m_pContent->setSizeRequest(boardWidth, boardHeight);
    m_pTasksBox = GenericContainer::create();
    m_pTasksBox->setSizeRequest(boardWidth, boardHeight);

    m_pOpenTasksLabel = Label::create();
    m_pDoneTasksLabel = Label::create();
    // Both labels start at the same place; refreshTasks later moves the completed one below the
    // open one.
    for (Label* pLabel : {m_pOpenTasksLabel.Get(), m_pDoneTasksLabel.Get()}) {
        pLabel->setStyle(kTaskStyle);
        pLabel->setSizeRequest(boardWidth - 2.0f * kLabelMargin, boardHeight);
        m_pTasksBox->addChild(pLabel, {kLabelMargin, kLabelMargin}, 0.0f, false);
    }
    m_pContent->addChildAnchored(m_pBoard.Get(), _PIVOT::TopLeft, 0.0f, false);
    m_pWindow->addChildAnchored(m_pContent.Get(), _PIVOT::TopLeft, 0.0f, false);

    // The legend fills the board and scrolls what does not fit on it.
    m_pLegend = LegendPanel::create({boardWidth, boardHeight});
    m_pContent->addChild(m_pLegend.Get(), {0.0f, 0.0f}, 1.0f, false);
    // Shares its position and layer with the legend, so the toggles must hide one page when they
    // show the other.
    m_pContent->addChild(m_pTasksBox.Get(), {0.0f, 0.0f}, 1.0f, false);

    // With a board 24 high and a map box 25 high the top is 100 - 24 - 25 + 0.2 = 51.2, which puts
    // the bottom edge at 75.2, just below the frame's top at 75.
    m_fWindowTop = 100.0f - boardHeight - mapBoxHeight() + kWindowOverlap;
    m_pRoot->addChild(m_pWindow.Get(), {0.0f, m_fWindowTop}, 1.0f, false);
    setChild(m_pRoot.Get());
    m_fContentY = 0.0f;
    // The state is closed and the offset 0, so this drops the content to its closed position
    // before the first frame.
    slide(true);
}

void SidePanel::slide(bool instant)
{
    if (!m_bSliding && !instant)
        return;
    // The instant step of 100 covers the whole way as long as the closed offset is no larger, that
    // is up to an aspect scale of about 2.4.
    const float step = instant ? kInstantStep : CurrentFrame().fRealStep * kSlideSpeed;
    const bool closing = m_nState == kClosed || m_nState == kClosedForFullMap;
    const float target = closing ? closedOffset(HudAspectScale()) : 0.0f;
    // Clamping lands exactly on the target, which the equality test below depends on. Closing from
    // 40 with a step of 5 at scale 1 stops at 41.3, not 45.
    m_fContentY = closing ? std::min(m_fContentY + step, target) : std::max(m_fContentY - step, 0.0f);
    if (m_pWindow && m_pContent)
        m_pWindow->moveChild(m_pContent.Get(), {0.0f, m_fContentY});
    if (m_fContentY == target)
        m_bSliding = false;
}

// The slide and the task refresh go on while the panel is hidden; only the drawing depends on the
// visible flag.
void SidePanel::render(Renderer& renderer)
{
    slide(false);
    // Only the tasks page shows the texts; opening it rebuilds them at once,
    // so a closed or legend panel draws without building strings.
    if (m_nState == kTasks && CurrentFrame().fGameTime - m_fLastTasksRefresh > kTasksRefreshSeconds)
        refreshTasks();
    if (visibleFlag())
        Bin::render(renderer);
}

void SidePanel::clear()
{
    m_nState = kClosed;
    slide(true);
    // Emitted last, so that handlers find the board already closed.
    signalClosed.emit();
}

void SidePanel::toggleLegend()
{
    m_bSliding = true;
    // Closing leaves the legend visible, so it slides away with the board instead of vanishing at
    // once. Coming from the tasks page, the target stays 0 and the pages just swap in place.
    if (m_nState == kLegend) {
        m_nState = kClosed;
        return;
    }
    if (!m_pLegend->visibleFlag())
        m_pLegend->show();
    if (m_pTasksBox->visibleFlag())
        m_pTasksBox->hide();
    m_nState = kLegend;
}

void SidePanel::toggleTasks()
{
    m_fLastTasksRefresh = 0.0f;
    m_bSliding = true;
    if (m_nState == kTasks) {
        m_nState = kClosed;
        return;
    }
    // The texts are rebuilt before the page is shown, so it never opens with old ones.
    refreshTasks();
    if (m_pLegend->visibleFlag())
        m_pLegend->hide();
    if (!m_pTasksBox->visibleFlag())
        m_pTasksBox->show();
    m_nState = kTasks;
}

void SidePanel::toggleFullMapState()
{
    // Any state but kClosedForFullMap leads to it, an open page included. The page is not
    // remembered, so the second call ends in kClosed.
    m_nState = m_nState == kClosedForFullMap ? kClosed : kClosedForFullMap;
    m_bSliding = true;
}

// Rebuilds both texts from nothing; without a current mission both labels become empty.
void SidePanel::refreshTasks()
{
    m_openTasksText = StringA();
    m_doneTasksText = StringA();
    CMissionAggregatedStats stats;
    if (ScreensHost::client().currentMissionStats(stats)) {
        m_openTasksText = "\n" + m_missionTitle + "\n\n" + Tr("Mission tasks") + ":\n\n";
        bool anyTask = false;
        for (const CMissionTaskStats& task : stats.missionTask) {
            anyTask = true;
            // A completion time above 0 marks a task as done: 0 stays in the open list, 12.5 goes
            // to the completed one.
            StringA& text = task.taskCompletionTime > 0.0f ? m_doneTasksText : m_openTasksText;
            text += "- " + task.missionTaskLabel + "\n\n";
        }
        if (!anyTask)
            m_openTasksText += Tr("Mission tasks are classified");
    }
    m_pOpenTasksLabel->setText(m_openTasksText.c_str());
    m_pDoneTasksLabel->setText(m_doneTasksText.c_str());
    m_pDoneTasksLabel->setColor(kDoneColor);
    // Placed by the open label's height: 20 units high puts the completed tasks at y = 1 + 20 - 2
    // = 19.
    m_pTasksBox->moveChild(m_pDoneTasksLabel.Get(),
                           {kLabelMargin, kLabelMargin + m_pOpenTasksLabel->size().y - 2.0f});
    // Starts the next interval of five seconds, whoever asked for the refresh.
    m_fLastTasksRefresh = CurrentFrame().fGameTime;
}

void SidePanel::resetForMission(const StringA& missionName)
{
    m_nState = kClosed;
    BriefingData briefing;
    // The title has to be read before refreshTasks, which puts it at the head of the open tasks.
    if (ScreensHost::client().loadBriefing(missionName, briefing))
        m_missionTitle = briefing.m_sName;
    slide(true);
    refreshTasks();
    signalClosed.emit();
}

} // namespace Gui
