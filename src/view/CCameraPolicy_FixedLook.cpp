/*
 * Lifts the eye to one unit above the land when it is lower.
 */
#include "view/CCameraPolicy_FixedLook.h"

#include "view/PolicySurroundings.h"

#include <algorithm>

void CCameraPolicy_FixedLook::Update(CCamera& camera)
{
    (void)camera;
    vcEye.y = std::max(vcEye.y, PolicyLandHeight(vcEye.x, vcEye.z) + 1.0f);
}
