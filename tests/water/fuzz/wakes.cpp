// Applies every preset of arbitrary text to a hull and sails it through a
// few hundred frames of turns, stops and reversals: NaN speeds, huge
// densities and side lines of no length must leave the pools bounded and
// finite-sized, without a fault.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "water/WaterTrack.h"
#include "water/WaterTrackPresetManager.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each input configures the global water quality and the preset list, marks a local water object
// as started without calling Init, and makes it current. Every preset is then applied to a new
// track, and Sail moves that track along a scripted course while the water collects and ages its
// trails. Check turns a broken bound into an abort. The water is shared by the presets of one
// input, while Sail starts the clock again at 0 for each.
void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

void Sail(CWaterObject& water, WATER_TRACK& track, float fMaxSpeed, uint8_t pattern)
{
    float t = 0.0f;
    float2 pos;
    for (int f = 0; f < 400; ++f) {
        t += 1.0f / 20.0f;
        CurrentFrame().fGameTime = t;
        CurrentFrame().fStep = 1.0f / 20.0f;
        // The low three bits set the turn per frame: 0 sails straight, 7 turns 0.14 radians a
        // frame.
        const float a = 0.02f * float(f) * float(pattern & 7);
        const float2 heading(std::sin(a), std::cos(a));
        // The speed changes every 40 frames in quarters of the maximum. With pattern 0 the hull
        // stands still for frames 0 to 39 and reaches full speed at frame 160.
        float fSpeed = fMaxSpeed * float((f / 40 + pattern) % 5) / 4.0f;
        // Bit 3 reverses the hull in frames 100 to 199 and 300 to 399.
        if ((f / 100) % 2 == 1 && (pattern & 8))
            fSpeed = -fSpeed;
        track.Update(water, heading, pos, heading * fSpeed, true);
        if (f % 3 == 0)
            water.UpdateTrails();
        pos += heading * (fSpeed / 20.0f);
        // The bound is the number of frames sailed, so a trail may gain at most one point per
        // frame on average.
        for (const WAVE_TRAIL& trail : water.m_lstWaveTrails)
            Check(trail.lstPoints.GetSize() <= 400);
        for (const FOAM_TRAIL& trail : water.m_lstFoamTrails)
            Check(water.m_dwWaterMode != 1 || trail.nKind == 0 || trail.lstSpots.GetSize() <= 64);
    }
    // With the hull detached, 100 steps of one second let the trails age with nothing feeding
    // them.
    track.DetachTrails(water, true);
    for (int f = 0; f < 100; ++f) {
        CurrentFrame().fGameTime = t += 1.0f;
        water.UpdateTrails();
    }
}

} // namespace

// Input: a first line "max-speed pattern quality mode", then the presets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sInput(reinterpret_cast<const char*>(data), size);
    const size_t eol = sInput.find('\n');
    if (eol == std::string::npos)
        return 0;
    float fMaxSpeed = 0.0f;
    unsigned pattern = 0, quality = 0, mode = 0;
    if (std::sscanf(sInput.substr(0, eol).c_str(), "%f %u %u %u", &fMaxSpeed, &pattern, &quality, &mode) != 4)
        return 0;
    WaterQuality::Set(quality % 3);
    const std::string sText = sInput.substr(eol + 1);

    CWaterTrackPresetManager& presets = CWaterTrackPresetManager::Instance();
    presets.LoadFromString(sText.c_str());
    CWaterObject water;
    water.m_bInitialized = 1;
    water.m_dwInitGeneration = 1;
    water.m_dwWaterMode = (mode & 1) ? 1 : 3;
    CWaterObject::SetCurrent(&water);
    const AABB box(float3(-2.0f, -1.0f, -10.0f), float3(2.0f, 3.0f, 10.0f));
    for (const WATER_TRACK& preset : presets.m_lstPresets) {
        WATER_TRACK track;
        water.ApplyTrackPreset(track, preset.sWaterTrackName, nullptr, box, fMaxSpeed);
        // Applying a preset must survive NaN or infinite speeds too; only sailing needs a finite
        // one below 10000.
        if (std::isfinite(fMaxSpeed) && std::fabs(fMaxSpeed) < 1e4f)
            Sail(water, track, fMaxSpeed, uint8_t(pattern));
    }
    CWaterObject::SetCurrent(nullptr);
    // The manager is a singleton, so its presets would otherwise outlive this input.
    presets.Clear();
    return 0;
}
