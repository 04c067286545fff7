/*
 * Keeps the list of grass and stone details and hands the environment's calls on to them. Loading
 * creates the details through CreateItem. Init and AddToRenderCycle then reach those that IsActive
 * accepts, while FreeResources and Clear reach the whole list, which this object owns.
 */
#include "environment/LandGadgets.h"

#include "config/ICamera.h"
#include "edax/EdaxObjectRef.h"
#include "edax/MemberKey.h"
#include "environment/LandEnvironment.h"

#include <cstring>

CEnvironmentObject::LandGadgetsObject::LandGadgetsObject()
{
    m_sName = "LandGadgets";
}

CEnvironmentObject::LandGadgetsObject::~LandGadgetsObject()
{
    Clear();
}

void CEnvironmentObject::LandGadgetsObject::Transfer(EdaxArchive& ar)
{
    MemberField(ar, m_eBehaviour, "m_eBehaviour", EDAX_F_FLAGS, StringA(kBehaviourFlags));
    // The old details are deleted before the list is read, as reading over their pointers would
    // lose them.
    if (!ar.IsWriting() && ar.GetDocument())
        Clear();
    MemberField(ar, m_vecDetails, "m_vecDetails");
}

EdaxStruct* CEnvironmentObject::LandGadgetsObject::CreateItem(const StringA& sClassId)
{
    if (std::strcmp(sClassId.c_str(), "Grass") != 0 && std::strcmp(sClassId.c_str(), "Stones") != 0)
        return nullptr;
    auto* pDetail = new CLandEnvironment(sClassId);
    pDetail->m_sClassId = sClassId;
    return pDetail;
}

void CEnvironmentObject::LandGadgetsObject::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    (void)dwFieldId;
    (void)pControl;
}

bool CEnvironmentObject::LandGadgetsObject::IsActive(const CAbstractLandEnvironment* pDetail) const
{
    // With a behaviour of 8, a detail of kind 16 gives 16 & 8 = 0 and stays idle.
    return pDetail && (pDetail->GetKind() & m_eBehaviour) != 0;
}

void CEnvironmentObject::LandGadgetsObject::Init()
{
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (IsActive(pDetail))
            pDetail->Init();
    m_vcLastEye = float3();
}

void CEnvironmentObject::LandGadgetsObject::FreeResources()
{
    // Inactive details are included, since the behaviour may have changed after Init built them.
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (pDetail)
            pDetail->FreeResources();
}

int32_t CEnvironmentObject::LandGadgetsObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (!(camera.GetPassFlags() & 0xFu))
        return 0;
    const float3 vcEye = camera.GetEyePosition();
    // The comparison is exact and one eye is remembered for all cameras, so two main-pass cameras
    // at different positions refresh the cells in turn.
    if (!(vcEye == m_vcLastEye)) {
        for (CAbstractLandEnvironment* pDetail : m_vecDetails)
            if (IsActive(pDetail))
                pDetail->OnCameraMoved(vcEye, camera);
        m_vcLastEye = vcEye;
    }
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        if (IsActive(pDetail))
            pDetail->AddToRenderCycle(camera, 1, -1);
    return 0;
}

void CEnvironmentObject::LandGadgetsObject::Clear()
{
    for (CAbstractLandEnvironment* pDetail : m_vecDetails)
        delete pDetail;
    m_vecDetails.Clear();
}
