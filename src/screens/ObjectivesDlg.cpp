/*
 * Builds the logbook's text from the mission's briefing and its task states, and opens or closes
 * it over the game. loadBriefing() stores the briefing part, while refreshTasks() rebuilds the
 * task part and joins the two, both on opening and from render() once the refresh interval of game
 * time has passed. While open, the dialog holds the camera's input; m_bCameraTaken pairs each
 * taking with one return, whichever way the dialog is hidden.
 */
#include "screens/ObjectivesDlg.h"

#include "config/BriefingData.h"
#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/MissionAggregatedStats.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "screens/ScreensHost.h"
#include "view/CCamera.h"

#include <cstdio>
#include <string>

namespace Gui {

namespace {

const StringA& Tr(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

CCamera* CurrentCamera()
{
    return dynamic_cast<CCamera*>(CurrentFrame().pCamera);
}

// The first snprintf only measures, so a label of any length fits: number 1 with label "Sink" and
// state "Done" needs 14 characters. The second is given one more for the terminator, and a failed
// measurement yields an empty text.
StringA TaskEntry(int number, const StringA& label, const StringA& state)
{
    const int length = std::snprintf(nullptr, 0, "%i. %s\n%s\n\n", number, label.c_str(), state.c_str());
    std::string text(size_t(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%i. %s\n%s\n\n", number, label.c_str(), state.c_str());
    return StringA(text.c_str());
}

} // namespace

RefPtr<ObjectivesDlg> ObjectivesDlg::create()
{
    return adoptNew(new ObjectivesDlg);
}

ObjectivesDlg::ObjectivesDlg() = default;

ObjectivesDlg::~ObjectivesDlg() = default;

void ObjectivesDlg::loadBriefing(const StringA& missionName)
{
    BriefingData briefing;
    const bool found = ScreensHost::client().loadBriefing(missionName, briefing);
    setTitle(Tr("Logbook"));
    if (found) {
        m_briefingText = briefing.m_sName + "\n\n";
        for (const StringA& line : briefing.m_lstDescription)
            m_briefingText += line + "\n";
    } else {
        m_briefingText = Tr("Secret mission: no description");
    }
    refreshTasks();
}

void ObjectivesDlg::refreshTasks()
{
    m_tasksText = StringA();
    CMissionAggregatedStats stats;
    if (ScreensHost::client().currentMissionStats(stats)) {
        m_tasksText = "\n\n" + Tr("Mission tasks") + ":\n--------------------\n\n";
        int number = 0;
        for (const CMissionTaskStats& task : stats.missionTask) {
            // A completion time above zero marks the task completed; zero or less leaves it open.
            const char* pszState = task.taskCompletionTime > 0.0f ? "Task completed" : "Task is not completed";
            m_tasksText += TaskEntry(++number, task.missionTaskLabel, Tr(pszState));
        }
        // Numbering starts at 1, so zero here means that the stats listed no task.
        if (number == 0)
            m_tasksText += Tr("Mission tasks are classified");
    }
    setContent(m_briefingText + m_tasksText);
    // Stamped even when no stats were available, so render() waits a full interval before asking
    // again.
    m_fLastRefresh = CurrentFrame().fGameTime;
}

void ObjectivesDlg::render(Renderer& renderer)
{
    if (CurrentFrame().fGameTime - m_fLastRefresh > kRefreshSeconds)
        refreshTasks();
    if (visibleFlag())
        GameDialog::render(renderer);
}

void ObjectivesDlg::toggle()
{
    if (!visibleFlag()) {
        if (CCamera* pCamera = CurrentCamera()) {
            pCamera->SuspendPolicyInput();
            m_bCameraTaken = true;
        }
        // Asked for, the pointer stays over the logbook in every view.
        if (Cursor* pCursor = ScreensHost::framework().cursor()) {
            pCursor->requestVisible(true);
            if (!pCursor->visibleFlag())
                pCursor->show();
        }
        refreshTasks();
        show();
    } else {
        // This clears the flag, so the release in onHide() finds nothing left to give back.
        releaseCamera();
        hide();
    }
}

void ObjectivesDlg::releaseCamera()
{
    if (!m_bCameraTaken)
        return;
    m_bCameraTaken = false;
    if (CCamera* pCamera = CurrentCamera())
        pCamera->ResumePolicyInput();
}

void ObjectivesDlg::onHide()
{
    GameDialog::onHide();
    // A film scene or a reset that hides the logbook gives the camera back
    // as closing it does.
    releaseCamera();
    if (Cursor* pCursor = ScreensHost::framework().cursor()) {
        pCursor->requestVisible(false);
        if (pCursor->visibleFlag())
            pCursor->hide();
    }
}

} // namespace Gui
