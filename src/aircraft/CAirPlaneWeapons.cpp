// The bomb sockets of an aircraft: their accuracy, the bomb count and the
// target of the last bombing order; the component cache they are found in.
#include "aircraft/CAirPlane.h"

#include "aircraft/CAirPlanePart.h"
#include "core/Logger.h"
#include "weapons/CWeaponObject.h"

// Collected on first use and reused until CAirPlane::Update empties the list after losing the main
// part. An empty list is not remembered as a result, so the search is repeated on the next call.
const ARRAY<CAirPlaneComponent*>& CAirPlane::GetComponents()
{
    if (m_vecComponents.GetSize() == 0 && m_pPartMain)
        m_pPartMain->CollectComponents(m_vecComponents);
    return m_vecComponents;
}

// Returns whether a bomb weapon was found; Update repeats the call with the stored factor until
// one is. Index 0 sets the weapon's general factor, another index a single entry. A characteristic
// of 0.8 and a factor of 0.5 hand over 0.4.
bool CAirPlane::ApplyAccuracyFactor(float fFactor, int32_t nIndex)
{
    m_fAccuracyFactor = fFactor;
    // Stays zero until CountBombs next runs from the one-second timer in Update.
    m_nBombCount = 0;
    const float fValue = m_PlaneCharacteristics.m_fBombingAccuracyFactor * fFactor;
    bool bFound = false;
    for (const CAirPlaneComponent* pComponent : GetComponents()) {
        CWeaponObject* pWeapon = pComponent ? pComponent->GetBombWeapon() : nullptr;
        if (!pWeapon)
            continue;
        bFound = true;
        if (nIndex == 0)
            pWeapon->SetAccuracyFactor(fValue);
        else if (!pWeapon->SetAccuracyFactorAt(nIndex, fValue))
            Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                                   "Accuracy entry %d of airplane '%s' does not exist; ignored", int(nIndex),
                                   GetName().c_str());
    }
    return bFound;
}

void CAirPlane::CountBombs()
{
    m_nBombCount = 0;
    for (const CAirPlaneComponent* pComponent : GetComponents())
        if (const CWeaponObject* pWeapon = pComponent ? pComponent->GetBombWeapon() : nullptr)
            m_nBombCount += pWeapon->GetAmmoCount();
}

void CAirPlane::SetBombingTarget(CAbstractInteractiveObject* pTarget)
{
    m_pBombingTarget.Reset(pTarget);
}

void CAirPlane::ClearBombingTarget()
{
    m_pBombingTarget.Reset();
}

CAbstractInteractiveObject* CAirPlane::GetBombingTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pBombingTarget.Get());
}
