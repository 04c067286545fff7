/*
 * Owns an interior mesh and a list of devices, and shows them by attaching the mesh as a child
 * while the cockpit has the focus. LoadXml builds both and hangs the devices' meshes on the
 * interior mesh; SetFocus later attaches or detaches that mesh without destroying it. Ownership
 * follows the parent link: a mesh without a parent has to be released by its holder. Each frame
 * Update passes on to the devices, and AddToRenderCycle has their radars submit marks.
 */
#include "naval/CNavalCockpit.h"

#include "edax/RecordField.h"
#include "config/ICamera.h"
#include "naval/CNavalCockpitRadar.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"

namespace navalcockpit {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalCockpit(&owner);
}

} // namespace navalcockpit

void CNavalCockpit::RegisterKind()
{
    CNavalObject::RegisterItem("cockpit", &navalcockpit::Create);
}

CNavalCockpit::CNavalCockpit(CNavalObject* pOwner) : CNavalFormalComponent(pOwner)
{
    m_pTypeId = NavalKind::kCockpitTypeId;
}

CNavalCockpit::~CNavalCockpit()
{
    // A mesh hidden with the focus lost hangs nowhere: it is the cockpit's.
    if (m_pMesh && !m_pMesh->GetParent())
        m_pMesh->Release();
    DeleteDevices();
}

// Deleting a null entry does nothing, so a list with holes is fine here.
void CNavalCockpit::DeleteDevices()
{
    for (CDevice* pDevice : m_devices)
        delete pDevice;
    m_devices.SetSize(0);
}

void CNavalCockpit::ReleaseInterior()
{
    // The devices have to forget their meshes before the release, since the device destructor asks
    // its mesh for its parent and would reach a mesh already gone.
    if (m_pMesh) {
        // The devices' meshes hang under it and go with it.
        for (CDevice* pDevice : m_devices)
            if (pDevice)
                pDevice->ForgetMesh();
        m_pMesh->Release();
        m_pMesh = nullptr;
    }
    DeleteDevices();
}

void CNavalCockpit::Release()
{
    // This leaves a null mesh and an empty list, so the destructor finds nothing more to free.
    ReleaseInterior();
    CNavalFormalComponent::Release();
}

void CNavalCockpit::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sFocusLocator, "focus_locator");
    RecordField(ar, m_sCabinName, "cabin_name");
    RecordField(ar, m_devices, "device");
}

// The kind set here decides later whether LoadXml keeps the device and whether radar marks are
// hung on its mesh. Case does not matter: "Radar" matches "radar".
EdaxStruct* CNavalCockpit::CreateItem(const StringA& sClassId)
{
    StringA sKind = sClassId;
    sKind.MakeLower();
    static const struct {
        const char* pszName;
        int32_t nKind;
    } kKinds[] = {{"device", CDevice::kDevice},
                  {"radar", CDevice::kRadar},
                  {"radio", CDevice::kRadio},
                  {"table", CDevice::kTable},
                  {"map", CDevice::kMap}};
    for (const auto& kind : kKinds)
        if (sKind == kind.pszName)
            return new CDevice(this, kind.nKind);
    // Read past and dropped, so that the devices after it are still read.
    return new CDevice(this, CDevice::kUnknown);
}

void CNavalCockpit::LoadXml(XmlDocument& doc)
{
    // A repeated load starts with no mesh and no devices.
    ReleaseInterior();
    CAbstractInteractiveObject::LoadXml(doc);
    // A failed element leaves a hole in the list; an unknown kind is dropped.
    ARRAY<CDevice*> devices;
    for (CDevice* pDevice : m_devices) {
        if (pDevice && pDevice->GetKind() != CDevice::kUnknown)
            devices.Add(pDevice);
        else
            delete pDevice;
    }
    // From here on the list has no null entries; Update and AddToRenderCycle use its pointers
    // unchecked.
    m_devices = devices;
    if (!m_sMesh.IsEmpty())
        m_pMesh = dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    // Without the focus the mesh stays loaded but unattached until SetFocus attaches it.
    if (m_pMesh && IsInFocus())
        AttachChild(m_pMesh);
    // Done with or without the focus, since the devices' meshes follow the interior mesh. If that
    // mesh is missing, they stay with their devices, whose destructors release them.
    for (CDevice* pDevice : m_devices)
        if (m_pMesh && pDevice->GetMeshObject())
            m_pMesh->AttachChildToLocator(pDevice->GetMeshObject(), pDevice->GetLocator());
}

bool CNavalCockpit::Update(const float4x3& mParentWorld)
{
    const bool bResult = CNavalFormalComponent::Update(mParentWorld);
    // The test comes before the decrement, so the unsigned index is safe to count down: a size of
    // 3 gives 2, 1, 0 and an empty list gives nothing.
    for (uint32_t i = m_devices.GetSize(); i-- > 0;)
        m_devices[i]->Update();
    return bResult;
}

int32_t CNavalCockpit::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    const int32_t nResult = CNavalFormalComponent::AddToRenderCycle(camera, nVisibility, nLod);
    RenderList* pList = camera.GetRenderList();
    if (!IsInFocus() || !pList)
        return nResult;
    // A mark's own AddToRenderCycle adds nothing, so the marks have to be submitted from here.
    for (CDevice* pDevice : m_devices)
        for (CDevice::CControl* pControl : pDevice->GetControls())
            if (auto* pRadar = dynamic_cast<CDevice::CRadar*>(pControl))
                pRadar->SubmitMarks(*pList, CRootObject::Current());
    return nResult;
}

void CNavalCockpit::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->DrawQueuedItem(camera, pEffect, dwWord, dwSubset);
}

void CNavalCockpit::SetFocus(bool bOn)
{
    CNavalFormalComponent::SetFocus(bOn);
    if (!m_pMesh)
        return;
    // The parent checks make repeated calls harmless: a mesh already attached is not attached
    // twice.
    if (bOn && m_pMesh->GetParent() != this)
        AttachChild(m_pMesh);
    else if (!bOn && m_pMesh->GetParent() == this)
        DetachChild(m_pMesh);
}

CAbstract3DObject* CNavalCockpit::GetCameraObject() const
{
    return m_pMesh;
}
