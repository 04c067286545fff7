#include "app/NavalServicesSeam.h"

#include "net/NetSystem.h"

#include "ai/CNavalAI.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "core/Logger.h"
#include "world/CRootObject.h"
#include "world/CGameObject.h"
#include "world/DecalSet.h"

bool NavalServicesSeam::MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial,
                                     const float3& vcPoint, const float3& vcNormal, float fScale, float fRotation)
{
    // Marks are framed by the struck surface; the rotation has no part in it.
    (void)fRotation;
    auto* pObject = dynamic_cast<CGameObject*>(&part);
    return pObject && DecalSet::MarkObject(*pObject, sKind, sMaterial, vcPoint, vcNormal, fScale);
}

INavalAI* NavalServicesSeam::CreateAI(CNavalObject& vessel)
{
    return new NAI::CNavalAI(&vessel);
}

bool NavalServicesSeam::IsAuthoritative() const
{
    return !IsNetworkClient();
}

bool NavalServicesSeam::IsNetworkClient() const
{
    return m_pNetwork && m_pNetwork->isClient();
}

void NavalServicesSeam::SpawnSwarm(const StringA& sKind, const StringA& sInstance, const float3& vcPosition)
{
    CLots& lots = CLots::GetLots();
    if (!lots.FindTemplateSwarm(sKind))
        CLots::Create(sKind);
    CRootObject* pRoot = CRootObject::Current();
    if (pRoot && lots.GetParent() != pRoot) {
        if (CAbstract3DObject* pParent = lots.GetParent())
            pParent->DetachChild(&lots);
        pRoot->AttachChild(&lots);
    }
    const CSwarm* pSwarm = lots.PutSwarmAtPos(sKind, sInstance, vcPosition);
    if (!pSwarm)
        return;
    lots.EnableSwarm(sInstance);
    Logger::Instance().Log(Logger::Notice, "AMBIENT/Swarms", __LINE__, "Swarm '%s' placed as '%s' with %u units",
                           sKind.c_str(), sInstance.c_str(), pSwarm->GetUnitCount());
}
