// Reads arbitrary text as a shore base's record (part classes in any case,
// odd locator names, missing meshes, long part lists), attaches it, lets it
// choose targets, routes hits along a few lines and releases it; ASan and
// UBSan catch what goes wrong.
#include "ambient/CBase.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "world/CRootObject.h"

#include <cstdint>
#include <string>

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
    FrameValues& frame = CurrentFrame();
    frame.bInLogic = true;
    auto* pRoot = new CRootObject();
    frame.Bind(*pRoot);
    auto* pBase = new CBase();
    pBase->LoadXml(doc);
    pRoot->AttachChild(pBase);
    pBase->FixCentreFromLocators();
    const float3 directions[] = {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        pBase->ChooseTargets();
        float3 vcEntry{};
        pBase->FindHitComponent({10.0f * float(i), 42.0f, 0.0f}, directions[i], 2.0f + float(size % 7), vcEntry);
        frame.fStep = 1.5f;
        pBase->Update(float4x3::Identity());
    }
    (void)pBase->GetDamageProc();
    (void)pBase->GetBoundingRadius();
    pRoot->Release();
    frame.Unbind();
    return 0;
}
