/*
 * Builds a cockpit device from its description: a mesh and a list of controls made by CreateItem.
 * LoadXml drops the controls it cannot use, loads the mesh and, for a radar device, hangs the
 * radar marks on it. The marks are then reachable both from the mesh and from their CRadar, so
 * either may go first.
 */
#include "naval/CNavalCockpitDevice.h"

#include "edax/RecordField.h"
#include "naval/CNavalCockpitRadar.h"
#include "world/CGameObject.h"

namespace navalcockpitdevice {

// A control of a kind the device does not know: read past, then dropped.
class IgnoredControl final : public CNavalCockpit::CDevice::CControl {
public:
    using CControl::CControl;
    void Update() override {}
    // The null type id is the sign by which LoadXml finds and drops this control.
    TypeId GetTypeId() const override { return nullptr; }
};

} // namespace navalcockpitdevice

const char CNavalCockpit::CDevice::CLight::TYPEID[] = "CNavalCockpit::CDevice::CLight::TYPEID";

CNavalCockpit::CDevice::CDevice(CNavalCockpit* pCockpit, int32_t nKind) : m_nKind(nKind), m_pCockpit(pCockpit) {}

CNavalCockpit::CDevice::~CDevice()
{
    // A mesh that hangs nowhere is the device's alone.
    if (m_pMesh && !m_pMesh->GetParent())
        m_pMesh->Release();
    // Marks may already have gone with the mesh; CRadar holds them through ObjectPtr and skips
    // those that come back null.
    DeleteControls();
}

void CNavalCockpit::CDevice::DeleteControls()
{
    for (CControl* pControl : m_controls)
        delete pControl;
    m_controls.SetSize(0);
}

void CNavalCockpit::CDevice::Transfer(EdaxArchive& ar)
{
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sLocator, "locator");
    RecordField(ar, m_sFocusLocator, "focus_locator");
    RecordField(ar, m_controls, "control");
}

EdaxStruct* CNavalCockpit::CDevice::CreateItem(const StringA& sClassId)
{
    StringA sKind = sClassId;
    sKind.MakeLower();
    if (sKind == "light")
        return new CLight(this);
    if (sKind == "radar")
        return new CRadar(this);
    return new navalcockpitdevice::IgnoredControl(this);
}

void CNavalCockpit::CDevice::LoadXml(XmlDocument& doc)
{
    DeleteControls();
    EdaxStruct::LoadXml(doc);
    ARRAY<CControl*> controls;
    for (CControl* pControl : m_controls) {
        if (pControl && pControl->GetTypeId())
            controls.Add(pControl);
        else
            delete pControl;
    }
    // No null entries remain, which Update relies on.
    m_controls = controls;
    // On a reload an attached old mesh is left to its parent.
    if (m_pMesh && !m_pMesh->GetParent())
        m_pMesh->Release();
    m_pMesh = m_sMesh.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    // Radar controls in a device of another kind keep their marks unattached.
    if (!m_pMesh || m_nKind != kRadar)
        return;
    for (CControl* pControl : m_controls)
        if (auto* pRadar = dynamic_cast<CRadar*>(pControl))
            for (CRadar::CRadarObject* pMark : pRadar->GetRadarObjects())
                m_pMesh->AttachChild(pMark);
}

void CNavalCockpit::CDevice::Update()
{
    for (uint32_t i = m_controls.GetSize(); i-- > 0;)
        m_controls[i]->Update();
}

void CNavalCockpit::CDevice::CControl::Transfer(EdaxArchive& ar)
{
    RecordField(ar, m_sName, "name");
}

void CNavalCockpit::CDevice::CLight::Transfer(EdaxArchive& ar)
{
    CControl::Transfer(ar);
    RecordField(ar, m_nEnabled, "enabled");
}

void CNavalCockpit::CDevice::CLight::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Any nonzero value counts as on: 5 and -1 both become 1.
    m_nEnabled = m_nEnabled != 0 ? 1 : 0;
}
