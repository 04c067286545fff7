#pragma once
// The crew of an island: it adds only its saved state.
#include "crew/CCrewManager.h"

class CIslandCrew : public CCrewManager {
public:
    bool TransferState(SaveLoadSystem::State* pState) override;
};
