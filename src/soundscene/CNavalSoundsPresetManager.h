#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/CustomEAXREVERBPROPERTIES.h"

#include <memory>

// One named set of a vessel's explosion sounds.
class NAVAL_SOUNDS : public EdaxStruct {
public:
    NAVAL_SOUNDS();
    void Transfer(EdaxArchive& ar) override;

    StringA preset_name;
    // The vessel exploding and its burning wreck (owned; held by pointer so
    // that presets move into their list).
    std::unique_ptr<C3DSoundRnd> explode_sound;
    std::unique_ptr<C3DSoundRnd> explosion_burning_sound;
};

// The sound presets shared by every vessel and the two reverb environments,
// read once from "NAVALS/NavalsSoundsPresets.xml".
class CNavalSoundsPresetManager : public EdaxStruct {
public:
    static constexpr const char* kFileName = "NAVALS/NavalsSoundsPresets.xml";

    // The manager; the first call reads the file (a file that cannot be read
    // is not tried again).
    static CNavalSoundsPresetManager& Load();
    static bool HasInstance() noexcept;
    static void DestroyInstance();

    // The first preset of that name, compared byte for byte; null when none.
    const NAVAL_SOUNDS* FindPreset(const StringA& sName) const;
    void Transfer(EdaxArchive& ar) override;

    LIST<NAVAL_SOUNDS> sound_preset;
    CustomEAXREVERBPROPERTIES EAX_Air;
    CustomEAXREVERBPROPERTIES EAX_Water;
    bool m_bLoaded = false;
};
