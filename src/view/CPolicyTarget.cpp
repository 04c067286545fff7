/*
 * Resolves a target to a world matrix, taken from a followed object or from a fixed local matrix,
 * and carries the link to a vessel through save and load as an object id. Saving walks up the
 * parents to find that vessel; loading reads the id back and looks it up among the current naval
 * objects, so the vessel must already be registered by then.
 */
#include "view/CPolicyTarget.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "view/CCamera.h"
#include "view/PolicyVesselSeam.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

CPolicyTarget::CPolicyTarget(const CPolicyTarget& other) : SaveLoadSystem::Saveable(other) { *this = other; }

CPolicyTarget& CPolicyTarget::operator=(const CPolicyTarget& other)
{
    if (this == &other)
        return *this;
    m_object = other.m_object;
    m_root = other.m_root;
    m_nLocator = other.m_nLocator;
    mxLocal = other.mxLocal;
    mxWorld = other.mxWorld;
    upObjectId = other.upObjectId;
    needSetupFocusComponent = other.needSetupFocusComponent;
    m_bFlatten = other.m_bFlatten;
    m_bKeepLastFrame = other.m_bKeepLastFrame;
    return *this;
}

void CPolicyTarget::SetPoint(const float3& vcPoint)
{
    m_object.Reset();
    mxLocal = float4x3::Identity();
    mxLocal.SetTranslation(vcPoint);
    // Set here as well, so that the point also holds when m_bKeepLastFrame makes GetWorldMatrix
    // return mxWorld untouched.
    mxWorld = mxLocal;
}

void CPolicyTarget::SetObject(CAbstract3DObject* pObject, CRootObject* pRoot)
{
    m_object.Reset(pObject);
    m_root.Reset(pRoot);
}

const float4x3& CPolicyTarget::GetWorldMatrix()
{
    CAbstract3DObject* pObject = m_object.Get();
    if (!pObject) {
        if (!m_bKeepLastFrame)
            mxWorld = mxLocal;
        return mxWorld;
    }
    float4x3 m = pObject->GetWorldMatrix();
    // The exact type match is what permits the static_cast; a negative or out-of-range locator
    // leaves the object's own matrix in use.
    if (pObject->GetTypeId() == CGameObject::TYPEID && m_nLocator >= 0) {
        const auto& nodes = static_cast<CGameObject*>(pObject)->GetNodeObjects();
        if (static_cast<uint32_t>(m_nLocator) < nodes.GetSize())
            m = nodes[static_cast<uint32_t>(m_nLocator)] * m;
    }
    m = mxLocal * m;
    if (m_bFlatten) {
        if (const auto* pCamera = dynamic_cast<const CCamera*>(CurrentFrame().pCamera)) {
            // Read before m is overwritten: the result has the camera's axes but the target's x
            // and z at height zero, so (5, 12, 7) becomes (5, 0, 7).
            const float3 t = m.Translation();
            m = pCamera->m_mxWorld;
            m.SetTranslation({t.x, 0.0f, t.z});
        } else {
            m.SetTranslation({m.Translation().x, 0.0f, m.Translation().z});
        }
    }
    mxWorld = m;
    return mxWorld;
}

void CPolicyTarget::RecordCarrier()
{
    // Cleared first, so a target without a vessel stores kNoVessel and BindCarrier later returns
    // without touching m_object.
    upObjectId = kNoVessel;
    needSetupFocusComponent = false;
    const CAbstract3DObject* pObject = m_object.Get();
    if (IsPolicyVessel(pObject)) {
        upObjectId = pObject->GetId();
        return;
    }
    for (const CAbstract3DObject* p = pObject ? pObject->GetParent() : nullptr; p; p = p->GetParent()) {
        if (IsPolicyVessel(p)) {
            upObjectId = p->GetId();
            // Marks that the target sat below the vessel; which part it was is not recorded, so
            // loading picks the vessel's focus component.
            needSetupFocusComponent = true;
            return;
        }
    }
}

void CPolicyTarget::BindCarrier()
{
    if (upObjectId == kNoVessel)
        return;
    CRootObject* pRoot = CRootObject::Current();
    WorldObjectRegistry::ObjectArray vessels;
    CollectObjectsOfType(WorldTypeIds::kNaval, vessels, 0xFFFFFFFFu);
    for (CAbstractInteractiveObject* pVessel : vessels) {
        if (pVessel->GetId() != upObjectId || (pRoot && pVessel->GetRoot() != pRoot))
            continue;
        // The vessel itself remains the target when there is no seam or it yields no focus
        // component.
        CAbstract3DObject* pTarget = pVessel;
        if (needSetupFocusComponent) {
            if (const PolicyVesselSeam* pSeam = PolicyVesselSeam::Current())
                if (CAbstract3DObject* pFocus = pSeam->GetFocusComponent(*pVessel))
                    pTarget = pFocus;
        }
        m_object.Reset(pTarget);
        m_root.Reset(pRoot);
        return;
    }
}

bool CPolicyTarget::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    const bool bSave = pState->GetDirection() == SaveLoadSystem::State::Save;
    if (bSave) {
        RecordCarrier();
        pState->SetMatrix("mxLocal", mxLocal);
        pState->SetMatrix("mxWorld", mxWorld);
    } else {
        pState->GetMatrix("mxLocal", mxLocal);
        pState->GetMatrix("mxWorld", mxWorld);
    }
    pState->TransferDword("upObjectId", &upObjectId);
    pState->TransferBool("needSetupFocusComponent", &needSetupFocusComponent);
    if (!bSave)
        BindCarrier();
    return true;
}
