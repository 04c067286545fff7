#pragma once
#include "core/List.h"
#include "edax/EdaxStruct.h"
#include "water/WaterTrack.h"

#include <cstdint>

// The named wakes every hull can take its parts from, read from
// "NAVALS/NavalsTrackPresets.xml" once per level.
class CWaterTrackPresetManager : public EdaxStruct {
public:
    static constexpr const char* kFileName = "NAVALS/NavalsTrackPresets.xml";

    // The manager; reads the presets file when it is not loaded yet (a
    // missing file leaves the list empty and is not tried again).
    static CWaterTrackPresetManager& Instance();
    static bool HasInstance() noexcept;
    // Frees the manager and its presets (at exit).
    static void DestroyInstance();

    // Empties the list and marks it unloaded, so the next Instance() reads
    // the file again.
    void Clear();
    // The preset of that name (compared as written), or null.
    const WATER_TRACK* FindPreset(const StringA& sName) const;

    void Transfer(EdaxArchive& ar) override;

    uint32_t m_dwTag2 = 0;
    bool m_bLoaded = false;
    LIST<WATER_TRACK> m_lstPresets;
};
