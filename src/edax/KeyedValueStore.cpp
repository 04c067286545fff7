/*
 * Moves five name-keyed maps through one state node, each under its own fixed key, with the same
 * calls whichever way the node runs.
 */
#include "edax/KeyedValueStore.h"

#include "core/State.h"
#include "core/StateCollections.h"

namespace SaveLoadSystem {

bool KeyedValueStore::TransferState(State* pNode)
{
    TransferValueMap(pNode, mintMap, "mintMap");
    TransferValueMap(pNode, mboolMap, "mboolMap");
    TransferValueMap(pNode, mDWORDMap, "mDWORDMap");
    TransferValueMap(pNode, mfloatMap, "mfloatMap");
    TransferValueMap(pNode, mStringMap, "mStringMap");
    return true;
}

// Loading adds to the maps, so only a cleared store ends up with just the loaded values.
void KeyedValueStore::Clear()
{
    mintMap.clear();
    mboolMap.clear();
    mDWORDMap.clear();
    mfloatMap.clear();
    mStringMap.clear();
}

} // namespace SaveLoadSystem
