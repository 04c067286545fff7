// Hits on the base's body: the part whose locator box the hit's line enters
// takes the bullet or the collision.
#include "ambient/CBase.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "world/CGameObject.h"
#include "world/CInteractiveObjectComponent.h"
#include "world/HitSources.h"
#include "world/SegmentBox.h"

#include <algorithm>
#include <cmath>

namespace {

// A collider must be larger than this to reach a part.
constexpr float kMinCollisionSize = 8.0f;
// One thirty-second: a collider of size 64 searches with a box size of 2.
constexpr float kCollisionSizeScale = 0.03125f;
constexpr float kBulletSizeScale = 10.0f;

// Half mass times speed squared, scaled by the armor factor. The callers only compare it with 0,
// so a hit without speed or mass does nothing to a part.
float KineticEnergy(const IWeaponHit& hit)
{
    return std::fabs(0.5f * LengthSq(hit.GetVelocity()) * hit.GetMass() * hit.GetArmorFactor());
}

} // namespace

CInteractiveObjectComponent* CBase::FindHitComponent(const float3& vcPoint, const float3& vcDirection, float fSize,
                                                     float3& vcEntry)
{
    // The line runs this far both ways from the hit point, at least 200 for a unit direction, so
    // it can enter boxes on either side of the point.
    const float fReach = std::max(GetBoundingRadius(), kMinHitReach);
    // The segment in the base's own frame, where the boxes stand axis-aligned.
    float4x3 mToLocal;
    if (!Inverse(m_mxWorld, mToLocal))
        return nullptr;
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    const float3 a = TransformPoint(vcPoint - vcOrigin - vcDirection * fReach, mToLocal);
    const float3 b = TransformPoint(vcPoint - vcOrigin + vcDirection * fReach, mToLocal);
    // A part wins by distance only within four sizes of the hit point, which is 8 for a size of 2;
    // farther ones need the coin.
    float fBest = fSize * 4.0f;
    CInteractiveObjectComponent* pChosen = nullptr;
    for (auto* pNode = m_components.GetTail(); pNode; pNode = pNode->pPrev) {
        CInteractiveObjectComponent* pComponent = pNode->value;
        CGameObject* pHost = nullptr;
        int nNode = -1;
        if (!pComponent || !FindLocatorNode(*pComponent, pHost, nNode))
            continue;
        const float4x3 mNode = pHost->GetNodeMatrix(nNode) * mToLocal;
        const float3 c = mNode.Translation();
        const float3 h = (mNode.Row(0) + mNode.Row(1) + mNode.Row(2)) * fSize;
        // Rotated axes can sum to negative values; the absolute ones keep the box's lower corner
        // below its upper one.
        const float3 ha{std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
        float3 vcLocalEntry{};
        if (!armeddetail::SegmentEntersBox(a, b, c - ha, c + ha, vcLocalEntry))
            continue;
        const float3 vcWorldEntry = TransformPoint(vcLocalEntry, m_mxWorld) + vcOrigin;
        const float fDistance = Length(vcWorldEntry - vcPoint);
        const float u = ambient::RandUnit();
        // A part picked by the coin also sets the distance to beat, even when it is farther away
        // than the one before. Dead parts are never chosen.
        if (!pComponent->IsDead() && (fDistance < fBest || u > 0.5f)) {
            pChosen = pComponent;
            vcEntry = vcWorldEntry;
            fBest = fDistance;
        }
    }
    return pChosen;
}

void CBase::OnComponentEvent(CAbstractInteractiveObject* pOther, const float3& vcPoint, const float3& vcDirection,
                             const float3& vcNormal)
{
    (void)vcNormal;
    if (!pOther || pOther->IsDamageLocked())
        return;
    auto* pBullet = dynamic_cast<IBulletHit*>(pOther);
    auto* pHit = dynamic_cast<IWeaponHit*>(pOther);
    // An object that is no weapon hit searches with size 0 and cannot hurt a part, yet the damage
    // state is still refreshed below.
    const float fSize = (pHit ? pHit->GetSizeValue() : 0.0f) * kBulletSizeScale;
    float3 vcEntry{};
    CInteractiveObjectComponent* pComponent = FindHitComponent(vcPoint, vcDirection, fSize, vcEntry);
    // The part receives the point where the line enters its box, not the reported hit point.
    if (pComponent && pBullet && pHit && KineticEnergy(*pHit) != 0.0f)
        pComponent->OnBulletHit(pBullet, vcEntry);
    OnDamageChanged();
}

void CBase::OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint, const float3& vcDirection,
                               float fValue)
{
    if (!pHit || pHit->IsDamageLocked())
        return;
    // The base class handles every unlocked hit first; a collider of size 8 or less stops after
    // that and reaches no part.
    CArmedInteractiveObject::OnComponentDamaged(pHit, vcPoint, vcDirection, fValue);
    auto* pOther = dynamic_cast<IWeaponHit*>(pHit);
    if (!pOther || pOther->GetSizeValue() <= kMinCollisionSize)
        return;
    float3 vcEntry{};
    CInteractiveObjectComponent* pComponent =
        FindHitComponent(vcPoint, vcDirection, pOther->GetSizeValue() * kCollisionSizeScale, vcEntry);
    if (pComponent && KineticEnergy(*pOther) != 0.0f)
        pComponent->OnCollision(pOther, vcEntry);
    OnDamageChanged();
}
