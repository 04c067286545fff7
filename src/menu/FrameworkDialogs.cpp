// The in-game pause, help and exit-mission dialogs, each shown alone over a
// darkened screen, and the yes/no box that confirms the pause dialog's
// restart, exit and leave buttons.
#include "menu/Framework.h"

#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "menu/ClientLink.h"
#include "menu/MessageBox.h"
#include "screens/ExitMission.h"
#include "screens/HelpDlg.h"
#include "screens/PauseDlg.h"

#include <sigc++/adaptors/track_obj.h>

namespace Gui {

void Framework::buildMessageBox()
{
    MessageBox parts = MessageBox::build();
    messageBox = parts.box;
    messageText = parts.text;
    messageYes = parts.yes;
    messageNo = parts.no;
    messageBox->signalHide.connect(sigc::mem_fun(*messageBox, &Widget::unparent));
    // NO always goes back to the pause dialog.
    messageNo->signalClick.connect([this] { swapModalDialog(pauseDialog.Get(), messageBox.Get()); });
}

void Framework::layerDialog(Widget& dialog)
{
    dialog.signalHide.clear();
    dialog.signalHide.connect(sigc::mem_fun(dialog, &Widget::unparent));
    RefPtr<GenericContainer> layer = pushFadeModal(&dialog);
    if (!layer)
        return;
    // Hiding the dialog hides its layer, which takes the layer away. The
    // layer is held until its signal has run (it would go in the middle of
    // its own emission), and a layer gone otherwise drops the connection.
    GenericContainer* pLayer = layer.Get();
    dialog.signalHide.connect(sigc::track_obj(
        [pLayer] {
            const RefPtr<GenericContainer> keep(pLayer);
            pLayer->signalHide.emit();
        },
        *pLayer));
}

void Framework::showInGameDialog(Widget* pDialog)
{
    showScreen(pDialog);
    if (!pDialog)
        return;
    // The dialog's own preparation (its state, its pages, its report) comes
    // with the in-game screens that build it; a dialog hidden since its last
    // showing is shown again.
    if (!pDialog->visibleFlag())
        pDialog->show();
    currentScreen.Reset();
    layerDialog(*pDialog);
    m_bSceneUnderGui = false;
}

void Framework::createPauseDialog()
{
    RefPtr<PauseDlg> pause = PauseDlg::create();
    pause->hide();
    const std::pair<PauseDlg::ButtonIndex, void (Framework::*)()> wiring[] = {
        {PauseDlg::kQuit, &Framework::askExit},
        {PauseDlg::kLeave, &Framework::askLeaveMission},
        {PauseDlg::kRestart, &Framework::askRestartMission},
    };
    for (const auto& [index, pfnAsk] : wiring)
        widgetSignalSlots.push_back(pause->getButton(index)->signalClick.connect(sigc::mem_fun(*this, pfnAsk)));
    pauseDialog = pause;
}

void Framework::showPauseDialog()
{
    showInGameDialog(pauseDialog.Get());
    if (auto* pPause = dynamic_cast<PauseDlg*>(pauseDialog.Get()))
        pPause->open();
}

void Framework::showHelpDialog()
{
    showInGameDialog(helpDialog.Get());
    if (auto* pHelp = dynamic_cast<HelpDlg*>(helpDialog.Get()))
        pHelp->open();
}

void Framework::closeHelpDialog()
{
    if (auto* pHelp = dynamic_cast<HelpDlg*>(helpDialog.Get()))
        pHelp->close();
    else if (helpDialog)
        helpDialog->hide();
}

bool Framework::isHelpOrPauseVisible() const
{
    return (pauseDialog && pauseDialog->visibleFlag()) || (helpDialog && helpDialog->visibleFlag());
}

void Framework::showExitMission(int32_t nMode)
{
    showInGameDialog(exitMission.Get());
    auto* pDebriefing = dynamic_cast<ExitMission*>(exitMission.Get());
    if (!pDebriefing)
        return;
    // 1 the report of a won mission (with Continue), 2 of a lost one, 3 the
    // statistics table.
    if (nMode == 1 || nMode == 2)
        pDebriefing->showReport(nMode == 1);
    else if (nMode == 3)
        pDebriefing->showTable();
}

void Framework::swapModalDialog(Widget* pShown, Widget* pHidden)
{
    if (pShown && !pShown->visibleFlag())
        pShown->show();
    if (pHidden && pHidden->visibleFlag())
        pHidden->hide();
    if (pShown)
        layerDialog(*pShown);
}

void Framework::ask(const char* pszQuestion, const sigc::slot<void()>& action)
{
    if (!messageBox)
        return;
    MessageBox{messageBox, messageText, messageYes, messageNo}.ask(pszQuestion, action);
    swapModalDialog(messageBox.Get(), pauseDialog.Get());
}

void Framework::askRestartMission()
{
    ask("Restart mission?", [this] { confirmRestart(); });
}

void Framework::askExit()
{
    ask("Exit?", [this] { signalQuit.emit(); });
}

void Framework::askLeaveMission()
{
    ask("Leave mission?", [this] { leaveMission(); });
}

void Framework::confirmRestart()
{
    if (pauseDialog && pauseDialog->visibleFlag())
        pauseDialog->hide();
    if (ClientLink* pLink = clientLink())
        pLink->restartMission();
}

void Framework::leaveMission()
{
    // The in-game screen's switch leads here for its leaving kind: asking
    // it again from here would come straight back. The next mission's load
    // prepares the in-game screen afresh.
    if (pauseDialog && pauseDialog->visibleFlag())
        pauseDialog->hide();
    returnToCampaign();
}

void Framework::setPauseDialog(Widget* pDialog)
{
    pauseDialog = pDialog;
}

} // namespace Gui
