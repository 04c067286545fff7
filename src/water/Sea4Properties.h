#pragma once
#include "water/SeaProperties.h"

// The looks of the Direct3D 10 sea.
class Sea4Properties : public SeaProperties {
public:
    float fWaterTransparancyDepth = 3.0f;

    // Floats of the constant block the sea's effects read.
    static constexpr uint32_t kConstantCount = 35;

    void Transfer(EdaxArchive& ar) override;
    // The look block, then the transparency depth: kConstantCount floats.
    uint32_t PackConstants(float* pOut) const override;
};
