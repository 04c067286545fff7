/*
 * Passes script text to the current mission and raises the game window; without a manager or a
 * mission the text is dropped, not queued.
 */
#include "app/ScriptCommandsSeam.h"

#include "app/Mission.h"
#include "app/MissionManager.h"

#include "platform/window/Dxut.h"

void ScriptCommandsSeam::AddPendingCode(const StringA& sCode) {
    CMissionManager* pManager = getMissionManager();
    if (!pManager)
        return;
    const RefPtr<CMission> pMission = pManager->GetMission();
    if (pMission)
        pMission->GetScript().AddPendingCode(sCode);
}

void ScriptCommandsSeam::RaiseGameWindow() { dxut::RaiseWindow(); }
