#pragma once
// The records of a crew template file: the shared body meshes, the deck
// path map, the people made at once, the orders the crew hands out, how
// many officers and privates it may call up, and the death and splash
// samples. Every field keeps its default when its element is missing.
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <utility>

class CAnimationScript;

// The template's animation scripts, owned; a copied template (the halves
// of a divided crew) holds copies of them.
struct CrewScriptList {
    CrewScriptList() = default;
    ~CrewScriptList();
    CrewScriptList(const CrewScriptList& other) { CopyFrom(other); }
    CrewScriptList& operator=(const CrewScriptList& other);
    CrewScriptList(CrewScriptList&& other) noexcept : items(std::move(other.items)) {}
    CrewScriptList& operator=(CrewScriptList&& other) noexcept;
    void Clear();
    void CopyFrom(const CrewScriptList& other);

    LIST<CAnimationScript*> items;
};

// A person made with the crew; only the type is used to make him.
struct CREW_MEMBER : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA name;
    StringA type;
    StringA at;
    float angle = 0.0f;
    StringA default_path;
};

// An order of the template: text commands run one after another while the
// crew is in one of the states of the mask.
struct CREW_ORDER : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    int32_t officer = 0;
    float priority = 0.0f;
    LIST<StringA> command;
    int32_t loop = 0;
    uint32_t state = 0;
    LIST<uint32_t> part;
};

// A sample a person plays; the fields of a scene sound's record.
struct CREW_SOUND : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    StringA name;
    int32_t volume = 0;
    float near_distance = 0.0f;
    float far_distance = 0.0f;
    int32_t stereo_type = 0;
    float pitch = 1.0f;
    float rolloff_mod = 1.0f;
};

struct CREW_MANAGER : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;
    // Script items are made by class: only "simple_script" is known.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // The first script of that name; null when none.
    const CAnimationScript* FindScript(const StringA& sName) const;

    StringA name;
    StringA body;
    StringA lowpoly;
    StringA fp_mesh;
    StringA template_name;
    LIST<CREW_MEMBER> human;
    LIST<CREW_ORDER> order;
    CrewScriptList script;
    StringA path_map;
    StringA officer_type;
    StringA private_type;
    uint32_t num_officers = 0;
    uint32_t num_privates = 0;
    LIST<CREW_SOUND> sound_dead;
    LIST<CREW_SOUND> sound_splash;
};
