// Reads arbitrary text as the ambient group description (huge or negative
// counts, unknown kinds, empty names, missing meshes, broken records),
// spawning its groups, then steps them, breaks the debris, shoots and
// blasts the living, and releases the manager; ASan and UBSan catch what
// goes wrong.
#include "../../naval/FixedExplosion.h"
#include "ambient/CGR_Dolphin.h"
#include "ambient/CGR_FloaThings.h"
#include "ambient/CGR_GeneralManager.h"
#include "ambient/CGR_Gull.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxArchive.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"

#include <cstdint>
#include <string>

namespace {

void Strike(CGR_Ancestor& member, int nRound)
{
    navaltest::FixedExplosion blast;
    blast.vcCentre = member.m_vcPosition + float3{3.0f, 0.0f, 0.0f};
    ProjectileHitReport hit;
    hit.vcPoint = member.m_vcPosition;
    if (auto* pThing = dynamic_cast<CGR_FloaThings*>(&member)) {
        pThing->SetStrength(-1.0f);
        pThing->m_nState = CGR_Ancestor::kDead;
    } else if (auto* pGull = dynamic_cast<CGR_Gull*>(&member)) {
        if (nRound == 0)
            pGull->OnHit(hit);
        else
            pGull->OnExplosionNear(blast);
    } else if (auto* pDolphin = dynamic_cast<CGR_Dolphin*>(&member)) {
        if (nRound == 0)
            pDolphin->OnHit(hit);
        else
            pDolphin->OnExplosionNear(blast);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(5);
        PhysicsAPI::Instance().Init();
        return true;
    }();
    (void)s_bReady;
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    doc.ParseText(text.c_str());
    doc.SetTransferMode(EDAX_MODE_FILES);
    CGR_GeneralManager& manager = CGR_GeneralManager::Instance();
    manager.LoadXml(doc);
    FrameValues& frame = CurrentFrame();
    for (int i = 0; i < 6; ++i) {
        frame.fPrevGameTime = 1.0f + 0.1f * float(i);
        frame.fGameTime = frame.fPrevGameTime + 0.1f;
        manager.Update(float4x3::Identity());
        if (i < 2)
            for (uint32_t g = 0; g < manager.GetGroupCount(); ++g) {
                CGR_AbstractGeneral::Group& group = manager.GetGroup(g);
                if (!group.members.empty())
                    Strike(*group.members.front(), i);
            }
    }
    manager.Release();
    CurrentFrame().Unbind();
    return 0;
}
