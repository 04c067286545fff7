/*
 * Saves and restores the keys of the camera curves and finds the point a key looks at. Each
 * TransferState serves both directions, with TransferPolicyChild choosing between storing and
 * restoring; a null state is accepted and changes nothing.
 */
#include "view/CameraPolicyNodes.h"

bool CurveLookFromNode::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    // The key strings name the saved entries, so renaming one loses touch with existing saves.
    pState->TransferFloat("t", &t);
    TransferPolicyChild(pState, "target", target);
    return true;
}

bool CurveFlyNode::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    pState->TransferFloat("t", &t);
    TransferPolicyChild(pState, "eye", eye);
    TransferPolicyChild(pState, "target", target);
    return true;
}

void TransferPolicyChild(SaveLoadSystem::State* pState, const char* pszKey, SaveLoadSystem::Saveable& object)
{
    if (!pState)
        return;
    if (pState->GetDirection() == SaveLoadSystem::State::Save)
        pState->StoreChild(pszKey, &object);
    else if (pState->GetDirection() == SaveLoadSystem::State::Load)
        pState->RestoreChild(pszKey, &object);
}

float3 CurveTargetPoint(CPolicyTarget& target, const float4x3& M)
{
    if (target.IsEmpty())
        return TransformPoint(target.mxLocal.Translation(), M);
    return target.GetWorldMatrix().Translation();
}
