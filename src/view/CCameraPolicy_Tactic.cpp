/*
 * Keeps a focus point and a look direction, and hangs the eye at the focus minus the direction
 * times the view distance. Each Update first refreshes the area box when its timer is due, then
 * turns by the mouse while the middle button is held, and last either scrolls the focus or only
 * places the eye. Scrolling, zooming, turning and taking over from another camera all end in
 * PlaceEyeAt, so its validity check and height floor hold for each of them.
 */
#include "view/CCameraPolicy_Tactic.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "config/InputSystem.h"
#include "config/ProfileManager.h"
#include "config/Profile.h"
#include "core/State.h"
#include "view/CCamera.h"
#include "view/CameraPolicyInput.h"
#include "view/CameraPolicyNodes.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

// 4 ^ the profile's camera speed, times 16.
float TacticScrollSpeed()
{
    // With no profile the exponent stays 0 and the speed is 16; a camera speed of 1 gives 64, and
    // -1 gives 4.
    float fExponent = 0.0f;
    if (CProfileManager::HasInstance()) {
        if (RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile())
            fExponent = pProfile->GetData().userOptions.fCameraSpeed;
    }
    const float v = 16.0f * std::pow(4.0f, fExponent);
    // A huge exponent overflows to infinity, which would throw the focus out of the world, so the
    // plain 16 is used instead.
    return std::isfinite(v) ? v : 16.0f;
}

bool TacticMiddleButtonHeld()
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->GetInputValue(IMOUSE_KEY0 + 2) != 0;
}

} // namespace

CCameraPolicy_Tactic::CCameraPolicy_Tactic(float fStartTime) : CCameraPolicy(fStartTime)
{
    BuildPolicyInputBlock(m_input, "CCameraPolicy_Tactic", {INPUT_DEFLECTION(3000, 1, 1012, -1, 45, 44)});
    if (const IEnvironment* pEnvironment = CurrentFrame().pEnvironment) {
        const float E = pEnvironment->GetWaterClearance();
        // A clearance below 1 counts as 1, so the floor is at least 5; a clearance of 3 gives 1 +
        // 4 * 3 = 13. Without an environment or a finite value the member's default stays.
        if (std::isfinite(E))
            m_fMinEyeHeight = 1.0f + 4.0f * std::max(E, 1.0f);
    }
    vcEye.y = std::max(vcEye.y, m_fMinEyeHeight);
}

bool CCameraPolicy_Tactic::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCameraPolicy::TransferState(pState))
        return false;
    pState->TransferFloat("m_fViewDistance", &m_fViewDistance);
    pState->TransferFloat("m_fMinDistance", &m_fMinDistance);
    pState->TransferFloat("m_fMaxDistance", &m_fMaxDistance);
    TransferPolicyChild(pState, "m_limiter", m_limiter);
    TransferPolicyChild(pState, "m_target", m_target);
    return true;
}

void CCameraPolicy_Tactic::PlaceEyeAt(float fDistance)
{
    // The direction points from the eye to the focus, so subtracting it lifts the eye when looking
    // down: with a focus at height 0, direction y -0.6 and distance 100 the eye is at 60. An
    // invalid result leaves the old eye in place.
    const float3 F = m_target.GetWorldMatrix().Translation();
    const float3 vcNew = F - vcDirection * fDistance;
    if (!IsValidFloat3(vcNew))
        return;
    vcEye = vcNew;
    vcEye.y = std::max(vcEye.y, m_fMinEyeHeight);
}

void CCameraPolicy_Tactic::SetEye(const float3& vcNewEye)
{
    if (!IsValidFloat3(vcNewEye))
        return;
    // Only x and z are taken over: the focus keeps its height, and the eye's height follows from
    // direction and distance.
    float3 F = m_target.mxLocal.Translation();
    F.x = vcNewEye.x;
    F.z = vcNewEye.z;
    m_target.mxLocal.SetTranslation(F);
    PlaceEyeAt(std::min(m_fViewDistance, kMaxViewDistance));
}

void CCameraPolicy_Tactic::Aim(const float3& vcNewDirection)
{
    // The limits are not applied here, so callers pass the direction through m_limiter first.
    vcDirection = Normalize(vcNewDirection);
    PlaceEyeAt(std::min(m_fViewDistance, kMaxViewDistance));
}

void CCameraPolicy_Tactic::StartFrom(const CCamera& camera)
{
    const CCameraPolicy* pTop = camera.GetTopPolicy();
    // The type is checked before the cast, since the top policy may be of another kind.
    const auto* pPrevious = pTop && pTop->IsKindOf(TYPEID) ? static_cast<const CCameraPolicy_Tactic*>(pTop) : nullptr;
    float3 vcCentre = camera.GetTarget();
    m_fViewDistance = m_fMinDistance;
    if (pPrevious) {
        vcCentre = pPrevious->m_target.m_object ? pPrevious->m_target.mxWorld.Translation()
                                                : pPrevious->m_target.mxLocal.Translation();
        // The old distance is clamped to this view's own nearest distance; one that is not finite
        // leaves the nearest set above.
        if (std::isfinite(pPrevious->m_fViewDistance))
            m_fViewDistance = std::clamp(pPrevious->m_fViewDistance, m_fMinDistance, kMaxViewDistance);
    }
    // Equal zoom ends keep PlaceEye still, whatever the zoom's start time is.
    m_fZoomTarget = m_fZoomFrom = m_fViewDistance;
    if (IsValidFloat3(vcCentre))
        m_target.SetPoint({vcCentre.x, 0.0f, vcCentre.z});
    // A camera looking level or up (a lock-on behind a vessel) would leave
    // the eye skimming the waves.
    float3 d = camera.m_vcDirection;
    // A direction too short to normalise is replaced by +z, which the limiter then tilts.
    if (!IsValidFloat3(d) || Length(d) < 1e-6f)
        d = {0.0f, 0.0f, 1.0f};
    Aim(m_limiter.Apply(Normalize(d)));
}

void CCameraPolicy_Tactic::MoveFocus(const float2& vcStep)
{
    if (!std::isfinite(vcStep.x) || !std::isfinite(vcStep.y))
        return;
    float3 F = m_target.mxLocal.Translation();
    F.x += vcStep.x;
    F.z += vcStep.y;
    m_target.mxLocal.SetTranslation(F);
    PlaceEyeAt(std::min(m_fViewDistance, kMaxViewDistance));
}

void CCameraPolicy_Tactic::Zoom(float fStep)
{
    if (!std::isfinite(fStep))
        return;
    m_fZoomStartTime = CurrentFrame().fRealTime;
    // Steps add to the target, not to the distance reached so far: two quick steps from 70 aim at
    // 130 even if the view has only got to 80. The blend starts again from the current distance,
    // so nothing jumps.
    m_fZoomTarget += fStep * 30.0f;
    m_fMaxDistance = std::min(m_fMaxDistance, kMaxViewDistance);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; restored distances may be in any order.
    m_fZoomTarget = std::clamp(m_fZoomTarget, m_fMinDistance, std::max(m_fMinDistance, m_fMaxDistance));
    m_fZoomFrom = m_fViewDistance;
}

void CCameraPolicy_Tactic::PlaceEye()
{
    // Five times the elapsed time reaches 1 after 0.2 s: halfway through a zoom from 70 to 100 the
    // distance is 85.
    const float k = std::clamp((CurrentFrame().fRealTime - m_fZoomStartTime) * 5.0f, 0.0f, 1.0f);
    float d = m_fZoomFrom + (m_fZoomTarget - m_fZoomFrom) * k;
    m_fMaxDistance = std::min(m_fMaxDistance, kMaxViewDistance);
    d = std::clamp(d, m_fMinDistance, std::max(m_fMinDistance, m_fMaxDistance));
    if (std::isfinite(d))
        m_fViewDistance = d;
    PlaceEyeAt(m_fViewDistance);
}

void CCameraPolicy_Tactic::RefreshArea()
{
    constexpr uint32_t kMaxVessels = 50;
    std::vector<CAbstractInteractiveObject*>& vessels = m_areaVessels;
    vessels.clear();
    vessels.reserve(kMaxVessels);
    if (CollectObjectsOfType(WorldTypeIds::kNaval, vessels, kMaxVessels) == 0)
        return;
    // The box starts inside out, so the first visible vessel sets both corners: one at x 500 gives
    // 400 to 600.
    float3 lo(1000000.0f, 1000000.0f, 1000000.0f), hi(-1000000.0f, -1000000.0f, -1000000.0f);
    const float3 margin(100.0f, 100.0f, 100.0f);
    for (const CAbstractInteractiveObject* pVessel : vessels) {
        if (pVessel->GetSideVisibility(0) < 1)
            continue;
        const float3 p = pVessel->GetPosition();
        const float3 a = p - margin, b = p + margin;
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    m_vcAreaMin = lo;
    m_vcAreaMax = hi;
}

void CCameraPolicy_Tactic::Scroll(const CCamera& camera)
{
    const InputSystem* pInput = InputSystem::Instance();
    const bool bInput = pInput && !m_bInputSuspended;
    const auto held = [pInput, bInput](uint32_t dwCommand) {
        return bInput && pInput->IsKeyPairDown(PolicyCommandKeys::Get(dwCommand));
    };
    // Left wins over right, and forward over back, when both are held.
    const float sx = held(kCmdLeft) ? -1.0f : (held(kCmdRight) ? 1.0f : 0.0f);
    const float sz = held(kCmdForward) ? 1.0f : (held(kCmdBack) ? -1.0f : 0.0f);
    const float3 d = m_limiter.Apply(camera.m_vcDirection);
    if (d.y > 0.0f)
        Aim(d);
    const float2 f = Normalize(float2(d.x, d.z));
    // The heading turned a quarter to the right: looking along +z (0, 1) gives +x (1, 0).
    const float2 r = Normalize(float2(d.z, -d.x));
    float v = TacticScrollSpeed();
    if (held(kCmdFast))
        v *= 3.0f;
    else if (held(kCmdSlow))
        v *= 0.5f;
    MoveFocus((r * sx + f * sz) * v);
    // MoveFocus used the stored distance; this call lets a running zoom go on while scrolling.
    PlaceEye();
}

void CCameraPolicy_Tactic::Update(CCamera& camera)
{
    m_fRefreshTimer += CurrentFrame().fStep;
    if (m_fRefreshTimer > 0.25f) {
        RefreshArea();
        m_fRefreshTimer = 0.0f;
    }
    const bool bMouseLook = !m_bInputSuspended && TacticMiddleButtonHeld();
    // Set on each update, so that letting the button go also frees the mouse.
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetMouseCaptured(bMouseLook);
    if (bMouseLook)
        Aim(m_limiter.Apply(TurnByDeflection(vcDirection, {1.0f, 1.0f})));
    // While the map holds the keyboard the keys must not scroll, and a followed object fixes the
    // focus, but in both cases a zoom still has to advance.
    const bool bMapKeys = TacticalMapCapture::IsKeyboardHeld();
    if (m_target.m_object && !bMapKeys) {
        PlaceEye();
    } else if (bMapKeys) {
        const float3 d = m_limiter.Apply(camera.m_vcDirection);
        if (d.y > 0.0f)
            Aim(d);
        PlaceEye();
    } else {
        Scroll(camera);
    }
}
