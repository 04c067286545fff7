/*
 * Flies the eye freely: the mouse turns the direction, three input deflections move along the axes
 * of the turned frame, and the height is limited last. Suspended input skips the whole update,
 * height limits included.
 */
#include "view/CCameraPolicy_FreeLook.h"

#include "config/FrameValues.h"
#include "view/CameraCurves.h"
#include "view/CameraPolicyInput.h"
#include "view/PolicySurroundings.h"

#include <algorithm>
#include <cmath>

CCameraPolicy_FreeLook::CCameraPolicy_FreeLook(float fStartTime) : CCameraPolicy(fStartTime)
{
    BuildPolicyInputBlock(m_input, "CCameraPolicy_FreeLook",
                          {INPUT_DEFLECTION(3000, 97, -1, 2100, 31, 17), INPUT_DEFLECTION(3001, 65, -1, 2305, 30, 32),
                           INPUT_DEFLECTION(3002, 65, -1, -1, 209, 201)});
}

void CCameraPolicy_FreeLook::Update(CCamera& camera)
{
    (void)camera;
    if (m_bInputSuspended)
        return;
    vcDirection = TurnByDeflection(vcDirection, {1.0f, 1.0f});
    float fSpeed = kSpeed;
    if (PolicyKeys::IsDown(PolicyKeys::kLeftCtrl, PolicyKeys::kRightCtrl))
        fSpeed = kSlowSpeed;
    else if (PolicyKeys::IsDown(PolicyKeys::kLeftShift, PolicyKeys::kRightShift))
        fSpeed = kFastSpeed;
    // Real time drives the flight: a 0.02 second step at speed 50 moves 1 unit at full deflection
    // of 1.
    const float k = CurrentFrame().fRealStep * fSpeed;
    const float3x3 frame = OrientationFromDirection(vcUp, vcDirection);
    const float a = m_input.GetDeflectionValue(3001), b = m_input.GetDeflectionValue(3002),
                c = m_input.GetDeflectionValue(3000);
    // The three parts are simply added, so moving along two axes at once is faster than along one.
    const float3 vcMove = frame.Row(0) * (a * k) + frame.Row(1) * (b * k) + vcDirection * (c * k);
    if (IsValidFloat3(vcMove))
        vcEye += vcMove;
    // The player's camera stays a band above the sea: flown down into the
    // water it stops at the surface instead of diving through it.
    const float W = PolicyWaterBand();
    vcEye.y = std::max(vcEye.y, PolicyWaterHeight(vcEye.x, vcEye.z) + W);
    // Both limits use the position after the move, and the higher one wins: water limit 0.5 and
    // land at 3 put the eye no lower than 4.
    vcEye.y = std::max(vcEye.y, PolicyLandHeight(vcEye.x, vcEye.z) + 1.0f);
}
