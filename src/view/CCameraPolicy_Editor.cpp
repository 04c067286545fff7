/*
 * Orbits a centre point, with yaw, pitch and distance as the lasting state from which the whole
 * frame is rebuilt at the end of each update. Mouse drags change the angles or the centre, while
 * the wheel and the zoom drag set a zoom velocity that is then integrated into the distance. The
 * wheel is read before the zoom drag is handled, so a drag in the same frame overrides it.
 */
#include "view/CCameraPolicy_Editor.h"

#include "config/FMIDeflection.h"
#include "config/ForumReader.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "core/Matrix.h"
#include "view/CameraPolicyInput.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kEditorPi = 3.14159265f;
constexpr float kEditorTwoPi = 6.28318531f;
} // namespace

CCameraPolicy_Editor::CCameraPolicy_Editor(float fStartTime) : CCameraPolicy(fStartTime)
{
    BuildPolicyInputBlock(m_input, "CCameraPolicy_Editor", {INPUT_DEFLECTION(3000, 1, 1012, -1, -1, -1)});
}

bool CCameraPolicy_Editor::ReadWheel()
{
    bool bWheel = false;
    ForumReader reader(m_input.m_dwChannel);
    ForumKind kind = nullptr;
    CForumMessage* pMessage = nullptr;
    // Messages are read until none is left and the last matching one decides. Only the sign of its
    // value counts, so a value of 3 zooms no faster than 1.
    while (reader.Next(kind, pMessage)) {
        if (kind != FCOM_INPUT_DEFLECTION || static_cast<const CFMIDeflection*>(pMessage)->m_dwCommand != 3000)
            continue;
        m_fZoomVelocity = static_cast<const CFMIDeflection*>(pMessage)->m_fValue > 0.0f ? 1.0f : -1.0f;
        m_fZoomSpeed = 100.0f;
        bWheel = true;
    }
    return bWheel;
}

void CCameraPolicy_Editor::Update(CCamera& camera)
{
    (void)camera;
    // The step is capped, so a one second stall zooms like a step of 0.05 seconds instead of
    // leaping.
    const float dt = std::min(CurrentFrame().fRealStep, 0.05f);
    const InputSystem* pInput = InputSystem::Instance();
    const float mx = pInput ? pInput->GetFrameDelta()[0] : 0.0f;
    const float my = pInput ? pInput->GetFrameDelta()[1] : 0.0f;
    vcDirection = TurnByDeflection(vcDirection, {1.0f, 1.0f});
    const auto button = [pInput](int n) { return pInput && pInput->GetInputValue(IMOUSE_KEY0 + n) != 0; };
    const bool bAlt = PolicyKeys::IsDown(kKeyLeftAlt, kKeyRightAlt);
    const bool bRotate = bAlt && button(0);
    const bool bPan = bAlt && button(2);
    const bool bZoomDrag = bAlt && button(1) && std::fabs(mx) > 0.001f;
    const bool bWheel = ReadWheel();
    if (bRotate) {
        // std::fmod keeps the sign of its input, so a negative yaw is lifted by a full turn: -0.5
        // becomes about 5.78.
        m_fYaw = std::fmod(m_fYaw + 2.0f * mx, kEditorTwoPi);
        if (m_fYaw < 0.0f)
            m_fYaw += kEditorTwoPi;
        m_fPitch = std::clamp(m_fPitch - 2.0f * my, -0.5f * kEditorPi, 0.5f * kEditorPi);
    }
    if (bPan) {
        const float3x3 R = RotationMatrixFromAngles(m_fYaw, m_fPitch, 0.0f);
        // Panning scales with the distance: at distance 10 a mouse delta of 0.1 shifts the centre
        // by 1 unit, at 100 by 10.
        m_vcCentre += R.Row(0) * (-m_fDistance * mx) + R.Row(1) * (-m_fDistance * my);
    }
    if (bZoomDrag) {
        m_fZoomVelocity = mx >= 0.0f ? -1.0f : 1.0f;
        m_fZoomSpeed = 10.0f;
    } else if (!bWheel) {
        // Without fresh input the velocity loses 4 per second, so it runs from 1 to 0 in about a
        // quarter of a second. The test against one step's loss stops it from swinging past zero.
        m_fZoomVelocity = std::fabs(m_fZoomVelocity) <= 4.0f * dt
            ? 0.0f
            : m_fZoomVelocity - std::copysign(4.0f * dt, m_fZoomVelocity);
    }
    // std::clamp needs its lower bound not to exceed the upper one; the inner max ensures that
    // when the two limits are set the wrong way round.
    m_fDistance = std::clamp(m_fDistance + m_fZoomSpeed * m_fZoomVelocity * dt, m_fMinDistance,
                             std::max(m_fMinDistance, m_fMaxDistance));
    if (PolicyKeys::IsDown(kKeyHome, INPUT_NONE))
        m_vcCentre = float3();
    const float3x3 R = RotationMatrixFromAngles(m_fYaw, m_fPitch, 0.0f);
    vcEye = m_vcCentre - R.Row(2) * m_fDistance;
    vcDirection = R.Row(2);
    vcUp = R.Row(1);
}
