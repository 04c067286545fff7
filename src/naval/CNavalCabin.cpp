/*
 * Builds a vessel's wheelhouse and keeps its parts on whichever of two meshes is current. LoadXml
 * builds the meshes and starts in low detail; AttachToOwner then binds the instruments and hands
 * the helm team to the crew, both of which need the owner. From then on SwitchDetail moves the
 * sight, light, antenna and team between the houses, and Update drives the instruments. Parts hung
 * on a house end with it, while teams belong to m_pTeamList, so the two are torn down separately.
 */
#include "naval/CNavalCabin.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/State.h"
#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/INavalSearchlight.h"
#include "naval/NavalCabinParts.h"
#include "naval/NavalServices.h"
#include "view/CCamera.h"
#include "world/CGameObject.h"
#include "world/ItemFactoryTable.h"

const char CNavalCabin::TYPEID[] = "CNavalCabin::TYPEID";

namespace navalcabin {

// The camera the player looks through: the current scene's, else the
// frame's.
CCamera* PlayerCamera()
{
    const FrameValues& frame = CurrentFrame();
    // The frame's camera stands in only when the scene has none. A scene camera of another class
    // than CCamera gives null and is not replaced by the frame's.
    ICamera* pCamera = frame.pRoot ? frame.pRoot->GetCamera() : nullptr;
    return dynamic_cast<CCamera*>(pCamera ? pCamera : frame.pCamera);
}

void ReleaseLoose(CAbstract3DObject* pPart)
{
    // A part with a parent is left to that parent; releasing it here as well would end it twice.
    if (pPart && !pPart->GetParent())
        pPart->Release();
}

} // namespace navalcabin

CNavalCabin::CNavalCabin(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CNavalCabin::~CNavalCabin()
{
    // After an earlier Release the part pointers are already null, so ReleaseParts below finds
    // nothing more to do.
    DestroyTeams();
    // What a Release did not end (a cabin deleted outright).
    ReleaseParts();
    m_meshes.ReleaseLoose(*this);
}

void CNavalCabin::DestroyTeams()
{
    // The list owns the teams CreateItem made, m_pTeam among them, so m_pTeam is only set to null
    // afterwards and not deleted again.
    for (CNavalCabinTeam* pTeam : m_pTeamList)
        delete pTeam;
    m_pTeamList.Clear();
    m_pTeam = nullptr;
}

void CNavalCabin::ReleaseParts()
{
    // A part that hangs nowhere (no house took it) ends here; the others
    // hang on the current house and end with it.
    navalcabin::ReleaseLoose(m_pTorpedoSight);
    navalcabin::ReleaseLoose(m_pSearchlight);
    navalcabin::ReleaseLoose(m_pRadarAntenna);
    m_pTorpedoSight = nullptr;
    m_pSearchlight = nullptr;
    m_pRadarAntenna = nullptr;
}

void CNavalCabin::Release()
{
    // Must come before the meshes go: ReleaseParts asks each part for its parent, and a part hung
    // on a house no longer exists once that house has ended.
    ReleaseParts();
    m_meshes.Release(*this);
    CNavalInteractiveComponent::Release();
}

void CNavalCabin::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    const XmlDocument* pDoc = ar.GetDocument();
    // Tests one bit, so an argument of 4 or 6 means low detail and 3 does not. An archive without
    // a document counts as full detail.
    const bool bLowDetail = pDoc && (pDoc->GetTransferArg() & kLowDetailMark);
    if (!bLowDetail)
        RecordField(ar, hipoly_mesh, "hipoly_mesh");
    RecordField(ar, lopoly_mesh, "lopoly_mesh");
    // A low-detail vessel has no high-detail house to show instruments on, so their records are
    // not read and the lists stay as they were.
    if (!bLowDetail) {
        RecordField(ar, compass, "compass");
        RecordField(ar, tachometer, "tachometer");
        RecordField(ar, clock, "clock");
        RecordField(ar, steering_wheel, "steering_wheel");
        RecordField(ar, course_slider, "course_slider");
        RecordField(ar, throttle_control, "throttle_control");
    }
    RecordField(ar, binocular_camera_bottom_constraint, "binocular_camera_bottom_constraint");
    RecordField(ar, m_pTorpedoSight, "torpedo_sight");
    RecordField(ar, torpedo_sight_locator, "torpedo_sight_locator");
    RecordField(ar, m_pSearchlight, "searchlight");
    RecordField(ar, m_pRadarAntenna, "radar_antenna");
    RecordField(ar, searchlight_locator, "searchlight_locator");
    RecordField(ar, antenna_locator, "antenna_locator");
    RecordField(ar, m_pTeam, "team");
    RecordField(ar, camera_locator, "camera_locator");
    RecordField(ar, signal_flare, "signal_flare");
}

EdaxStruct* CNavalCabin::CreateItem(const StringA& sClassId)
{
    StringA sKind = sClassId;
    // Class names match in any case: "Cabin_Team" and "cabin_team" make the same item.
    sKind.MakeLower();
    if (sKind == "searchlight")
        return CNavalSearchlightSocket::Items().Create(sKind, *this);
    if (sKind == "radar_antenna")
        return new CNavalRadarAntenna(m_pOwner);
    // Other kinds are turned away before the table is asked, so the caller gets null for them.
    if (sKind != "torpedo_sight" && sKind != "cabin_team")
        return nullptr;
    EdaxStruct* pItem = NavalCabinItems().Create(sKind, *this);
    // Each team made is listed, whether or not it ends up as m_pTeam, so that DestroyTeams can
    // delete it.
    if (auto* pTeam = dynamic_cast<CNavalCabinTeam*>(pItem))
        m_pTeamList.AddTail(pTeam);
    return pItem;
}

void CNavalCabin::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // The previous meshes go before new ones are built, so loading again does not leave two sets.
    m_meshes.Release(*this);
    m_meshes.Build(hipoly_mesh, lopoly_mesh);
    // The cabin starts on the low-detail house, which also gives the parts their first place to
    // hang.
    OnOwnerSubfocusCleared();
    if (camera_locator.IsEmpty())
        camera_locator = kDefaultCameraLocator;
    if (auto* pLight = dynamic_cast<INavalSearchlight*>(m_pSearchlight))
        pLight->SetCabin(this);
}

void CNavalCabin::HangOnMesh(CAbstractInteractiveObject* pPart, const StringA& sLocator)
{
    // The part may still hang on the other house, and it has to leave that one before it joins the
    // current one. Callers pass a part that is not null, after Use has made a mesh current.
    if (pPart->GetParent())
        pPart->DetachFromParent();
    m_meshes.Current()->AttachChildToLocator(pPart, sLocator);
}

void CNavalCabin::SwitchDetail(bool bHigh)
{
    // Without that mesh there is nothing to make current and nothing to
    // hang the sight, light and antenna on.
    if (!m_meshes.Use(*this, bHigh))
        return;
    CGameObject* pHouse = m_meshes.Current();
    // Places the new house at the cabin's world matrix before parts are hung on it.
    pHouse->Update(m_mxWorld);
    if (m_pTorpedoSight) {
        auto* pSight = dynamic_cast<INavalCabinSight*>(m_pTorpedoSight);
        // The order differs by direction: going to high detail the sight changes its mesh before
        // it is hung, going to low detail after. In high detail it is hung a second time once the
        // house has been updated with the sight in its tree.
        if (bHigh) {
            if (pSight)
                pSight->UseMesh();
            HangOnMesh(m_pTorpedoSight, torpedo_sight_locator);
            pHouse->Update(m_mxWorld);
            HangOnMesh(m_pTorpedoSight, torpedo_sight_locator);
        } else {
            HangOnMesh(m_pTorpedoSight, torpedo_sight_locator);
            if (pSight)
                pSight->UseMesh();
        }
    }
    if (m_pSearchlight) {
        HangOnMesh(m_pSearchlight, searchlight_locator);
        // Any object can be hung as the light, but only one with the searchlight interface is told
        // which mesh to use.
        if (auto* pLight = dynamic_cast<INavalSearchlight*>(m_pSearchlight)) {
            if (bHigh)
                pLight->UseHiPolyMesh();
            else
                pLight->UseLoPolyMesh();
        }
    }
    if (m_pRadarAntenna) {
        HangOnMesh(m_pRadarAntenna, antenna_locator);
        if (bHigh)
            m_pRadarAntenna->OnOwnerSubfocused();
        else
            m_pRadarAntenna->OnOwnerSubfocusCleared();
    }
    if (m_pTeam)
        m_pTeam->BindMesh(pHouse);
}

void CNavalCabin::SetHighDetail(bool bHigh)
{
    if (bHigh)
        OnOwnerSubfocused();
    else
        OnOwnerSubfocusCleared();
}

void CNavalCabin::AttachToOwner()
{
    // The base attaches first; BindInstruments then looks up the vessel's sections by name through
    // the owner.
    CNavalInteractiveComponent::AttachToOwner();
    if (m_meshes.High())
        BindInstruments();
    HandTeamToCrew();
}

void CNavalCabin::HandTeamToCrew()
{
    if (!m_pTeam)
        return;
    CAbstract3DObject* pCrew = m_pOwner ? m_pOwner->GetCrewManager() : nullptr;
    if (!pCrew) {
        // No one to man the helm: the team goes, once.
        for (auto it = m_pTeamList.begin(); it != m_pTeamList.end(); ++it)
            if (*it == m_pTeam) {
                // Taken off the list before it is deleted, or DestroyTeams would delete it again.
                // The loop stops at once because the iterator's node is gone.
                m_pTeamList.Erase(it.GetNode());
                break;
            }
        delete m_pTeam;
        m_pTeam = nullptr;
        return;
    }
    // Attaching again to the same crew must not register the team twice.
    if (pCrew == m_pTeamCrew)
        return;
    m_pTeamCrew = pCrew;
    m_pTeam->SetOwnerCrew(pCrew);
    m_pTeam->BindMesh(m_meshes.Current());
    m_pTeam->SetTeamName(m_sComponentName);
    // Registration comes last, when the team already has its crew, mesh and name.
    m_pTeam->RegisterWithCrew();
}

int32_t CNavalCabin::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    // Hiding stops the drawing only: Update does not test the flag, so the instruments and the
    // helm keep working.
    if (m_bHideCabin)
        return 0;
    return CNavalInteractiveComponent::AddToRenderCycle(camera, nVisibility, nLod);
}

bool CNavalCabin::Update(const float4x3& mParentWorld)
{
    // The base takes the parent's matrix first, as the compass reads m_mxWorld afterwards. The
    // instruments are updated whatever the base returns.
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    UpdateInstruments();
    return bResult;
}

void CNavalCabin::SetFocus(bool bOn)
{
    CNavalInteractiveComponent::SetFocus(bOn);
    // The camera keeps the wheelhouse it looks out of; it forgets a cabin
    // that is gone by itself.
    if (CCamera* pCamera = navalcabin::PlayerCamera()) {
        // On losing focus the camera is cleared only if it still holds this cabin; another cabin
        // may have taken it in the meantime, and that one must stay.
        if (bOn)
            pCamera->SetCabin(this);
        else if (pCamera->GetCabin() == this)
            pCamera->SetCabin(nullptr);
    }
    if (!m_pTeam)
        return;
    m_pTeam->SetActive(bOn, 0);
    // Sent only for vessels that set block_fp_cabin_mesh: -1 while the cabin has focus, 1 when it
    // loses it.
    if (m_pOwner && m_pOwner->block_fp_cabin_mesh)
        m_pTeam->SetFirstPersonValue(bOn ? -1.0f : 1.0f);
}

void CNavalCabin::SetSubfocusedObject(CAbstractInteractiveObject* pObject)
{
    CNavalInteractiveComponent::SetSubfocusedObject(pObject);
    if (!m_pTeam)
        return;
    // Leaving any subfocus brings the team back and entering a sight sends it away. Other objects
    // leave the team as it is.
    if (!pObject)
        m_pTeam->SetActive(true, 0);
    else if (dynamic_cast<INavalCabinSight*>(pObject))
        m_pTeam->SetActive(false, 0);
}

float CNavalCabin::GetCameraBottomConstraint() const
{
    if (binocular_camera_bottom_constraint != 0.0f && NavalServices::Get().IsBinocularView())
        return binocular_camera_bottom_constraint;
    return CNavalInteractiveComponent::GetCameraBottomConstraint();
}

CAbstract3DObject* CNavalCabin::GetCameraObject() const
{
    // The answer changes with each detail switch, so a caller should ask again and not keep it.
    return m_meshes.Current();
}

bool CNavalCabin::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    // A cabin without a sight neither writes nor looks for the child entry, so a save must be
    // restored into a cabin with the same equipment.
    if (m_pTorpedoSight) {
        if (pState->GetDirection() == SaveLoadSystem::State::Save)
            pState->StoreChild("m_torpedoSight", m_pTorpedoSight);
        else
            pState->RestoreChild("m_torpedoSight", m_pTorpedoSight);
    }
    pState->TransferBool("m_bHideCabin", &m_bHideCabin);
    return true;
}

void CNavalCabin::fireSignalFlare()
{
    if (!m_pOwner || signal_flare.IsEmpty())
        return;
    // Read once, so the local flare and the message to the peers carry the same position and
    // velocity.
    const float3 vcPosition = GetPosition();
    const float3 vcVelocity = GetVelocity();
    if (!m_pOwner->IsNetworkCopy())
        SignalFlareLaunch::Launch(signal_flare.GetHead()->value, vcPosition, vcVelocity);
    if (INavalSyncObject* pReplica = m_pOwner->GetSyncObject())
        pReplica->SendSignalFlare(vcPosition, vcVelocity);
}
