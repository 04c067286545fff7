// Reads arbitrary text as an environment file and initialises what it asks
// for without a device: whatever the text, the fog record follows the fog
// size, the sun is a unit vector or none, the rain and its lens drops keep
// to their limits, the clouds keep to their shared buffers, the ambient
// sound is on exactly with its bit and keeps its gap between sea sounds, and
// the fields write back out.
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "environment/CEnvironmentSound.h"
#include "environment/CloudObject.h"
#include "environment/EnvironmentObject.h"
#include "environment/WeatherObject.h"
#include "scene/SceneObjectRegistry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    const std::string sText(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    doc.ParseText(sText.c_str());
    // The sea's shared meshes stay registered until a purge.
    struct Purge {
        ~Purge() { ClearSceneObjectRegistry(); }
    } purge;
    CEnvironmentObject environment;
    environment.LoadXml(doc);
    const UnifiedFogParams& fog = environment.GetFog(false);
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (!same(fog.fEnd, environment.m_vcFogSize.x) || !same(fog.fStart, environment.m_vcFogSize.z))
        std::abort();
    const float fSun = Length(environment.GetSunDirection());
    if (fSun != 0.0f && !(std::fabs(fSun - 1.0f) < 1e-3f))
        std::abort();
    // Built rain and the lens drops stay within what their buffers can hold.
    const CWeatherObject& weather = *environment.GetWeather();
    if ((weather.IsBuilt() && weather.m_dwNumParticles > CWeatherObject::kMaxParticles) ||
        weather.m_Drops.m_aDrops.GetSize() > WEATHERRAINDROPS::kMaxDrops)
        std::abort();
    // Built clouds keep to the 16-bit indices of their shared buffers.
    const CCloudObject& clouds = *environment.GetClouds();
    uint32_t nCloudParticles = 0;
    for (const CLOUD& cloud : clouds.GetClouds())
        nCloudParticles += cloud.nParticles;
    if (clouds.GetClouds().GetSize() > CCloudObject::kMaxClouds || nCloudParticles > CCloudObject::kMaxParticles)
        std::abort();
    const CEnvironmentSound& sound = *environment.GetSound();
    const bool bSound = (environment.m_eBehaviour & CEnvironmentObject::Sound) != 0;
    if (bSound != ((sound.GetState() & CEnvironmentSound::SeaOn) != 0))
        std::abort();
    if (bSound && !sound.sea_sounds.IsEmpty() && !(sound.GetOneShotInterval() >= CEnvironmentSound::kMinOneShotInterval))
        std::abort();
    (void)environment.SaveToString();
    return 0;
}
