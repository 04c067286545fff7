#pragma once
// The timed actions of an animation script, read from a crew's template:
// each starts at its own time of the run and lasts its duration. A start of
// 0 means right after the previous action of the same list.
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// An animation of a body or of a carried item, scaled to a duration.
struct SCALED_ANI_EX : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA ani;
    float duration = 0.0f;
    int32_t loop = 0;
    int32_t back = 0;
};

struct SCRIPT_ACTION : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    float start_time = 0.0f;
    float duration = 0.0f;
};

// A sentence file, used as the path it names, at a mouth-opening power.
struct SENTENCE_ACTION : SCRIPT_ACTION {
    void Transfer(EdaxArchive& ar) override;

    StringA name;
    float speech_power = 1.0f;
};

// A body animation blended in over `prepare` seconds.
struct ANIMATION_ACTION : SCRIPT_ACTION {
    void Transfer(EdaxArchive& ar) override;

    SCALED_ANI_EX scaled_ani;
    float prepare = 0.0f;
};

// An animation of the carried item named `stuff_name`.
struct STUFF_ANIMATION_ACTION : SCRIPT_ACTION {
    void Transfer(EdaxArchive& ar) override;

    StringA stuff_name;
    SCALED_ANI_EX scaled_ani;
    float prepare = 0.0f;
};

// The face blends to expression `id` over `prepare` seconds.
struct EXPRESSION_ACTION : SCRIPT_ACTION {
    void Transfer(EdaxArchive& ar) override;

    uint32_t id = 0;
    StringA name;
    float prepare = 0.0f;
};

// Read and copied; nothing happens at its time.
struct COMMAND : SCRIPT_ACTION {
    StringA text;
};
