#pragma once
#include "core/List.h"
#include "core/StringA.h"

// One name standing for several effects chosen at random by weight: the
// particle system's schemes and the sea's effect schemes.
struct EffectScheme {
    struct Entry {
        StringA sEffectName;
        float fWeight = 0.0f;
    };

    StringA sName;
    LIST<Entry> lstEntries;
};
