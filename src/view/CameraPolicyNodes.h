#pragma once
#include "core/List.h"
#include "core/State.h"
#include "core/StateCollections.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CPolicyTarget.h"

#include <cstdint>

// A key of the look-from curve: the time and the point looked at.
struct CurveLookFromNode : SaveLoadSystem::Saveable {
    // "t" and the child "target".
    bool TransferState(SaveLoadSystem::State* pState) override;

    uint32_t dwWord = 0;
    float t = 0.0f;
    CPolicyTarget target;
};

// A key of the flight curve: the time, where the eye is and what it looks at.
struct CurveFlyNode : SaveLoadSystem::Saveable {
    // "t", the children "eye" and "target".
    bool TransferState(SaveLoadSystem::State* pState) override;

    uint32_t dwWord = 0;
    float t = 0.0f;
    CPolicyTarget eye;
    CPolicyTarget target;
    // Added to the eye object's position when the flight takes eye offsets.
    float3 vcEyeOffset;
};

// Saves the object as the child under the key, or restores it from there.
void TransferPolicyChild(SaveLoadSystem::State* pState, const char* pszKey, SaveLoadSystem::Saveable& object);

// A node's look-at point: its target's world position, or, for a target
// without object or kept frame, its local point carried by the frame M.
float3 CurveTargetPoint(CPolicyTarget& target, const float4x3& M);

// Stores every node, in list order, as the child prefix + 0, prefix + 1, ...
template <class NODE>
void StoreNodeList(SaveLoadSystem::State* pState, LIST<NODE>& nodes, const StringA& sPrefix)
{
    if (!pState)
        return;
    int i = 0;
    for (NODE& node : nodes)
        pState->StoreChild(SaveLoadSystem::IndexedKey(sPrefix, i++), &node);
}

// Saves or restores the list, as the state's direction says.
template <class NODE>
void TransferNodeList(SaveLoadSystem::State* pState, LIST<NODE>& nodes, const StringA& sPrefix);

// The saved state the two node-driven curve kinds share after their own
// first keys: "m_limiter", "m_vcMouseSpeed", the nodes, "m_fDuration",
// "fWorldUpWeight", "m_vcRelativeDirection".
template <class NODE>
void TransferCurveNodeState(SaveLoadSystem::State* pState, CCameraDirectionLimiter& limiter, float2& vcMouseSpeed,
                            LIST<NODE>& nodes, float& fDuration, float& fWorldUpWeight, float3& vcRelativeDirection)
{
    TransferPolicyChild(pState, "m_limiter", limiter);
    pState->TransferFloat2("m_vcMouseSpeed", &vcMouseSpeed);
    TransferNodeList(pState, nodes, "m_vecNodes");
    pState->TransferFloat("m_fDuration", &fDuration);
    pState->TransferFloat("fWorldUpWeight", &fWorldUpWeight);
    pState->TransferFloat3("m_vcRelativeDirection", &vcRelativeDirection);
}

// Empties the list, then appends nodes from the children prefix + 0, 1, ...
// up to the first missing one.
template <class NODE>
void RestoreNodeList(SaveLoadSystem::State* pState, LIST<NODE>& nodes, const StringA& sPrefix)
{
    nodes.Clear();
    if (!pState)
        return;
    for (int i = 0;; ++i) {
        NODE node;
        if (!pState->RestoreChild(SaveLoadSystem::IndexedKey(sPrefix, i), &node))
            return;
        nodes.AddTail(node);
    }
}

template <class NODE>
void TransferNodeList(SaveLoadSystem::State* pState, LIST<NODE>& nodes, const StringA& sPrefix)
{
    if (pState && pState->GetDirection() == SaveLoadSystem::State::Save)
        StoreNodeList(pState, nodes, sPrefix);
    else if (pState && pState->GetDirection() == SaveLoadSystem::State::Load)
        RestoreNodeList(pState, nodes, sPrefix);
}
