#pragma once
// The records of a human type file: which levels of the shared human mesh
// are a person's head, skin and cap, which textures it swaps, which items it
// carries, which body-part file its corpse uses and which controller files
// move it. Every field keeps its default when its element is missing.
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// One texture swap: every subset texture that is `from` shows `to` instead.
struct TEX_CHANGE : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA from;
    StringA to;
};

struct HUMAN_HEAD : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA head_level;
    LIST<TEX_CHANGE> head_tex;
};

struct HUMAN_SKIN : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA skin_level;
    // Looked up by its exact name.
    StringA corpse_level;
    // Empty: no hands level.
    StringA palms_level;
    // On the main mesh, in this order: main, corpse, low-detail swaps.
    LIST<TEX_CHANGE> main_tex;
    // On the first-person mesh.
    LIST<TEX_CHANGE> hands_tex;
    LIST<TEX_CHANGE> corpse_tex;
    LIST<TEX_CHANGE> lod_tex;
};

// A named level of the mesh to show (a cap).
struct HUMAN_LEVEL_STUFF : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA name;
    StringA level;
};

// An item a person carries: a mesh of its own hung on a node of the body.
struct HUMAN_STUFF : EdaxStruct {
    static constexpr uint32_t kBothBodies = 6;

    void Transfer(EdaxArchive& ar) override;

    StringA name;
    StringA mesh;
    // A node of the body; the item hangs on the mesh itself when it has none.
    StringA locator;
    int32_t animatable = 0;
    // 0: left off when added; the next switch of the body attaches it.
    int32_t visible = 1;
    // The mesh kinds it hangs on: 2 main body, 4 low-poly body, 8 first person.
    uint32_t flags = kBothBodies;
};

struct HUMAN_TYPE : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA type_name;
    // Files are expected to name it; one that does not makes a private.
    int32_t officer = 0;
    // The body-part file (humans folder, no extension); empty: none.
    StringA parts;
    LIST<HUMAN_HEAD> head;
    LIST<HUMAN_SKIN> skin;
    LIST<HUMAN_LEVEL_STUFF> cap;
    LIST<HUMAN_STUFF> stuff;
    // Read with the type; the person sets its own detail thresholds.
    ARRAY<float> lod_treshold;
    // Read with the type; nothing uses it.
    StringA phys_mesh;
    // Controller files (humans folder, no extension); empty: none.
    StringA ground_controller;
    StringA air_controller;
    StringA drift_controller;
};
