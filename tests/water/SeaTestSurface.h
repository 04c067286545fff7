#pragma once
#include "water/Sea3Properties.h"
#include "water/SeaGridSurface.h"
#include "water/SeaPatchIndexPool.h"

namespace watertest {

// A projected-grid surface that only owns its looks and an index pool.
class SeaTestSurface : public SeaGridSurface {
public:
    bool Init() override { return true; }
    void ReleaseResources() override {}
    const SeaProperties& GetSeaProperties() const override { return props; }
    SeaPatchIndexPool* GetPatchIndexPool() override { return bHasPool ? &pool : nullptr; }

    Sea3Properties props;
    SeaPatchIndexPool pool;
    bool bHasPool = true;
};

} // namespace watertest
