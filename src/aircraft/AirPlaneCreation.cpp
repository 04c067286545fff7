#include "aircraft/AirPlaneCreation.h"

#include "aircraft/CAirPlane.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "world/WorldServices.h"

namespace {

// A spot 20 km square around the centre, 1 to 10000 above the sea.
float4x3 RandomSpot()
{
    float4x3 mx = float4x3::Identity();
    const float x = float(os::Random::Next()) * 0.6103702f - 10000.0f;
    const float y = float(os::Random::Next()) * 0.30515456f + 1.0f;
    const float z = float(os::Random::Next()) * 0.6103702f - 10000.0f;
    mx.SetTranslation(float3{x, y, z});
    return mx;
}

CAirPlane* CreateAirPlane(const StringA& sDocument, const StringA& sName, const char* pszCreated)
{
    WorldServices& services = WorldServices::Get();
    services.ShowLoadingStage(FormatString("Loading airplane: %s...", sName.c_str()));
    XmlDocument doc(sDocument, false);
    if (!doc.IsOpen()) {
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "AirPlane '%s' has no description '%s'",
                               sName.c_str(), sDocument.c_str());
        services.ShowLoadingStage(StringA());
        return nullptr;
    }
    auto* pAirPlane = new CAirPlane();
    pAirPlane->LoadXml(doc);
    pAirPlane->SetFlightTransform(RandomSpot());
    services.TrackMissionObject(pAirPlane);
    services.ShowLoadingStage(StringA());
    Logger::Instance().Log(Logger::Notice, __FILE__, __LINE__, pszCreated, sName.c_str());
    return pAirPlane;
}

} // namespace

CAirPlane* CreateScriptAirPlane(const StringA& sPath)
{
    return CreateAirPlane(StringA("/AIRPLANES/") + sPath, sPath, "AirPlane created in script - '%s'");
}

CAirPlane* CreateNetAirPlane(const StringA& sType)
{
    return CreateAirPlane(StringA("/AIRPLANES/") + sType + "/def.xml", sType, "AirPlane created as Net object - '%s'");
}
