/*
 * Carries a gun's aiming limits from data to its turret and ties the gun to the object that bears
 * it. Transfer fills the limit and parking fields, LoadXml passes them on after the base has
 * loaded, and AttachToOwner adds name, crew and team. Both the held object and the owner are
 * looked up by cast on each use, so an empty socket or another kind of owner skips the steps that
 * need them.
 */
#include "world/CArmedObjectWeaponSocket.h"

#include "edax/RecordField.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CTurettObject.h"
#include "world/ISocketHeld.h"

ItemFactoryTable& CArmedObjectWeaponSocket::Items()
{
    // Built on the first call, so code that registers items during static initialisation finds the
    // table whatever order the source files start in.
    static ItemFactoryTable s_items;
    return s_items;
}

CArmedObjectWeaponSocket::CArmedObjectWeaponSocket(CArmedInteractiveObject* pOwner)
    : CInteractiveObjectSocket(pOwner)
{
}

CArmedInteractiveObject* CArmedObjectWeaponSocket::GetArmedOwner() const
{
    return dynamic_cast<CArmedInteractiveObject*>(m_pOwner);
}

IHeldWeapon* CArmedObjectWeaponSocket::GetWeapon() const
{
    // Null for an empty socket and also for a held object that is no weapon.
    return dynamic_cast<IHeldWeapon*>(GetObject());
}

void CArmedObjectWeaponSocket::Transfer(EdaxArchive& ar)
{
    CInteractiveObjectSocket::Transfer(ar);
    RecordField(ar, m_movementLimit, "movement_limit");
    RecordField(ar, m_firingLimit, "firing_limit");
    RecordField(ar, m_fMinYaw, "min_yaw");
    RecordField(ar, m_fMaxYaw, "max_yaw");
    RecordField(ar, m_bNeedYawParking, "need_yaw_parking");
    RecordField(ar, m_bNeedPitchParking, "need_pitch_parking");
    RecordField(ar, m_fParkYaw, "park_yaw");
    RecordField(ar, m_fParkPitch, "park_pitch");
}

EdaxStruct* CArmedObjectWeaponSocket::CreateItem(const StringA& sClassId)
{
    return Items().Create(sClassId, *this);
}

void CArmedObjectWeaponSocket::LoadXml(XmlDocument& doc)
{
    CInteractiveObjectSocket::LoadXml(doc);
    IHeldWeapon* pWeapon = GetWeapon();
    if (!pWeapon)
        return;
    // A weapon without a turret skips only this step; the parking yaw and the ammunition below
    // still reach it.
    if (CTurettObject* pTurret = pWeapon->GetTurret())
        pTurret->SetupAiming(m_movementLimit, m_firingLimit, m_fMinYaw, m_fMaxYaw, m_bNeedYawParking,
                             m_bNeedPitchParking, m_fParkYaw, m_fParkPitch);
    pWeapon->SetParkingYaw(m_fParkYaw);
    if (CArmedInteractiveObject* pOwner = GetArmedOwner())
        pWeapon->SetAmmoSources(&pOwner->GetAmmoSources());
}

float CArmedObjectWeaponSocket::GetCameraTopConstraint() const
{
    const CAbstractInteractiveObject* pWeapon = GetObject();
    return pWeapon ? pWeapon->GetCameraTopConstraint() : 0.0f;
}

float CArmedObjectWeaponSocket::GetCameraBottomConstraint() const
{
    const CAbstractInteractiveObject* pWeapon = GetObject();
    return pWeapon ? pWeapon->GetCameraBottomConstraint() : 0.0f;
}

void CArmedObjectWeaponSocket::AttachToOwner()
{
    CInteractiveObjectComponent::AttachToOwner();
    CAbstractInteractiveObject* pObject = GetObject();
    if (!pObject)
        return;
    // Named before the weapon test, so a held object that is no weapon gets the component's name
    // too.
    pObject->SetName(m_sComponentName);
    IHeldWeapon* pWeapon = GetWeapon();
    CArmedInteractiveObject* pOwner = GetArmedOwner();
    if (!pWeapon || !pOwner)
        return;
    if (CAbstract3DObject* pCrew = pOwner->GetCrew())
        pWeapon->SetCrew(pCrew);
    pWeapon->RegisterTeam(*pOwner);
    // Asked only after RegisterTeam, which may be what gives the weapon its team.
    if (pWeapon->HasTeam())
        pWeapon->ResetTeamWord();
}

void CArmedObjectWeaponSocket::OnOwnerSubfocused()
{
    if (IHeldWeapon* pWeapon = GetWeapon())
        pWeapon->UseHiPolyMesh();
}

void CArmedObjectWeaponSocket::OnOwnerSubfocusCleared()
{
    if (IHeldWeapon* pWeapon = GetWeapon())
        pWeapon->UseLoPolyMesh();
}
