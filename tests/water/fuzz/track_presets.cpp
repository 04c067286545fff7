// Reads arbitrary text as a presets list and as a water effect, then scales
// every foam's speeds as a hull would: equal speeds, life 0 and negative
// widths must pass without a fault.
#include "core/Logger.h"
#include "water/WaterEffect.h"
#include "water/WaterTrackPresetManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void ScaleAll(WATER_TRACK& track, float v)
{
    for (WATER_TRACK::FOAM& foam : track.foamForward)
        foam.ScaleSpeeds(v);
    for (WATER_TRACK::FOAM& foam : track.foamSideward)
        foam.ScaleSpeeds(v);
    track.foamBackward.ScaleSpeeds(v);
    // Normalisation leaves no unset multiplier of the spot heights.
    if (!(std::fabs(track.mod_2dwaves_height) >= 1e-6f) || !(std::fabs(track.mod_3dwaves_height) >= 1e-6f))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    if (size < 4)
        return 0;
    float v = 0.0f;
    std::memcpy(&v, data, sizeof(v));
    const std::string sText(reinterpret_cast<const char*>(data + 4), size - 4);

    CWaterTrackPresetManager presets;
    presets.LoadFromString(sText.c_str());
    for (WATER_TRACK& track : presets.m_lstPresets) {
        WATER_TRACK copy(track);
        ScaleAll(copy, v);
        (void)copy.SaveToString();
    }
    WATER_EFFECT effect;
    effect.LoadFromString(sText.c_str());
    WATER_EFFECT copy(effect);
    (void)copy.SaveToString();
    return 0;
}
