#pragma once
#include "core/Vector.h"
#include "water/SeaProperties.h"

// The looks of the Direct3D 9 projected-grid sea.
class Sea3Properties : public SeaProperties {
public:
    // A colour (x, y, z) and an exponent (w); a file without it keeps it.
    float4 fShiness{0.5f, 0.5f, 0.5f, 500.0f};
    float fShiness_Global = 0.15f;

    // Floats of the constant block the sea's effects read.
    static constexpr uint32_t kConstantCount = 39;

    void Transfer(EdaxArchive& ar) override;
    // The look block, then the shine: kConstantCount floats.
    uint32_t PackConstants(float* pOut) const override;
};
