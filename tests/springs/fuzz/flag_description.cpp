// Reads arbitrary text as a flag description (levels of any bounds, speeds
// and sets) over a flag mesh made here, then plays a flag on it through
// rising and falling winds; ASan and UBSan catch what goes wrong.
#include "SpringFuzzFrames.h"

#include "../FlagMeshes.h"

#include "springs/CFlagSharedAnimationData.h"
#include "springs/CFlagVQ.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static const XMesh s_mesh = [] {
        XMesh mesh = flagtest::MakeFlagMesh({"cloth", "wave_bs01", "wave_bs02"});
        flagtest::AddFlagAnimation(mesh, "wave", {{"wave_bs01"}, {"wave_bs02"}, {"wave_bs01"}});
        flagtest::AddFlagAnimation(mesh, "fast", {{"wave_bs02"}, {"wave_bs01"}}, 1.0e-30f);
        return mesh;
    }();
    CFlagSharedAnimationData shared;
    XmlDocument doc;
    doc.ParseText(std::string(reinterpret_cast<const char*>(data), size).c_str());
    shared.LoadXml(doc);
    shared.LoadMesh(s_mesh);
    CFlagVQ flag;
    flag.SetSharedData(&shared);
    for (const float fStrength : {0.0f, 3.0f, 1.0e9f, -5.0f, 0.7f}) {
        flag.m_fWindStrength = fStrength;
        flag.m_fPhase += size ? float(data[0]) * 0.1f : 1.5f;
        RunSpringFrames(flag, size ? float(data[size - 1]) / 64.0f : 0.02f);
    }
    return 0;
}
