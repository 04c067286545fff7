/*
 * Forwards the client's calls to the mission manager and the input block functions, keeping no
 * state. GetSceneRoot only peeks at the manager, while creating, setting or releasing a mission
 * makes one if needed.
 */
#include "app/MissionHost.h"

#include "app/MissionInput.h"
#include "app/MissionManager.h"

void MissionHost::Create() {
    CMissionManager::Instance();
}

RefPtr<IMission> MissionHost::CreateMission(const StringA& sName) {
    return RefPtr<IMission>(CMissionManager::Instance().CreateMissionForSwitch(sName));
}

void MissionHost::ReleaseCurrentMission() {
    CMissionManager::Instance().ReleaseCurrentMission();
}

// For a refused mission the manager keeps the current one and returns false, a result not passed
// on here.
void MissionHost::SetMission(const RefPtr<IMission>& pMission) {
    // Only missions made here reach the manager; anything else is refused.
    CMissionManager::Instance().SetMission(RefPtr<CMission>(dynamic_cast<CMission*>(pMission.Get())));
}

ISceneRoot* MissionHost::GetSceneRoot() const {
    const CMissionManager* pManager = CMissionManager::PeekInstance();
    return pManager ? pManager->GetSceneRoot() : nullptr;
}

void MissionHost::DetachInputBlocks() { DetachMissionInputBlocks(); }

void MissionHost::AttachInputBlocks() { AttachMissionInputBlocks(); }

void MissionHost::Destroy() {
    CMissionManager::DestroyInstance();
}
