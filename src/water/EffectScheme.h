#pragma once
#include "core/List.h"
#include "core/StringA.h"

// One name standing for several water effects chosen at random by weight.
struct EffectScheme {
    struct Entry {
        StringA sEffectName;
        float fWeight = 0.0f;
    };

    StringA sName;
    LIST<Entry> lstEntries;
};
