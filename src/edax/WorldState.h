#pragma once
#include "core/Saveable.h"
#include "core/StringA.h"

#include <cstdint>
#include <vector>

namespace SaveLoadSystem {

// What a saved game holds, each part as a node of the state tree. Loading
// never creates objects: the vessels, the client, the camera policy and the
// further objects must be in place before the state is restored.
class WorldState : public Saveable {
public:
    WorldState() = default;
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;
    // Releases the objects of mStates; the vessels, the client and the
    // camera policy belong to the world.
    ~WorldState() override;

    // Always true. An element of mSaveNavals or mStates without a node on
    // load is released and removed.
    bool TransferState(State* pNode) override;

    std::vector<Saveable*> mStates;      // owned
    std::vector<Saveable*> mSaveNavals;  // not owned
    StringA mSaveMissionName;
    StringA mSaveMissionStats;
    Saveable* mClient = nullptr;         // not owned
    Saveable* mCameraPolicy = nullptr;   // not owned
    uint32_t mCameraPolicyType = 0;
};

} // namespace SaveLoadSystem
