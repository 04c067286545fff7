#include "naval/CNavalObject.h"

#include "physics/PhysActor.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace navalfoamspot {

float FiniteOr(float f, float fallback)
{
    return std::isfinite(f) ? f : fallback;
}

// How far the spot's effect has run: none while the hull's centre is above
// the sea, the critical progress once it is the critical depth down.
float SpotProgress(float fHeight, const NavalFoamSpotDescription& desc)
{
    const float fCritical = std::max(FiniteOr(desc.critical_progress, 0.0f), 0.0f);
    if (!(desc.critical_depth > 1e-6f))
        return fHeight < 0.0f ? fCritical : 0.0f;
    return FiniteOr(std::clamp(-fHeight / desc.critical_depth * fCritical, 0.0f, fCritical), 0.0f);
}

} // namespace navalfoamspot

void CNavalObject::MakeFoamSpots(const ARRAY<FoamSpot::Description>& descriptions)
{
    CWaterObject* pWater = CWaterObject::GetCurrent();
    if (!pWater)
        return;
    // A half fresh from a break has not measured its body yet.
    AABB bounds = GetPhysicsBounds();
    if (!bounds.IsValid() || !(LengthSq(bounds.Size()) > 0.0f)) {
        UpdatePhysicsBounds();
        bounds = GetPhysicsBounds();
    }
    const float3 vcExtents = bounds.IsValid() ? bounds.Size() : float3{};
    const CPhysActor* pHull = GetHullActor();
    const float3 vcCentre = pHull ? pHull->GetCMassLocalPosition() : m_vcInitialCOM;
    for (uint32_t i = descriptions.GetSize(); i-- > 0;) {
        const FoamSpot::Description& desc = descriptions[i];
        if (desc.water_effect.IsEmpty())
            continue;
        auto pSpot = std::make_unique<FoamSpot>();
        pSpot->desc = desc;
        pSpot->pVessel = this;
        const float2 vcTurn = desc.direction_offset;
        if (vcTurn.x != 1.0f || vcTurn.y != 0.0f) {
            pSpot->bOriented = true;
            pSpot->mOrientation = MatrixRotationY3x3(std::atan2(vcTurn.x, vcTurn.y));
        }
        pSpot->vcCentreOfMass = vcCentre;
        pSpot->vcExtents = float3{std::fabs(vcExtents.x), std::fabs(vcExtents.y), std::fabs(vcExtents.z)};
        const float3 vcAt = TransformPoint(vcCentre, GetLocalMatrix());
        WATER_EFFECT::Notify* pNotify = pWater->PlayWaterEffect(desc.water_effect, float2{vcAt.x, vcAt.z}, nullptr,
                                                                -1.0f, -1.0f, true, float3x3::Identity());
        // A started effect is the last running one.
        auto* pNode = pWater->m_lstRunningEffects.GetTail();
        if (!pNotify || !pNode || pNode->value.m_notify.p.get() != pNotify)
            continue;
        WATER_EFFECT& effect = pNode->value;
        FoamSpot* pFollowed = pSpot.get();
        sigc::connection connFrame =
            pNotify->signalFrame.connect([this, pFollowed](WATER_EFFECT* p) { UpdateFoamSpot(*pFollowed, *p); });
        sigc::connection connEnd = pNotify->signalEnd.connect([pFollowed](WATER_EFFECT*) { pFollowed->Forget(); });
        pSpot->Follow(*pWater, effect, connFrame, connEnd);
        UpdateFoamSpot(*pSpot, effect);
        m_foamSpots.push_back(std::move(pSpot));
    }
}

void CNavalObject::UpdateFoamSpot(FoamSpot& spot, WATER_EFFECT& effect)
{
    using namespace navalfoamspot;
    const float4x3& m = GetLocalMatrix();
    const float3 vcCentre = TransformPoint(spot.vcCentreOfMass, m);
    effect.vcPos = float2{vcCentre.x, vcCentre.z};

    // The vessel's heading about the vertical axis; a capsized hull's
    // forward axis points the other way round.
    const float3 vcForward = m.Row(2);
    float fAngle = std::atan2(vcForward.z, vcForward.x);
    if (m.Row(1).y < 0.0f)
        fAngle += std::numbers::pi_v<float>;
    float3x3 mTurn = MatrixRotationY3x3(-fAngle);
    if (spot.bOriented)
        mTurn = spot.mOrientation * mTurn;
    effect.m_mRotation = mTurn;
    effect.m_bRotate = true;

    // The hull's length as it lies on the sea, however it has tipped; never
    // narrower than the spot is wide.
    const float3 h = Normalize(float3{vcForward.x, 0.0f, vcForward.z});
    const float3& e = spot.vcExtents;
    const float3& k = spot.desc.scale_multiplier;
    float fLength = (std::fabs(Dot(m.Row(0), h) * e.x) + std::fabs(Dot(m.Row(1), h) * e.y) + Dot(vcForward, h) * e.z) *
                    k.z;
    const float fWidth = FiniteOr((e.x + e.y) * k.x * 0.5f, 0.0f);
    fLength = std::max(FiniteOr(fLength, 0.0f), fWidth);
    effect.vcScale = float3{fLength, FiniteOr(k.y, 0.0f), fWidth};

    effect.m_fProgress = SpotProgress(vcCentre.y, spot.desc);
}

void CNavalObject::ReleaseFoamSpot(FoamSpot& spot)
{
    spot.Stop();
}
