#include "app/NavalServicesSeam.h"

#include "net/NetSystem.h"

#include "ai/CNavalAI.h"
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
