/*
 * Ties a part to its vessel, leaves it undrawn when it is too small on screen, and splits
 * fractional damage between the two. SetOwner stores the owner and hull part before attaching,
 * because AttachToOwner reads both. Attaching also caches the bounds that both render paths test.
 */
#include "naval/CNavalComponent.h"

#include "config/ICamera.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

CNavalComponent::CNavalComponent(CNavalObject* pOwner) : m_pOwner(pOwner) {}

void CNavalComponent::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, m_sComponentName, "name");
    RecordField(ar, m_sLocator, "locator");
    RecordField(ar, m_dwHullPart, "hull_part");
}

void CNavalComponent::AttachToOwner()
{
    if (!m_pOwner)
        return;
    GetLocalBounds(m_cachedBounds);
    m_pOwner->AttachToHullPart(*this, m_dwHullPart, m_sLocator);
}

void CNavalComponent::SetOwner(CNavalObject* pOwner, uint32_t dwHullPart)
{
    m_pOwner = pOwner;
    m_dwHullPart = dwHullPart;
    AttachToOwner();
}

bool CNavalComponent::IsLargeEnough(ICamera& camera) const
{
    const AABB& box = m_cachedBounds;
    // Bounds without extent on some axis, as before the first attachment, say nothing about size,
    // so the part is drawn.
    const bool bValid = box.m_vcMin.x < box.m_vcMax.x && box.m_vcMin.y < box.m_vcMax.y && box.m_vcMin.z < box.m_vcMax.z;
    if (!bValid)
        return true;
    const float3 vcCentre = GetPosition() + (box.m_vcMin + box.m_vcMax) * 0.5f;
    const float fRadius = std::sqrt(LengthSq(box.m_vcMax - box.m_vcMin)) * 0.5f;
    return !(camera.GetProjectedSize(vcCentre, fRadius) < GetMinScreenSize());
}

int32_t CNavalComponent::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (!IsLargeEnough(camera))
        return 0;
    return CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
}

void CNavalComponent::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    if (IsLargeEnough(camera))
        CAbstract3DObject::Render(camera, nVisibility, nLod, bCollect);
}

void CNavalComponent::TakeDamageFraction(float fFraction)
{
    if (m_pOwner) {
        const int32_t nType = m_pOwner->GetObjectType();
        // These types take 40% of the share: of 1000 initial points, a fraction of 0.1 costs 40
        // instead of 100. The vessel pays even when the part itself is locked.
        const bool bLarge = nType == 3 || nType == 4 || nType == 5 || nType == 7;
        const float b = bLarge ? 0.4f : 1.0f;
        m_pOwner->TakeDamage(b * m_pOwner->GetInitialHP() * fFraction, float3{});
    }
    if (IsDamageLocked())
        return;
    // A draw of 0 gives 0.8 and one of 32767 gives 1.0.
    const float fSpread = 0.8f + 0.2f * static_cast<float>(os::Random::Next()) / 32767.0f;
    const float fLoss = GetDamageFractionFactor() * GetInitialHP() * fFraction * fSpread;
    m_fHP = std::max(m_fHP - fLoss, 0.0f);
    OnDamageChanged();
}
