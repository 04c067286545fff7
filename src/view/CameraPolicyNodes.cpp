#include "view/CameraPolicyNodes.h"

bool CurveLookFromNode::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    pState->TransferFloat("t", &t);
    if (pState->GetDirection() == SaveLoadSystem::State::Save)
        pState->StoreChild("target", &target);
    else if (pState->GetDirection() == SaveLoadSystem::State::Load)
        pState->RestoreChild("target", &target);
    return true;
}

bool CurveFlyNode::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    pState->TransferFloat("t", &t);
    if (pState->GetDirection() == SaveLoadSystem::State::Save) {
        pState->StoreChild("eye", &eye);
        pState->StoreChild("target", &target);
    } else if (pState->GetDirection() == SaveLoadSystem::State::Load) {
        pState->RestoreChild("eye", &eye);
        pState->RestoreChild("target", &target);
    }
    return true;
}
