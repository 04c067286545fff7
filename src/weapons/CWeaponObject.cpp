/*
 * Builds a weapon from its description and ties its meshes, turret, devices, clips and team
 * together. LoadXml reads the fields, makes the mesh objects, numbers devices and clips and binds
 * them to the low-poly mesh, which is current until focus, damage or a caller changes it. Whenever
 * the current mesh changes, barrel effects must leave the old one first, and the turret, barrels
 * and clips are then bound to the new one. The weapon owns its devices, clips and team, and
 * Release takes them down before the meshes they refer to.
 */
#include "weapons/CWeaponObject.h"

#include "config/CommonScript.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxEditor.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "naval/NavalKinds.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponTeam.h"
#include "weapons/IWeaponSyncObject.h"
#include "weapons/WeaponServices.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CGameObject.h"
#include "world/HitSources.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

// These kinds take over the pointers of constants defined elsewhere, so a kind has the same
// address here and there; the torpedo and air bomb kinds are arrays defined in this place.
const char* const CWeaponObject::TYPEID_LIGHT_GUN = WorldTypeIds::kLightGun;
const char* const CWeaponObject::TYPEID_FLAK_GUN = WorldTypeIds::kFlakGun;
const char* const CWeaponObject::TYPEID_HEAVY_GUN = WorldTypeIds::kHeavyGun;
const char CWeaponObject::TYPEID_TORPEDO_LAUNCHER[] = "CWeaponObject::TYPEID_TORPEDO_LAUNCHER";
// The vessel looks its depth-charge launchers up by this very address.
const char* const CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER = NavalKind::kDepthChargeLauncherTypeId;
const char* const CWeaponObject::TYPEID_ROCKET_LAUNCHER = WorldTypeIds::kRocketLauncher;
const char CWeaponObject::TYPEID_AIRBOMB_LAUNCHER[] = "CWeaponObject::TYPEID_AIRBOMB_LAUNCHER";

namespace weapondetail {

struct CarrierWord {
    const char* pszWord;
    CAbstract3DObject::TypeId pKind;
};

const CarrierWord* CarrierWords(size_t& nCount)
{
    // The words are in lower case because KindFromCarrierWord lowers its input before comparing.
    // Two words, machine_gun and light_gun, lead to the same kind.
    static const CarrierWord s_words[] = {
        {"machine_gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"light_gun", CWeaponObject::TYPEID_LIGHT_GUN},
        {"flak_gun", CWeaponObject::TYPEID_FLAK_GUN},
        {"heavy_gun", CWeaponObject::TYPEID_HEAVY_GUN},
        {"torpedo_launcher", CWeaponObject::TYPEID_TORPEDO_LAUNCHER},
        {"depth_charge_launcher", CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER},
        {"rocket_launcher", CWeaponObject::TYPEID_ROCKET_LAUNCHER},
        {"airbomb_launcher", CWeaponObject::TYPEID_AIRBOMB_LAUNCHER},
    };
    nCount = std::size(s_words);
    return s_words;
}

CGameObject* MakeMeshObject(const StringA& sMesh)
{
    // An empty name still gives an object, only without a scene mesh, so callers must check
    // GetMesh and not just the pointer.
    return new CGameObject(sMesh.IsEmpty() ? nullptr : GetSceneObject(sMesh.c_str()));
}

} // namespace weapondetail

CAbstract3DObject::TypeId CWeaponObject::KindFromCarrierWord(const StringA& sWord)
{
    // Case does not matter: "Flak_Gun" finds the flak gun. An unknown word gives null.
    StringA sLower = sWord;
    sLower.MakeLower();
    size_t nCount = 0;
    const weapondetail::CarrierWord* pWords = weapondetail::CarrierWords(nCount);
    for (size_t i = 0; i < nCount; ++i)
        if (sLower == pWords[i].pszWord)
            return pWords[i].pKind;
    return nullptr;
}

void CWeaponObject::RegisterCarrierKinds()
{
    size_t nCount = 0;
    const weapondetail::CarrierWord* pWords = weapondetail::CarrierWords(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        const TypeId pKind = pWords[i].pKind;
        // Each creator captures its own copy of the kind, so it can be called long after this loop
        // has ended.
        CArmedObjectWeaponSocket::Items().Register(pWords[i].pszWord,
                                                   [pKind](EdaxStruct&) -> EdaxStruct* { return new CWeaponObject(pKind); });
    }
}

ItemFactoryTable& CWeaponObject::TeamKinds()
{
    // Created on first use, so kinds can be registered from the start-up code of other modules,
    // whatever its order. CreateItem turns to this table for classes it does not make itself.
    static ItemFactoryTable s_kinds;
    return s_kinds;
}

CWeaponObject::CWeaponObject(TypeId pKind) : CAbstractInteractiveObject(kCollisionGroupWeapon)
{
    m_pTypeId = pKind;
    // A factor of 1 leaves accuracy unchanged until SetAccuracyFactor or SetAccuracyFactorAt is
    // called.
    std::fill(std::begin(m_afAccuracyFactors), std::end(m_afAccuracyFactors), 1.0f);
    // For these two kinds each shot-off signal stops the fire and has the script fill its world
    // objects again.
    if (isTorpedoLauncher() || isAirBombLauncher())
        signalShotOff.connect(sigc::mem_fun(*this, &CWeaponObject::RefreshWorldObjects));
}

CWeaponObject::~CWeaponObject()
{
    // The flag is set by EnterCoastArtilleryList, so a weapon that never entered the list does not
    // try to leave it.
    if (m_bInCoastList)
        WorldObjectRegistry::Unregister(WorldObjectRegistry::kCoastArtillery, this);
    WeaponServices::Get().OnWeaponDestroyed(*this);
    m_targetConnection.disconnect();
    // After a Release the lists are empty and the team is null, so these steps find nothing left
    // to delete.
    DeleteDevicesAndClips();
    delete m_pTeam;
    m_pTeam = nullptr;
    // Meshes a Release did not let go of (a weapon deleted outright).
    for (CGameObject* pMesh : {m_pHiPoly, m_pLoPoly})
        if (pMesh && pMesh->GetParent() != this)
            pMesh->Release();
    for (uint32_t i = m_ruinous.GetSize(); i-- > 0;)
        if (m_ruinous[i] && m_ruinous[i]->GetParent() != this)
            m_ruinous[i]->Release();
}

void CWeaponObject::Release()
{
    // The barrels' effects and the clips' shells sit on the meshes that go
    // below: they go first.
    DetachBarrelEffects();
    DeleteDevicesAndClips();
    delete m_pTeam;
    m_pTeam = nullptr;
    if (m_pCurrentMesh)
        m_pCurrentMesh->DetachFromParent();
    // The current mesh is one of the high-poly, low-poly or ruin meshes. It is only detached and
    // forgotten here and gets its Release below through the pointer that owns it; releasing it
    // here too would do so twice.
    m_pCurrentMesh = nullptr;
    if (m_pHiPoly)
        m_pHiPoly->Release();
    m_pHiPoly = nullptr;
    if (m_pLoPoly)
        m_pLoPoly->Release();
    m_pLoPoly = nullptr;
    for (uint32_t i = m_ruinous.GetSize(); i-- > 0;) {
        CGameObject* pMesh = m_ruinous[i];
        // Taken off the list before its Release, so the list does not hold a pointer to a mesh
        // that is gone.
        m_ruinous.RemoveAt(i);
        if (pMesh)
            pMesh->Release();
    }
    while (GetChildCount() > 0)
        ReleaseChildAt(0);
    DetachFromParent();
    // The object ends here, so a caller must not touch it after Release. The destructor still runs
    // and finds the mesh pointers cleared.
    delete this;
}

void CWeaponObject::RefreshWorldObjects()
{
    // Fire ends before the script runs, not after it.
    StopAllFire();
    ExecPythonString(StringA("import interactive\ninteractive.populateWorldObjects()"));
}

CAbstractInteractiveObject* CWeaponObject::GetPriorityTarget() const
{
    // Null if there is no target, and also if the target is not an interactive object.
    return dynamic_cast<CAbstractInteractiveObject*>(m_priorityTarget.Get());
}

void CWeaponObject::DeleteDevicesAndClips()
{
    // Devices go first, since they hold plain pointers to the clips. Each device deletes its own
    // barrels.
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        delete m_devices[i];
    m_devices.SetSize(0);
    for (uint32_t i = m_clips.GetSize(); i-- > 0;)
        delete m_clips[i];
    m_clips.SetSize(0);
}

CWeaponAmmoClip* CWeaponObject::AddClip()
{
    auto* pClip = new CWeaponAmmoClip(this);
    // The index equals the place in m_clips because it is read before the clip is added: the first
    // clip gets 0. The weapon keeps ownership and the caller gets a plain pointer.
    pClip->m_nIndex = static_cast<int32_t>(m_clips.GetSize());
    m_clips.Add(pClip);
    return pClip;
}

CWeaponDevice* CWeaponObject::AddDevice()
{
    auto* pDevice = new CWeaponDevice(this);
    pDevice->SetIndex(static_cast<int32_t>(m_devices.GetSize()));
    m_devices.Add(pDevice);
    return pDevice;
}

void CWeaponObject::SetTeam(CWeaponTeam* pTeam)
{
    // The weapon takes ownership of the team. Setting the same team again must not delete it,
    // hence the comparison; null removes the present one.
    if (pTeam != m_pTeam)
        delete m_pTeam;
    m_pTeam = pTeam;
}

void CWeaponObject::DetachBarrelEffects()
{
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        m_devices[i]->DetachBarrelEffects();
}

void CWeaponObject::RebindToCurrentMesh()
{
    // Locators belong to one mesh, so barrels and clips must look theirs up again after each
    // change of mesh.
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        m_devices[i]->ReBindBarrels();
    for (uint32_t i = m_clips.GetSize(); i-- > 0;)
        m_clips[i]->RebuildLocators();
}

// ---- description ------------------------------------------------------------------

void CWeaponObject::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    // Keys with a default other than zero keep it when the file has none.
    // A low-detail document leaves the high-poly mesh out.
    const XmlDocument* pDoc = ar.GetDocument();
    // Without a document the field is recorded as in full detail.
    if (!pDoc || pDoc->GetTransferArg() != kLowDetailArg)
        RecordField(ar, m_sHiPolyMesh, "hipoly_mesh");
    RecordField(ar, m_sLoPolyMesh, "lopoly_mesh");
    RecordField(ar, m_ruinousNames, "ruinous_mesh");
    RecordField(ar, m_zoomFOV, "zoom_fov");
    RecordField(ar, m_bCanZoom, "can_zoom");
    RecordField(ar, m_bNoParkingInFocus, "no_parking_in_focus");
    RecordField(ar, m_fEffectiveDistance, "effective_distance");
    RecordField(ar, m_fAirFireAccuracyFactor, "air_fire_accuracy_factor", EDAX_F_KEEP);
    RecordField(ar, m_nBinocularGui, "binocular_gui");
    RecordField(ar, static_cast<EdaxStruct&>(m_turret), "turett");
    RecordField(ar, m_clips, "ammo_clip");
    RecordField(ar, m_devices, "device");
    RecordField(ar, m_dwViligance, "viligance");
    RecordField(ar, m_pTeam, "team");
    RecordField(ar, m_fAimingOffset, "aiming_offset");
    RecordField(ar, m_fFiringDuration, "firing_duration");
    RecordField(ar, m_iMaxHitPoints, "max_hit_points", EDAX_F_KEEP);
    RecordField(ar, m_fOneShotHeating, "one_shot_heating", EDAX_F_KEEP);
    RecordField(ar, m_fCoolingSpeed, "cooling_speed", EDAX_F_KEEP);
    RecordField(ar, m_bMayJam, "may_jam", EDAX_F_KEEP);
    RecordField(ar, m_fHeatSeal, "heat_seal", EDAX_F_KEEP);
    RecordField(ar, m_rangingTable, "ranging_table");
    RecordField(ar, m_sCameraLocator, "camera_locator");
    RecordField(ar, m_fPitchOffset, "pitch_offset");
    // Set after the field was recorded, so for torpedo launchers a distance from the file is
    // overruled.
    if (isTorpedoLauncher())
        m_fEffectiveDistance = 4800.0f;
}

EdaxStruct* CWeaponObject::CreateItem(const StringA& sClassId)
{
    StringA sKey = sClassId;
    sKey.MakeLower();
    if (sKey == "ammo_clip")
        return new CWeaponAmmoClip(this);
    if (sKey == "device")
        return new CWeaponDevice(this);
    // The team table receives the class name as written, not the lowered key.
    return TeamKinds().Create(sClassId, *this);
}

void CWeaponObject::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // Must follow the base call, which reads the description; before it the maximum would still be
    // the default.
    m_iHitPoints = m_iMaxHitPoints;
    if (!m_sHiPolyMesh.IsEmpty()) {
        m_pHiPoly = weapondetail::MakeMeshObject(m_sHiPolyMesh);
        AABB box = m_pHiPoly->GetOwnBox();
        // A box whose top lies below its bottom is empty and stays as it is. Otherwise the top
        // rises by one unit: a box from 0 to 2 becomes 0 to 3.
        if (box.m_vcMax.y >= box.m_vcMin.y) {
            box.m_vcMax.y += 1.0f;
            m_pHiPoly->SetOwnBox(box);
        }
    }
    // Made even when the name is empty, so there is a mesh object to attach below. The high-poly
    // one may stay null.
    m_pLoPoly = weapondetail::MakeMeshObject(m_sLoPolyMesh);
    // Walking backwards leaves m_ruinous in the reverse order of the names. That does no harm,
    // because OnCollision picks a ruin at random.
    for (uint32_t i = m_ruinousNames.GetSize(); i-- > 0;)
        m_ruinous.Add(weapondetail::MakeMeshObject(m_ruinousNames[i]));
    m_pCurrentMesh = m_pLoPoly;
    // The mesh has to be current and attached before the barrels and clips look up their locators
    // further down.
    AttachChild(m_pLoPoly);
    // A class without a kind ends its list with an empty place.
    for (uint32_t i = m_clips.GetSize(); i-- > 0;)
        if (!m_clips[i])
            m_clips.RemoveAt(i);
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        if (!m_devices[i])
            m_devices.RemoveAt(i);
    StringA sTip;
    for (uint32_t i = m_devices.GetSize(); i-- > 0;) {
        CWeaponDevice* pDevice = m_devices[i];
        // Numbered after the empty places are gone, so the index matches the place in the list, as
        // the team's slot questions use it.
        pDevice->SetIndex(static_cast<int32_t>(i));
        pDevice->Bind();
        pDevice->ReBindBarrels();
        // The first tip name found wins. As devices are visited from the back, that is the last
        // device having one, and within it the lowest such barrel.
        for (uint32_t b = 0; b < pDevice->GetBarrelCount() && sTip.IsEmpty(); ++b)
            sTip = pDevice->GetBarrel(b)->GetTipLocator();
    }
    for (uint32_t i = m_clips.GetSize(); i-- > 0;) {
        m_clips[i]->m_nIndex = static_cast<int32_t>(i);
        m_clips[i]->RebuildShells();
        m_clips[i]->RebuildLocators();
    }
    // Zero stands for a value that was not given, so a description cannot ask for a zoom of 0; it
    // gets 45. The firing duration below works the same way, with 90.
    if (m_zoomFOV == 0.0f)
        m_zoomFOV = 45.0f;
    if (m_fFiringDuration == 0.0f)
        m_fFiringDuration = 90.0f;
    // The node number refers to the high-poly mesh and is not valid for the others.
    if (!m_sCameraLocator.IsEmpty() && m_pHiPoly && m_pHiPoly->GetMesh())
        m_nCameraNode = m_pHiPoly->GetMesh()->FindNode(m_sCameraLocator);
    m_turret.SetMeshObjects(m_pHiPoly, m_pLoPoly);
    m_turret.SetLocator(sTip);
    // The turret has its meshes and locator by now. Torpedo and depth charge launchers get no
    // raise animation.
    if (!isTorpedoLauncher() && !isDepthChargeLauncher()) {
        m_turret.PrepareRaiseAnimation(m_pLoPoly);
        m_turret.PrepareRaiseAnimation(m_pHiPoly);
    }
    // Rows may stand in any order in the file; from here on they rise by x.
    std::sort(m_rangingTable.begin(), m_rangingTable.end(),
              [](const float2& a, const float2& b) { return a.x < b.x; });
}

void CWeaponObject::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    CAbstractInteractiveObject::BuildContextMenu(dwItem, pMenu);
    IEdaxEditor* pEditor = EdaxEditor::Get();
    // The entry appears only on the weapon's own item and only while an editor is present.
    if (dwItem == kOwnItem && pEditor)
        pEditor->AppendMenuEntry(pMenu, "Save as template", kCmdSaveTemplate);
}

void CWeaponObject::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    if (nCommand != kCmdSaveTemplate) {
        CAbstractInteractiveObject::OnContextCommand(dwItem, nCommand, pTree);
        return;
    }
    // The result is not used here, so the log line is the one sign of a failed save.
    SaveAsTemplate();
}

bool CWeaponObject::SaveAsTemplate()
{
    // The weapon's name chooses the folder, so weapons of the same name write to the same
    // template.
    const StringA sPath = GetGameDataPath() + "WEAPONS\\" + m_sName + "\\def.xml";
    XmlDocument doc(sPath, true);
    TransferXml(doc, EDAX_MODE_FILES, 0);
    // Written whole or not at all: a failed save keeps the old file.
    if (doc.Save())
        return true;
    Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Weapon template '%s' could not be saved to '%s'",
                           m_sName.c_str(), sPath.c_str());
    return false;
}

// ---- meshes -----------------------------------------------------------------------

void CWeaponObject::MakeCurrent(CGameObject* pMesh, bool bHiPoly)
{
    // Must come before the mesh is changed, while the effects still sit on the old one.
    DetachBarrelEffects();
    if (m_pCurrentMesh && m_pCurrentMesh != pMesh)
        m_pCurrentMesh->DetachFromParent();
    m_pCurrentMesh = pMesh;
    // Null is allowed and leaves the weapon without a current mesh; turret, locators and team are
    // then not touched.
    if (!pMesh)
        return;
    if (pMesh->GetParent() != this)
        AttachChild(pMesh);
    // The order counts: the turret takes the mesh and poses it, the mesh works out its matrices
    // from the weapon's world matrix, and only then are the locators looked up on it.
    m_turret.BindMesh(bHiPoly);
    m_turret.Update();
    pMesh->Update(m_mxWorld);
    RebindToCurrentMesh();
    if (m_pTeam)
        m_pTeam->BindMesh(pMesh);
}

void CWeaponObject::UseLoPolyMesh()
{
    MakeCurrent(m_pLoPoly, false);
}

void CWeaponObject::UseHiPolyMesh()
{
    // Weapons described without a high-poly mesh, or loaded in low detail, keep the low-poly one
    // even in focus.
    if (!m_pHiPoly) {
        UseLoPolyMesh();
        return;
    }
    MakeCurrent(m_pHiPoly, true);
}

float3 CWeaponObject::GetMeshPosition() const
{
    return m_pCurrentMesh ? m_pCurrentMesh->GetPosition() : GetPosition();
}

void CWeaponObject::GetPositionTo(float3& vcOut) const
{
    // The position is the turret's pivot. Without a turret object the result is the origin, not an
    // error.
    vcOut = m_turret.GetCurrentObject() ? m_turret.GetPivotMatrix().Translation() : float3{};
}

float3 CWeaponObject::GetPosition() const
{
    float3 vc;
    GetPositionTo(vc);
    return vc;
}

void CWeaponObject::OnLodChanged(uint32_t dwOld, uint32_t dwNew)
{
    (void)dwOld;
    // Level 0 clears the flag and any other level sets it, so 2 gives 1.
    m_bOmitAddToRenderCycle = dwNew != 0 ? 1 : 0;
}

// ---- team, crew and owner -----------------------------------------------------------

CAbstract3DObject* CWeaponObject::GetOwnerObject() const
{
    // The owner sits three steps up: carrier, part, owner. A chain that is shorter gives null.
    CAbstract3DObject* pCarrier = GetParent();
    CAbstract3DObject* pPart = pCarrier ? pCarrier->GetParent() : nullptr;
    return pPart ? pPart->GetParent() : nullptr;
}

void CWeaponObject::RegisterTeam(CArmedInteractiveObject& owner)
{
    (void)owner;
    RegisterTeam();
}

void CWeaponObject::RegisterTeam()
{
    if (!m_pTeam)
        return;
    // A team cannot work without a crew, so it is deleted. The turret must be told as well, or it
    // would keep a pointer to the deleted team.
    if (!m_pCrew) {
        delete m_pTeam;
        m_pTeam = nullptr;
        m_turret.SetTeam(nullptr);
        return;
    }
    // Crew, name and mesh are handed over before the team registers, so that it does not register
    // half set up.
    m_pTeam->SetOwnerCrew(m_pCrew);
    m_pTeam->SetTeamName(m_sName);
    m_pTeam->BindMesh(m_pCurrentMesh);
    m_pTeam->RegisterWithCrew();
    m_turret.SetTeam(m_pTeam);
}

void CWeaponObject::ResetTeamWord()
{
    if (m_pTeam)
        m_pTeam->ResetWord();
}

void CWeaponObject::EnterCoastArtilleryList()
{
    // A second call does nothing, so the weapon stands in the list once and the destructor's
    // single Unregister is enough.
    if (m_bInCoastList)
        return;
    WorldObjectRegistry::Register(WorldObjectRegistry::kCoastArtillery, this);
    m_bInCoastList = true;
}

bool CWeaponObject::CanGrabFocus() const
{
    // With no team or no slots there is nobody to wait for. Otherwise slot 0 decides and the other
    // slots are not asked.
    if (!m_pTeam || m_pTeam->GetSlotCount() == 0)
        return true;
    return m_pTeam->GetSlotState(0) == CWeaponTeam::kSlotReady;
}

// ---- hits and death -------------------------------------------------------------------

void CWeaponObject::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    (void)vcPoint;
    // Only a mass above the limit kills; a mass equal to it does not.
    if (pOther && pOther->GetMass() > kDeadlyMass) {
        SetDead(true);
        if (m_pCrew) {
            const float3 vcHere = GetPosition();
            for (uint32_t i = 0; i < m_pCrew->GetChildCount(); ++i) {
                CAbstract3DObject* pMember = m_pCrew->GetChild(i);
                auto* pLife = dynamic_cast<IGunCrewMember*>(pMember);
                // Compares squared distances, which spares the root. Children of the crew that are
                // not gun crew members are passed over.
                if (pLife && LengthSq(pMember->GetPosition() - vcHere) < kCrewReach * kCrewReach)
                    pLife->SetLifeValue(0.0f);
            }
        }
    }
    // From here on the mass plays no part: a light hit also swaps the mesh if there are ruins.
    if (m_ruinous.GetSize() == 0)
        return;
    DetachBarrelEffects();
    if (m_pCurrentMesh)
        m_pCurrentMesh->DetachFromParent();
    // The cast to unsigned keeps a negative draw from giving a negative index: -1 becomes
    // 4294967295, and with three ruins the remainder is 0.
    CGameObject* pRuin = m_ruinous[uint32_t(os::Random::Next()) % m_ruinous.GetSize()];
    m_pCurrentMesh = pRuin;
    AttachChild(pRuin);
    // The ruin stands in for both levels of detail, so the turret gets it whether focused or not.
    m_turret.SetMeshObjects(pRuin, pRuin);
    m_turret.BindMesh(m_turret.IsFocused());
    RebindToCurrentMesh();
}

int32_t CWeaponObject::OnPhysicsContact(CAbstractInteractiveObject* pOther, uint32_t dwWord1, uint32_t dwWord2)
{
    (void)dwWord1;
    (void)dwWord2;
    auto* pHit = dynamic_cast<IWeaponHit*>(pOther);
    // A null pOther also gives a null pHit, so the test stops before pOther is used. Objects
    // without a physics model are ignored.
    if (!pHit || !pOther->GetPhysModel())
        return 0;
    OnCollision(pHit, pOther->GetPosition());
    return 0;
}

void CWeaponObject::SetDead(bool bDead)
{
    CAbstractInteractiveObject::SetDead(bDead);
    // The turret follows the flag both ways, so SetDead(false) enables it again.
    m_turret.SetDisabled(bDead);
}

// ---- focus and camera -----------------------------------------------------------------

void CWeaponObject::SetFocus(bool bOn)
{
    WeaponServices& services = WeaponServices::Get();
    if (bOn)
        services.TurnCameraTo(float3{0.0f, 0.0f, 1.0f});
    services.SetWeaponOutOfFocus(!bOn);
    // Fire stops before the focus changes hands, so a burst begun under the old control does not
    // run on under the new one.
    StopAllFire();
    CAbstractInteractiveObject::SetFocus(bOn);
    // Parking is barred while in focus and allowed again afterwards. With m_bNoParkingInFocus set,
    // the turret's permission is left as it was.
    if (!m_bNoParkingInFocus)
        m_turret.SetParkingAllowed(!bOn);
    if (bOn) {
        UseHiPolyMesh();
        services.SetFocusedWeapon(this);
    } else {
        UseLoPolyMesh();
        services.ClearFocusedWeapon(this);
    }
    // Comes after the mesh switch, so the turret is already bound to the mesh that goes with the
    // new focus.
    m_turret.SetFocus(bOn);
    if (m_pTeam)
        m_pTeam->OnFocusChanged(bOn);
    if (bOn) {
        // The player takes over, so automatic attack ends. Losing focus does not turn it back on.
        m_bAutoAttack = false;
        StopAllFire();
        m_nAimingMode = kAimPlayer;
    } else {
        m_nAimingMode = kAimNone;
    }
}

CAbstract3DObject* CWeaponObject::GetCameraObject() const
{
    // The high-poly mesh is preferred even while the low-poly one is current.
    return m_pHiPoly ? m_pHiPoly : m_pLoPoly;
}

StringA CWeaponObject::GetCameraLocator() const
{
    const CSceneObject* pMesh = m_pCurrentMesh ? m_pCurrentMesh->GetMesh() : nullptr;
    if (!pMesh)
        return StringA();
    // A name from the description is returned without checking that the mesh has such a node. The
    // default name is given only if the current mesh has it; otherwise the result is empty.
    if (!m_sCameraLocator.IsEmpty())
        return m_sCameraLocator;
    return pMesh->FindNode(kCameraNode) >= 0 ? StringA(kCameraNode) : StringA();
}

// ---- accessors ------------------------------------------------------------------------

float CWeaponObject::GetAccuracyFactor(int32_t nObjectType) const
{
    // A type outside the table gets the neutral factor 1 and causes no error.
    return nObjectType >= 0 && nObjectType < kObjectTypes ? m_afAccuracyFactors[nObjectType] : 1.0f;
}

void CWeaponObject::SetAccuracyFactor(float fFactor)
{
    std::fill(std::begin(m_afAccuracyFactors), std::end(m_afAccuracyFactors), fFactor);
}

bool CWeaponObject::SetAccuracyFactorAt(int32_t nIndex, float fFactor)
{
    // A bad index changes nothing, and the caller learns of it through the result.
    if (nIndex < 0 || nIndex >= kObjectTypes)
        return false;
    m_afAccuracyFactors[nIndex] = fFactor;
    return true;
}

bool CWeaponObject::IsOverheated()
{
    // Asking can change the answer: the overheat flag is cleared once the heat is below the seal.
    // With a seal of 0.5, a heat of 0.6 or exactly 0.5 keeps the flag and 0.4 clears it. This
    // function does not set it.
    if (m_fHeatSeal > m_fHeat)
        m_bOverheat = false;
    return m_bOverheat;
}

float CWeaponObject::getHeating() const
{
    // Only the reported value is limited: a heat of 1.3 reads as 1.0, while IsOverheated works
    // with the 1.3.
    return std::clamp(m_fHeat, 0.0f, 1.0f);
}
