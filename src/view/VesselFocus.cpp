#include "view/VesselFocus.h"

#include "core/AABB.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace VesselFocus {

namespace {

constexpr float kTwoPi = 6.28318531f;

// The view's heading in turns, as the curve's keys count it; 0 (north)
// for a view straight up or down.
float HeadingOf(const float3& vcDirection)
{
    if (std::abs(vcDirection.x) < 1e-6f && std::abs(vcDirection.z) < 1e-6f)
        return 0.0f;
    return std::atan2(vcDirection.x, vcDirection.z) / kTwoPi;
}

} // namespace

float3 Centre(const float3& vcPoint, const CAbstractInteractiveObject* pVessel)
{
    if (!pVessel)
        return {vcPoint.x, 0.0f, vcPoint.z};
    const float3 vcAt = pVessel->GetPosition();
    const float3 vcVelocity = pVessel->GetVelocity();
    const float3 vcCentre{vcAt.x + kLeadSeconds * vcVelocity.x, 0.0f, vcAt.z + kLeadSeconds * vcVelocity.z};
    return IsValidFloat3(vcCentre) ? vcCentre : float3{vcAt.x, 0.0f, vcAt.z};
}

float Distance(const CAbstractInteractiveObject* pVessel)
{
    float fRadius = kDefaultRadius;
    if (pVessel) {
        // Its meshes' box as it lies, there from the moment it is loaded
        // (a preview is focused before its first step).
        AABB box;
        pVessel->GetLocalBounds(box);
        const float3 size = box.Size();
        const float fExtent = 0.5f * std::max({size.x, size.y, size.z});
        if (box.IsValid() && std::isfinite(fExtent) && fExtent > 0.0f)
            fRadius = 1.5f * fExtent;
    }
    return (fRadius + 10.0f) * 1.2f;
}

void Focus(CCamera& camera, const float3& vcPoint, CAbstractInteractiveObject* pVessel, float fBlend, bool bBind)
{
    if (!IsValidFloat3(vcPoint) || !std::isfinite(fBlend))
        return;
    CRootObject* pRoot = CRootObject::Current();
    auto* pPolicy = new CCameraPolicy_CurveLockOn(0.0f, true);
    pPolicy->m_root.Reset(pRoot);
    pPolicy->fStartTime = pPolicy->GetCurrentTime();
    if (bBind && pVessel) {
        pPolicy->SetTarget(pVessel);
    } else {
        pPolicy->m_target.SetPoint(Centre(vcPoint, pVessel));
        pPolicy->m_target.m_root.Reset(pRoot);
    }
    const float fBlendTime = std::max(fBlend, 0.0f);
    const float fHeading = fBlendTime > 0.0f ? HeadingOf(camera.GetLookVector()) : 0.0f;
    const float fDistance = Distance(pVessel);
    *pPolicy->m_aKeys.AddNew() = {0.0f, kElevation, fHeading, fDistance};
    *pPolicy->m_aKeys.AddNew() = {1.0f, kElevation, fHeading + 1.0f, fDistance};
    pPolicy->m_fDuration = kTurnSeconds;
    // The frame it fades in towards is there from the start.
    pPolicy->Update(camera);
    camera.PushPolicy(pPolicy, fBlendTime);
    if (camera.HasPolicyTracker())
        camera.TogglePolicyTracker();
}

} // namespace VesselFocus
