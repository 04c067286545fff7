/*
 * Connects a weapon to the vessel that carries it. The description fills the limits and names the
 * weapon, CreateItem makes it, LoadXml sets up its turret and stocks, and AttachToOwner adds name,
 * crew and team. Most other methods look the weapon up through GetWeapon and forward to it, each
 * with its own answer for an empty socket. Saving and restoring covers the socket's curves, yaw
 * range and parking values.
 */
#include "weapons/CNavalWeaponSocket.h"

#include "core/Logger.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"

namespace {

constexpr const char* kSocketLog = "OBJECTS\\NAVAL\\NavalWeaponSocket";

EdaxStruct* CreateSocket(CNavalObject& owner)
{
    return new CNavalWeaponSocket(&owner);
}

} // namespace

void CNavalWeaponSocket::RegisterKind()
{
    CNavalObject::RegisterItem("weapon_socket", &CreateSocket);
}

CNavalWeaponSocket::CNavalWeaponSocket(CNavalObject* pOwner) : CNavalSocket(pOwner) {}

CWeaponObject* CNavalWeaponSocket::GetWeapon() const
{
    // Null both for an empty socket and for a held object that is not a weapon, so callers test
    // the result before use.
    return dynamic_cast<CWeaponObject*>(GetObject());
}

void CNavalWeaponSocket::Transfer(EdaxArchive& ar)
{
    CNavalSocket::Transfer(ar);
    // LoadXml hands these limits and parking values to the turret, so they must be filled before
    // it gets that far.
    RecordField(ar, m_movementLimit, "movement_limit");
    RecordField(ar, m_firingLimit, "firing_limit");
    RecordField(ar, m_minYaw, "min_yaw");
    RecordField(ar, m_maxYaw, "max_yaw");
    RecordField(ar, m_bNeedYawParking, "need_yaw_parking");
    RecordField(ar, m_bNeedPitchParking, "need_pitch_parking");
    RecordField(ar, m_fParkYaw, "park_yaw");
    RecordField(ar, m_fParkPitch, "park_pitch");
    RecordField(ar, m_dwSpeechPerson, "speech_person");
}

EdaxStruct* CNavalWeaponSocket::CreateItem(const StringA& sClassId)
{
    // An unknown kind word yields a null kind, which leads to the log line and a null result
    // instead of a weapon without a kind.
    if (const TypeId pKind = CWeaponObject::KindFromCarrierWord(sClassId))
        return new CWeaponObject(pKind);
    Logger::Instance().Log(Logger::Error, kSocketLog, __LINE__, "Weapon socket '%s': no weapon of kind '%s'",
                           m_sComponentName.c_str(), sClassId.c_str());
    return nullptr;
}

void CNavalWeaponSocket::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // The weapon is asked for only after the base load, which may have created it. With none there
    // is nothing to set up and the socket stays empty.
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return;
    AttachChild(pWeapon);
    pWeapon->GetTurret()->SetupAiming(m_movementLimit, m_firingLimit, m_minYaw, m_maxYaw, m_bNeedYawParking,
                                      m_bNeedPitchParking, m_fParkYaw, m_fParkPitch);
    // The stocks are passed by address and belong to the vessel, so SetOwner has to pass the new
    // address when the vessel changes.
    if (m_pOwner)
        pWeapon->SetAmmoSources(&m_pOwner->GetAmmoSources());
    pWeapon->SetParkingYaw(m_fParkYaw);
    // Comes last, so the weapon is given to the replica with its turret limits, stocks and parking
    // yaw already set. Without an owner or a sync object this is skipped.
    if (INavalSyncObject* pReplica = m_pOwner ? m_pOwner->GetSyncObject() : nullptr)
        pReplica->AddWeaponReplica(*pWeapon);
}

CAbstract3DObject::TypeId CNavalWeaponSocket::GetTypeId() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    // Callers comparing kinds must allow for null, which an empty socket returns.
    return pWeapon ? pWeapon->GetTypeId() : nullptr;
}

float CNavalWeaponSocket::GetCameraTopConstraint() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    // An empty socket falls back on the limit of its base class, as the bottom constraint does.
    return pWeapon ? pWeapon->GetCameraTopConstraint() : CNavalSocket::GetCameraTopConstraint();
}

float CNavalWeaponSocket::GetCameraBottomConstraint() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    return pWeapon ? pWeapon->GetCameraBottomConstraint() : CNavalSocket::GetCameraBottomConstraint();
}

void CNavalWeaponSocket::SetDead(bool bDead)
{
    if (CWeaponObject* pWeapon = GetWeapon())
        pWeapon->SetDead(bDead);
}

void CNavalWeaponSocket::AttachToOwner()
{
    CNavalSocket::AttachToOwner();
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return;
    // Name and crew are set before the weapon registers its team.
    pWeapon->SetName(m_sComponentName);
    if (CAbstract3DObject* pCrew = m_pOwner ? m_pOwner->GetCrewManager() : nullptr)
        pWeapon->SetCrew(pCrew);
    pWeapon->RegisterTeam();
    // The team is fetched after RegisterTeam and may still be null. It learns which hull part
    // carries it.
    if (CWeaponTeam* pTeam = pWeapon->GetTeam())
        pTeam->SetHullPart(m_dwHullPart);
}

void CNavalWeaponSocket::SetOwner(CNavalObject* pOwner, uint32_t dwHullPart)
{
    CNavalSocket::SetOwner(pOwner, dwHullPart);
    // A null owner clears the weapon's stocks, so it does not go on drawing from a vessel it has
    // left.
    if (CWeaponObject* pWeapon = GetWeapon())
        pWeapon->SetAmmoSources(pOwner ? &pOwner->GetAmmoSources() : nullptr);
}

void CNavalWeaponSocket::SetHighDetail(bool bHigh)
{
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return;
    if (bHigh)
        pWeapon->UseHiPolyMesh();
    else
        pWeapon->UseLoPolyMesh();
}

float3 CNavalWeaponSocket::GetLauncherPosition() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    // An empty socket answers with its own position, so the result is usable without a weapon.
    return pWeapon ? pWeapon->GetPosition() : GetPosition();
}

bool CNavalWeaponSocket::CanDropCharge() const
{
    const CWeaponObject* pWeapon = GetWeapon();
    // All three must hold: a weapon is present, it has loaded ammo, and it is ready to fire.
    // DropCharge does not repeat these tests beyond the weapon itself, so callers ask here first.
    return pWeapon && pWeapon->HasLoadedAmmo() && pWeapon->IsReadyForFire();
}

void CNavalWeaponSocket::DropCharge()
{
    if (CWeaponObject* pWeapon = GetWeapon())
        pWeapon->MakeShot(-1);
}

// ---- saved state ----------------------------------------------------------------

bool CNavalWeaponSocket::TransferState(SaveLoadSystem::State* pState)
{
    if (!CNavalSocket::TransferState(pState))
        return true;
    // The curves need a branch for each direction because a restored one is checked before it is
    // taken. The plain values below use the same call both ways.
    if (pState->GetDirection() == SaveLoadSystem::State::Save) {
        pState->SetLimitTable("m_movementLimit", m_movementLimit);
        pState->SetLimitTable("m_firingLimit", m_firingLimit);
    } else {
        RestoreCurve(*pState, "m_movementLimit", m_movementLimit);
        RestoreCurve(*pState, "m_firingLimit", m_firingLimit);
    }
    pState->TransferFloat("m_minYaw", &m_minYaw);
    pState->TransferFloat("m_maxYaw", &m_maxYaw);
    pState->TransferFloat("m_fParkYaw", &m_fParkYaw);
    pState->TransferFloat("m_fParkPitch", &m_fParkPitch);
    pState->TransferBool("m_bNeedYawParking", &m_bNeedYawParking);
    pState->TransferBool("m_bNeedPitchParking", &m_bNeedPitchParking);
    return true;
}

void CNavalWeaponSocket::RestoreCurve(SaveLoadSystem::State& state, const char* pszKey, KeyCurve& curve)
{
    // Read into a local first, so a missing or rejected table leaves the current curve untouched.
    KeyCurve stored;
    if (!state.GetLimitTable(pszKey, stored))
        return;
    // Counts from 0 to kMaxKeys inclusive pass; -1 or kMaxKeys + 1 is logged and refused, since
    // the count must fit the curve's fixed slots.
    if (stored.m_nCount < 0 || stored.m_nCount > KeyCurve::kMaxKeys) {
        Logger::Instance().Log(Logger::Error, kSocketLog, __LINE__,
                               "Weapon socket '%s': saved curve '%s' has %d keys; the curve is kept",
                               m_sComponentName.c_str(), pszKey, stored.m_nCount);
        return;
    }
    curve = stored;
}
