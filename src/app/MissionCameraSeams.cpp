/*
 * Gives the camera module two functions that reach the mission manager through PeekInstance, so a
 * camera call without a manager gets a null root or queues nothing, and does not create one.
 */
#include "app/MissionCameraSeams.h"

#include "app/Mission.h"
#include "app/MissionManager.h"
#include "config/InputSystem.h"
#include "script/CameraModule.h"

namespace {

ISceneRoot* MissionSceneRootForCamera()
{
    CMissionManager* pManager = CMissionManager::PeekInstance();
    return pManager ? pManager->GetSceneRoot() : nullptr;
}

} // namespace

void QueueNextActorLine()
{
    if (const InputSystem* pInput = InputSystem::Instance())
        if (pInput->IsScriptInputDisabled() || pInput->IsDialogInputDisabled())
            return;
    CMissionManager* pManager = CMissionManager::PeekInstance();
    // Holding a reference keeps the mission alive until the line is queued.
    const RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
    if (pMission)
        pMission->GetScript().AddPendingCode("common.input.processInput(InputCmd.NextActor, 1, 0)");
}

void ConnectMissionCameraSeams()
{
    SetCameraModuleRootSource(&MissionSceneRootForCamera);
    SetCameraNextActorAction(&QueueNextActorLine);
}
