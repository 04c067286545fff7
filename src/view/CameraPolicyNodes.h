#pragma once
#include "core/List.h"
#include "core/State.h"
#include "core/StateCollections.h"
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
};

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
