#pragma once
// How marks look on one hull material: the specular pair the mark vertices
// carry.

#include "edax/EdaxStruct.h"

class MaterialData : public EdaxStruct {
public:
    float fSpecularIntensity = 0.0f;
    float fSpecularPower = 0.0f;

    void Transfer(EdaxArchive& ar) override;
};
