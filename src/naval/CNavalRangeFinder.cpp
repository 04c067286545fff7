/*
 * Turns a mesh about the vessel's vertical axis towards a world direction at a limited rate. Each
 * Update first picks a request, to aim or to return, and then takes one step of Turn, which moves
 * m_fAngle through TurnStep and places the mesh relative to the parent. The aim is kept in world
 * space and converted on every step, so it holds while the vessel itself turns.
 */
#include "naval/CNavalRangeFinder.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Matrix.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "naval/NavalServices.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const char CNavalRangeFinder::TYPEID[] = "CNavalRangeFinder::TYPEID";

namespace navalrangefinder {

constexpr float kPi = std::numbers::pi_v<float>;

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalRangeFinder(&owner);
}

// Brought into [-pi, pi] by one turn at most.
float Wrapped(float fAngle) noexcept
{
    // One turn is enough for TurnStep: the angle lies in [-pi, pi] and an aim target in [-pi/2,
    // 3pi/2], so their difference stays below 3pi. For example, 3.5 becomes about -2.783.
    return std::fabs(fAngle) > kPi ? fAngle - 2.0f * kPi * Sign(fAngle) : fAngle;
}

float4x3 TurnAboutVertical(float a) noexcept
{
    const float c = std::cos(a), s = std::sin(a);
    return {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {0.0f, 0.0f, 0.0f}};
}

} // namespace navalrangefinder

void CNavalRangeFinder::RegisterKind()
{
    CNavalObject::RegisterItem("range_finder", &navalrangefinder::Create);
}

CNavalRangeFinder::CNavalRangeFinder(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CNavalRangeFinder::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_fAngleVelocity, "angle_velocity");
    RecordField(ar, m_nBreakable, "breakable");
}

void CNavalRangeFinder::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // A negative rate would make TurnStep move away from its target.
    if (!std::isfinite(m_fAngleVelocity) || m_fAngleVelocity < 0.0f)
        m_fAngleVelocity = 0.0f;
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
}

void CNavalRangeFinder::RotateTo(const float2& vcDirection)
{
    const float fLength = std::sqrt(vcDirection.x * vcDirection.x + vcDirection.y * vcDirection.y);
    // The request is left as it was; when called from ChooseRequest that is kReturn, so a broken
    // direction sends the mesh back to rest.
    if (!std::isfinite(fLength))
        return;
    const float fScale = 1.0f / std::max(fLength, 1e-20f);
    m_vcAim = {vcDirection.x * fScale, vcDirection.y * fScale};
    m_nRequest = kAim;
}

bool CNavalRangeFinder::TurnStep(float& fAngle, float fTarget, float fMaxStep)
{
    // From 3.0 to -3.0 the plain difference is -6.0, wrapped to about 0.283, so the step goes up
    // through pi. The negated test below counts a NaN difference as arrived, which keeps it out of
    // fAngle.
    const float d = navalrangefinder::Wrapped(fTarget - fAngle);
    if (!(std::fabs(d) > kArrived))
        return true;
    fAngle = navalrangefinder::Wrapped(fAngle + Sign(d) * std::min(std::fabs(d), fMaxStep));
    return false;
}

void CNavalRangeFinder::ChooseRequest()
{
    // Return is the default that RotateTo overrides. The binocular view wins over the AI's target,
    // but both need the vessel to have an AI.
    m_nRequest = kReturn;
    if (!m_pOwner || !m_pOwner->GetAI())
        return;
    const FrameValues& frame = CurrentFrame();
    if (m_pOwner->IsInFocus() && NavalServices::Get().IsBinocularView() && frame.pCamera) {
        const float3 vcLook = frame.pCamera->GetLookVector();
        RotateTo({vcLook.x, vcLook.z});
    } else if (const CAbstractInteractiveObject* pTarget = m_pOwner->GetAI()->GetCurrentTarget()) {
        const float3 d = pTarget->GetPosition() - m_pOwner->GetPosition();
        RotateTo({d.x, d.z});
    }
}

bool CNavalRangeFinder::Update(const float4x3& mParentWorld)
{
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    ChooseRequest();
    const float fStep = CurrentFrame().fStep;
    Turn(mParentWorld, std::isfinite(fStep) && fStep > 0.0f ? m_fAngleVelocity * fStep : 0.0f);
    return bResult;
}

void CNavalRangeFinder::Turn(const float4x3& mParentWorld, float fStep)
{
    if (m_nRequest == kReturn) {
        if (TurnStep(m_fAngle, 0.0f, fStep)) {
            // The last bit, up to kArrived, is snapped away so that rest is exactly the identity.
            m_mxLocal = float4x3::Identity();
            m_fAngle = 0.0f;
            m_nRequest = kIdle;
        } else {
            m_mxLocal = navalrangefinder::TurnAboutVertical(m_fAngle);
        }
    } else if (m_nRequest == kAim) {
        // The aim taken into the parent's frame, a quarter turn off.
        const float3 l = TransformDirection({-m_vcAim.y, 0.0f, m_vcAim.x}, InverseAdjugate(mParentWorld));
        // The quarter turn is undone here. With an unrotated parent, an aim of (0, 1) gives
        // atan2(-1, 0) + pi/2 = 0, and (1, 0) gives pi/2.
        const float fTarget = std::atan2(l.x, l.z) + navalrangefinder::kPi * 0.5f;
        if (!TurnStep(m_fAngle, fTarget, fStep))
            m_mxLocal = navalrangefinder::TurnAboutVertical(m_fAngle);
    } else {
        return;
    }
    if (m_pMesh)
        m_pMesh->SetWorldMatrixRelative(m_mxLocal * mParentWorld);
}
