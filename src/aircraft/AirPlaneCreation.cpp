#include "aircraft/AirPlaneCreation.h"

#include "aircraft/AirPlaneReplicas.h"
#include "aircraft/CAirPlane.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "platform/os/Random.h"
#include "world/WorldServices.h"

#include <string>

namespace {

// A spot 20 km square around the centre, 1 to 10000 above the sea: the
// first draw gives z, the second the height, the third x.
float4x3 RandomSpot()
{
    float4x3 mx = float4x3::Identity();
    const float r1 = float(os::Random::Next());
    const float r2 = float(os::Random::Next());
    const float r3 = float(os::Random::Next());
    mx.SetTranslation(float3{r3 * 20000.0f / 32767.0f - 10000.0f, r2 * 9999.0f / 32767.0f + 1.0f,
                             r1 * 20000.0f / 32767.0f - 10000.0f});
    return mx;
}

// The folder under AIRPLANES that a description's path starts with.
StringA AirPlaneType(const StringA& sPath)
{
    const std::string s(sPath.c_str(), sPath.GetLength());
    return StringA(s.substr(0, s.find_first_of("/\\")).c_str());
}

CAirPlane* CreateAirPlane(const StringA& sDocument, const StringA& sName, const StringA& sLoadingLine,
                          const char* pszCreated, bool bNetworkCopy)
{
    WorldServices& services = WorldServices::Get();
    services.ShowLoadingStage(sLoadingLine.IsEmpty() ? FormatString(kAirPlaneLoadingKey, sName.c_str())
                                                     : sLoadingLine);
    XmlDocument doc(sDocument, false);
    if (!doc.IsOpen()) {
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "AirPlane '%s' has no description '%s'",
                               sName.c_str(), sDocument.c_str());
        services.ShowLoadingStage(StringA());
        return nullptr;
    }
    auto* pAirPlane = new CAirPlane();
    pAirPlane->LoadXml(doc);
    // Without a main part there is nothing to fly or to hit.
    if (!pAirPlane->GetMainPart()) {
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "AirPlane '%s' has no main part in '%s'",
                               sName.c_str(), sDocument.c_str());
        pAirPlane->Release();
        services.ShowLoadingStage(StringA());
        return nullptr;
    }
    pAirPlane->SyncControlFromAI();
    pAirPlane->SetFlightTransform(RandomSpot());
    services.TrackMissionObject(pAirPlane);
    services.ShowLoadingStage(StringA());
    // A network copy gets its replica from the object creator instead.
    if (!bNetworkCopy)
        AirPlaneReplicas::Get().CreateReplica(*pAirPlane, AirPlaneType(sName));
    Logger::Instance().Log(Logger::Notice, __FILE__, __LINE__, pszCreated, sName.c_str());
    return pAirPlane;
}

} // namespace

CAirPlane* CreateScriptAirPlane(const StringA& sPath, const StringA& sLoadingLine)
{
    return CreateAirPlane(StringA("/AIRPLANES/") + sPath, sPath, sLoadingLine, "AirPlane created in script - '%s'",
                          false);
}

CAirPlane* CreateNetAirPlane(const StringA& sType)
{
    return CreateAirPlane(StringA("/AIRPLANES/") + sType + "/def.xml", sType, StringA(),
                          "AirPlane created as Net object - '%s'", true);
}
