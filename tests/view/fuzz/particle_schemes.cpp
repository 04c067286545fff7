// Reads arbitrary text as a particle scheme file and as an effect, then draws
// effects through every scheme and makes and releases emitters of them.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bSetUp = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bSetUp;
    const std::string sText(reinterpret_cast<const char*>(data), size);
    ParticleSystem system;
    XmlDocument schemes;
    schemes.ParseText(sText.c_str());
    system.ReadSchemes(schemes);
    XmlDocument effect;
    effect.ParseText(sText.c_str());
    system.AddEffect("fuzz", effect);
    ParticleSystem::CameraList cameras;
    for (const EffectScheme& scheme : system.GetSchemes()) {
        for (float r : {0.0f, 0.5f, 1.0f})
            (void)ParticleSystem::PickSchemeEntry(scheme, r);
        const ParticleEffectDesc* pEffect = system.FindEffect(scheme.sName);
        delete system.CreateEmitter(nullptr, pEffect, ParticleSystem::kPrivateCopy);
    }
    system.PostStep(cameras);
    system.PostStep(cameras);
    CurrentFrame().Unbind();
    return 0;
}
