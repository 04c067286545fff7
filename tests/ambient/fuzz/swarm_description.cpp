// Reads arbitrary text as a swarm description (unknown classes, huge or
// missing counts, missing names, broken records), places every template,
// steps the placed swarms, flies the birds and swims the dolphins, breaks
// the garbage and releases the registry; ASan and UBSan catch what goes
// wrong.
#include "ambient/CBirdUnit.h"
#include "ambient/CDolphinUnit.h"
#include "ambient/CGarbageUnit.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxArchive.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    doc.ParseText(text.c_str());
    doc.SetTransferMode(EDAX_MODE_FILES);
    CLots& lots = CLots::GetLots();
    lots.LoadXml(doc);
    std::vector<StringA> names;
    for (const CSwarm* pSwarm : lots.GetSwarmStorage())
        names.push_back(pSwarm->GetName());
    for (const StringA& sName : names)
        lots.PutSwarmAtPos(sName, sName + "_0", float3{1.0f, 0.0f, 2.0f});
    FrameValues& frame = CurrentFrame();
    for (int i = 0; i < 3; ++i) {
        frame.fPrevGameTime = frame.fGameTime = 1.0f + 0.1f * float(i);
        frame.fGameTime += 0.1f;
        lots.Update(float4x3::Identity());
        for (CSwarm* pSwarm : lots.GetPlacedSwarms())
            for (CSwarmUnit* pUnit : pSwarm->GetUnits()) {
                if (auto* pBird = dynamic_cast<CBirdUnit*>(pUnit))
                    pBird->Fly(0.1f);
                else if (auto* pDolphin = dynamic_cast<CDolphinUnit*>(pUnit))
                    pDolphin->Swim();
            }
        if (i == 1)
            for (CSwarm* pSwarm : lots.GetPlacedSwarms())
                for (CSwarmUnit* pUnit : pSwarm->GetUnits())
                    if (auto* pGarbage = dynamic_cast<CGarbageUnit*>(pUnit))
                        pGarbage->SetHitPoints(-1.0f);
    }
    if (!names.empty()) {
        lots.DisableSwarm(names.front() + "_0");
        lots.EnableSwarm(names.back() + "_0");
    }
    lots.Release();
    CurrentFrame().Unbind();
    return 0;
}
