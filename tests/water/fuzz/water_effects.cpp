// Reads arbitrary text as a water effect and as an effect-scheme file, then
// plays the effect through the scheme names and steps it as the camera
// passes would.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "water/WaterObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The first four bytes are copied unchanged into the time step, which may therefore be negative,
// infinite or NaN. The remaining text is parsed twice, once to fill an effect in the water's
// library and once to fill its schemes. The effect is played directly, then each scheme by its
// name, and four steps run emitters, effects and wave sources in that order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bSetUp = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bSetUp;
    if (size < 4)
        return 0;
    float fStep = 0.0f;
    std::memcpy(&fStep, data, sizeof(fStep));
    const std::string sText(reinterpret_cast<const char*>(data + 4), size - 4);

    CWaterObject water;
    XmlDocument doc;
    doc.ParseText(sText.c_str());
    WATER_EFFECT& effect = water.m_lstEffectLibrary.AddTail(WATER_EFFECT())->value;
    effect.LoadXml(doc);
    // Named after loading, so the lookup below finds the entry whatever the load left in it.
    effect.sName = "fuzz";
    XmlDocument schemes;
    schemes.ParseText(sText.c_str());
    water.ReadEffectSchemes(schemes);

    CurrentFrame().fGameTime = 0.0f;
    const float3x3 rotation({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    water.PlayWaterEffect("fuzz", float2(1, 2), nullptr, -1.0f, 0.0f, true, rotation);
    for (const EffectScheme& scheme : water.m_lstSchemes)
        water.PlayWaterEffect(scheme.sName, float2(), nullptr, -1.0f, fStep, false, float3x3::Identity());
    for (int i = 0; i < 4; ++i) {
        CurrentFrame().fGameTime += fStep;
        // The emitters get the interval just passed: with a step of 0.5 the first call covers 0 to
        // 0.5.
        water.FireEmitters(CurrentFrame().fGameTime - fStep, CurrentFrame().fGameTime);
        water.UpdateEffects();
        HeightSnapshot snapshot;
        water.MakeHeightSnapshot(snapshot, CurrentFrame().fGameTime);
        water.CollectWaveSources(snapshot);
    }
    return 0;
}
