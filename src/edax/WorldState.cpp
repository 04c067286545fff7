/*
 * Carries the parts of a saved game through one state node, saving or loading as its direction
 * says. Lists of objects go through TransferObjectVector and single objects through TransferChild,
 * while the strings and the number go straight to the node. Objects are restored in place, so the
 * lists must already hold their objects in the order they were saved.
 */
#include "edax/WorldState.h"

#include "core/State.h"
#include "core/StateCollections.h"

namespace SaveLoadSystem {

namespace {

// The object sequence of the state tree over a standard vector: element i
// under sName followed by i (or the element's own save key).
void TransferObjectVector(State* pNode, std::vector<Saveable*>& objects, const StringA& sName)
{
    const int32_t nDirection = pNode->GetDirection();
    if (nDirection != State::Save && nDirection != State::Load)
        return;
    size_t nPos = 0;
    // i numbers the keys and nPos the positions. When B of A, B, C has no node, C moves to
    // position 1 but is still looked up with index 2.
    for (int i = 0; nPos < objects.size(); ++i) {
        Saveable* pObject = objects[nPos];
        // A null element stores nothing yet uses up its index, so later keys keep their numbers.
        if (!pObject) {
            ++nPos;
            continue;
        }
        if (nDirection == State::Save) {
            pNode->StoreChild(IndexedKey(sName, i), pObject);
            ++nPos;
        } else if (pNode->RestoreChild(IndexedKey(sName, i), pObject)) {
            ++nPos;
        } else {
            objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(nPos));
            ReleaseObject(pObject);
        }
    }
}

void TransferChild(State* pNode, Saveable* pObject, const StringA& sName)
{
    // Unlike in the lists, a failed restore here does not drop the object.
    if (!pObject)
        return;
    if (pNode->GetDirection() == State::Save)
        pNode->StoreChild(sName, pObject);
    else if (pNode->GetDirection() == State::Load)
        pNode->RestoreChild(sName, pObject);
}

} // namespace

WorldState::~WorldState()
{
    for (Saveable* pState : mStates)
        ReleaseObject(pState);
}

bool WorldState::TransferState(State* pNode)
{
    if (!pNode)
        return true;
    TransferObjectVector(pNode, mSaveNavals, "mSaveNavals");
    pNode->TransferString("mSaveMissionName", &mSaveMissionName);
    pNode->TransferString("mSaveMissionStats", &mSaveMissionStats);
    TransferChild(pNode, mCameraPolicy, "mCameraPolicy");
    TransferChild(pNode, mClient, "mClient");
    pNode->TransferDword("mCameraPolicyType", &mCameraPolicyType);
    TransferObjectVector(pNode, mStates, "mStates");
    return true;
}

} // namespace SaveLoadSystem
