// Reads arbitrary text as a particle effect, saves it and reads it back,
// then runs an emitter of it for a few frames with bursts.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

    ParticleEffectDesc effect;
    {
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        effect.LoadXml(doc);
    }
    XmlDocument saved;
    effect.SaveXml(saved);
    ParticleEffectDesc again;
    again.LoadXml(saved);
    (void)again.GetFarDistance();
    // No mesh files here: switch the layers on so the scheduler sees them.
    for (ParticleDesc& layer : again.particles)
        layer.behaviour |= ParticleDesc::ENABLED;

    ParticleEffectInstance instance;
    instance.m_pEffect = &again;
    CParticleEmitter emitter(&instance);
    FrameValues& frame = CurrentFrame();
    frame.fGameTime = frame.fPrevGameTime = 0.0f;
    emitter.Start(0.0f, CParticleEmitter::kEndless, false);
    for (int i = 0; i < 6; ++i) {
        frame.fPrevGameTime = frame.fGameTime;
        frame.fGameTime += fStep;
        frame.fStep = fStep;
        emitter.EmitBurst(-1.0f, float3{1.0f, 2.0f, 3.0f});
        emitter.Update(float4x3::Identity());
    }
    frame.Unbind();
    return 0;
}
