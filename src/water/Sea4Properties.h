#pragma once
#include "water/SeaProperties.h"

// The looks of the Direct3D 10 sea.
class Sea4Properties : public SeaProperties {
public:
    float fWaterTransparancyDepth = 3.0f;

    void Transfer(EdaxArchive& ar) override;
};
