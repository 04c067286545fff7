#pragma once
#include "water/IWaterSurface.h"

class SeaPatchIndexPool;
class SeaProperties;

// A projected-grid sea surface (water modes 3 and 4): what its passes, the
// projector and the patch builders read of the current one.
class SeaGridSurface : public IWaterSurface {
public:
    // The surface's looks record.
    virtual const SeaProperties& GetSeaProperties() const = 0;
    // The index pool of the surface's helper; null while it has none.
    virtual SeaPatchIndexPool* GetPatchIndexPool() = 0;

    // The nearer of the height fade's and the far bump's outer ends.
    float GetSeaDetailDistance() const override;
};
