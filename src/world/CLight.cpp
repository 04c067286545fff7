/*
 * Keeps a light's enabled flag and its place in a root's light list in step. Enable only sets the
 * flag; Enrol does the listing, and RemoveFromScene undoes both.
 */
#include "world/CLight.h"

#include "core/State.h"
#include "world/CRootObject.h"

CLight::~CLight() {
    if (m_bEnabled != 0)
        RemoveFromScene();
}

bool CLight::TransferState(SaveLoadSystem::State* pState) {
    if (!CAbstract3DObject::TransferState(pState))
        return false;
    int32_t nEnabled = static_cast<int32_t>(m_bEnabled);
    // The flag keeps its value when the state transfers none.
    if (pState->TransferInt("m_bEnabled", &nEnabled))
        m_bEnabled = static_cast<uint32_t>(nEnabled);
    return true;
}

void CLight::Enable() {
    m_bEnabled = 1;
}

void CLight::RemoveFromScene() {
    m_bEnabled = 0;
    // The list the light enrolled in, which need not be the current root's
    // (two roots live across a mission switch).
    if (auto* pRoot = dynamic_cast<CRootObject*>(m_pEnrolledRoot.Get()))
        pRoot->RemoveLight(this);
    m_pEnrolledRoot.Reset();
}

bool CLight::Enrol() {
    if (m_bEnabled == 0 || !m_pParent)
        return false;
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return false;
    // After a change of root the light must leave the old list first, or both roots would hold it.
    if (m_pEnrolledRoot.Get() && m_pEnrolledRoot.Get() != pRoot)
        if (auto* pOld = dynamic_cast<CRootObject*>(m_pEnrolledRoot.Get()))
            pOld->RemoveLight(this);
    pRoot->AddLight(this);
    m_pEnrolledRoot.Reset(pRoot);
    return true;
}
