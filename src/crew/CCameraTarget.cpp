/*
 * A look target that follows the camera: each query stores the current eye position and returns
 * it, and without a camera the last stored position is returned, so Update computes nothing.
 */
#include "crew/CCameraTarget.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "world/CRootObject.h"

CCameraTarget::CCameraTarget(float fDuration) : CLookTarget(kOwned | kWithPosition, fDuration, 1)
{
    // It lives with the scene it was made in.
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
}

bool CCameraTarget::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

float3 CCameraTarget::GetTargetPosition()
{
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        m_vcPosition = pCamera->GetEyePosition();
    return m_vcPosition;
}
