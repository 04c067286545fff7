/*
 * Holds a vessel's searchlight and gives its turret yaw limits and a rest position. CreateItem
 * builds the light through the shared item table while the description is read; LoadXml then makes
 * it a child and sets up its turret, and AttachToOwner passes the socket's name on to it. The
 * light may be missing or lack the searchlight interface, so each of these steps tests for null.
 */
#include "naval/CNavalSearchlightSocket.h"

#include "core/Logger.h"
#include "core/State.h"
#include "core/TypedModifier.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/INavalSearchlight.h"
#include "naval/NavalServices.h"
#include "world/CTurettObject.h"
#include "world/ItemFactoryTable.h"

#include <cmath>

const char CNavalSearchlightSocket::TYPEID[] = "CNavalSearchlightSocket::TYPEID";

namespace navalsearchlight {

constexpr const char* kSocketLog = "OBJECTS\\NAVAL\\NavalSearchlightSocket";

float FiniteOrZero(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace navalsearchlight

ItemFactoryTable& CNavalSearchlightSocket::Items()
{
    // A local static is constructed on first use, so a registration made during static
    // initialisation still finds a finished table.
    static ItemFactoryTable s_items;
    return s_items;
}

CNavalSearchlightSocket::CNavalSearchlightSocket(CNavalObject* pOwner) : CNavalSocket(pOwner)
{
    m_pTypeId = TYPEID;
}

INavalSearchlight* CNavalSearchlightSocket::GetNavalSearchlight() const
{
    return dynamic_cast<INavalSearchlight*>(GetObject());
}

void CNavalSearchlightSocket::Transfer(EdaxArchive& ar)
{
    CNavalSocket::Transfer(ar);
    RecordField(ar, m_fMinYaw, "min_yaw");
    RecordField(ar, m_fMaxYaw, "max_yaw");
    RecordField(ar, m_fParkYaw, "park_yaw");
    RecordField(ar, m_fParkPitch, "park_pitch");
}

bool CNavalSearchlightSocket::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalSocket::TransferState(pState))
        return false;
    pState->TransferFloat("min_yaw", &m_fMinYaw);
    pState->TransferFloat("max_yaw", &m_fMaxYaw);
    m_fMinYaw = navalsearchlight::FiniteOrZero(m_fMinYaw);
    m_fMaxYaw = navalsearchlight::FiniteOrZero(m_fMaxYaw);
    return true;
}

EdaxStruct* CNavalSearchlightSocket::CreateItem(const StringA& sClassId)
{
    // The comparison uses a lower-cased copy, so "SearchLight" is accepted too, while the log
    // shows the spelling that was given.
    StringA sKind = sClassId;
    sKind.MakeLower();
    if (sKind == "searchlight")
        return Items().Create(sKind, *this);
    Logger::Instance().Log(Logger::Error, navalsearchlight::kSocketLog, __LINE__,
                           "Searchlight socket '%s': it holds a searchlight, not '%s'", m_sComponentName.c_str(),
                           sClassId.c_str());
    return nullptr;
}

void CNavalSearchlightSocket::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    for (float* p : {&m_fMinYaw, &m_fMaxYaw, &m_fParkYaw, &m_fParkPitch})
        *p = navalsearchlight::FiniteOrZero(*p);
    CAbstractInteractiveObject* pLight = GetSearchlight();
    if (!pLight)
        return;
    // The light joins the tree before its interface is tested: one without INavalSearchlight is
    // still a child, but gets no aiming, reference yaw or replica.
    AttachChild(pLight);
    INavalSearchlight* pNaval = GetNavalSearchlight();
    if (!pNaval)
        return;
    if (CTurettObject* pTurret = pNaval->GetTurret())
        pTurret->SetupAiming(KeyCurve{}, KeyCurve{}, m_fMinYaw, m_fMaxYaw, true, true, m_fParkYaw, m_fParkPitch);
    pNaval->SetReferenceYaw(m_fParkYaw);
    // Without an owner or a sync object no replica is added, and the loading is complete all the
    // same.
    if (INavalSyncObject* pReplica = GetOwner() ? GetOwner()->GetSyncObject() : nullptr)
        pReplica->AddSearchlightReplica(*pLight);
}

void CNavalSearchlightSocket::AttachToOwner()
{
    CNavalSocket::AttachToOwner();
    if (CAbstractInteractiveObject* pLight = GetSearchlight())
        pLight->SetName(m_sComponentName);
}
