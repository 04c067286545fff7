// Reads arbitrary text as a post-effect description, then runs the effect's
// timing and drawing steps without a device.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "view/PostEffect.h"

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
    XmlDocument doc;
    doc.ParseText(sText.c_str());
    PostProcessing::PostEffect effect(nullptr);
    effect.LoadXml(doc);
    effect.SetEnabled(true);
    CurrentFrame().fGameTime = 1.0f;
    effect.Update();
    effect.Render(RefPtr<API3DBaseTexture>(), RefPtr<API3DBaseTexture>());
    CurrentFrame().Unbind();
    return 0;
}
