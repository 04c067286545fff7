// Reads arbitrary text as a post-effect description (targets, passes with
// any number of inputs, constant and texture parameters whose files need not
// exist), writes it and reads it back unchanged in shape, then runs the
// effect's timing and drawing steps without a device.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxArchive.h"
#include "view/PostEffect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The parts a written description must give back.
bool SameShape(const PostProcessing::PostEffect& a, const PostProcessing::PostEffect& b)
{
    if (a.m_aPasses.GetSize() != b.m_aPasses.GetSize() || a.m_aTargets.GetSize() != b.m_aTargets.GetSize())
        return false;
    for (uint32_t i = 0; i < a.m_aPasses.GetSize(); ++i) {
        const PostProcessing::PostEffectPass& p = a.m_aPasses[i];
        const PostProcessing::PostEffectPass& q = b.m_aPasses[i];
        if (p.m_aIn.GetSize() != q.m_aIn.GetSize() || p.m_nTargetCopy != q.m_nTargetCopy
            || p.m_bOnlyInitial != q.m_bOnlyInitial)
            return false;
    }
    const PostProcessing::PostEffectParametrizer& x = a.m_Parameters;
    const PostProcessing::PostEffectParametrizer& y = b.m_Parameters;
    return x.m_aFloats.GetSize() == y.m_aFloats.GetSize() && x.m_aFloat2s.GetSize() == y.m_aFloat2s.GetSize()
        && x.m_aFloat3s.GetSize() == y.m_aFloat3s.GetSize() && x.m_aFloat4s.GetSize() == y.m_aFloat4s.GetSize()
        && x.m_aTextures.GetSize() == y.m_aTextures.GetSize();
}

void Run(PostProcessing::PostEffect& effect)
{
    effect.SetEnabled(true);
    CurrentFrame().fGameTime = 1.0f;
    effect.Update();
    effect.Render(RefPtr<API3DBaseTexture>(), RefPtr<API3DBaseTexture>());
}

} // namespace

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

    XmlDocument written;
    effect.TransferXml(written, EDAX_MODE_FILES, 0);
    PostProcessing::PostEffect again(nullptr);
    again.LoadXml(written);
    if (!SameShape(effect, again))
        std::abort();

    Run(effect);
    Run(again);
    CurrentFrame().Unbind();
    return 0;
}
