/*
 * Holds a searchlight for an armed object and keeps the yaw limits of its turret. Transfer reads
 * the limits from the description and TransferState carries them in a saved state. LoadXml hands
 * them to the turret, so it has to run after Transfer. The owner's sub-focus calls switch the
 * light between its high and low detail meshes.
 */
#include "world/CArmedObjectSearchlightSocket.h"

#include "core/State.h"
#include "edax/RecordField.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CTurettObject.h"
#include "world/ISocketHeld.h"

#include <algorithm>
#include <cmath>

ItemFactoryTable& CArmedObjectSearchlightSocket::Items()
{
    static ItemFactoryTable s_items;
    return s_items;
}

CArmedObjectSearchlightSocket::CArmedObjectSearchlightSocket(CArmedInteractiveObject* pOwner)
    : CInteractiveObjectSocket(pOwner)
{
}

ISocketHeld* CArmedObjectSearchlightSocket::GetSearchlight() const
{
    // Null for an empty socket and for an object of another kind, so callers test it.
    return dynamic_cast<ISocketHeld*>(GetObject());
}

bool CArmedObjectSearchlightSocket::TransferState(SaveLoadSystem::State* pState)
{
    if (!CInteractiveObjectSocket::TransferState(pState))
        return false;
    pState->TransferFloat("m_minYaw", &m_fMinYaw);
    pState->TransferFloat("m_maxYaw", &m_fMaxYaw);
    return true;
}

void CArmedObjectSearchlightSocket::Transfer(EdaxArchive& ar)
{
    CInteractiveObjectSocket::Transfer(ar);
    RecordField(ar, m_fMinYaw, "min_yaw");
    RecordField(ar, m_fMaxYaw, "max_yaw");
}

EdaxStruct* CArmedObjectSearchlightSocket::CreateItem(const StringA& sClassId)
{
    return Items().Create(sClassId, *this);
}

void CArmedObjectSearchlightSocket::LoadXml(XmlDocument& doc)
{
    CInteractiveObjectSocket::LoadXml(doc);
    ISocketHeld* pLight = GetSearchlight();
    CTurettObject* pTurret = pLight ? pLight->GetTurret() : nullptr;
    if (!pTurret)
        return;
    // The limits keep their sign and lose full turns: 450 becomes 90 and -30 stays, while 0 to 360
    // becomes 0 to 0.
    const float fMin = std::fmod(m_fMinYaw, 360.0f);
    const float fMax = std::fmod(m_fMaxYaw, 360.0f);
    pTurret->SetupAiming(KeyCurve{}, KeyCurve{}, fMin, fMax, false, false, pTurret->GetParkYaw(),
                         pTurret->GetParkPitch());
    // As for the yaw: equal limits are none, and a sector through 0 cannot
    // be clamped bound by bound.
    if (fMin < fMax)
        pTurret->SetYawTarget(std::max(std::min(pTurret->GetYawTarget(), fMax), fMin));
}

void CArmedObjectSearchlightSocket::OnOwnerSubfocused()
{
    if (ISocketHeld* pLight = GetSearchlight())
        pLight->UseHiPolyMesh();
}

void CArmedObjectSearchlightSocket::OnOwnerSubfocusCleared()
{
    if (ISocketHeld* pLight = GetSearchlight())
        pLight->UseLoPolyMesh();
}
