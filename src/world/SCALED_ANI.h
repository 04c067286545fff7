#pragma once
#include "edax/EdaxStruct.h"

#include "core/StringA.h"

#include <cstdint>

// An animation to play as a description names it: weapons and crews list
// theirs with these.
class SCALED_ANI : public EdaxStruct {
public:
    StringA ani;
    int32_t loop = 0;
    float duration = 0.0f;
    float offset = 0.0f;

    void Transfer(EdaxArchive& ar) override;
};
