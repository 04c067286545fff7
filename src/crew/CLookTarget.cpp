/*
 * Places look targets on an object's node, at an offset from an object, or at a fixed point.
 * Attached targets are owned by their queue and take their position from the parent at each
 * Update. Release and the destructor both leave the queue first, so it keeps no pointer to a dead
 * target.
 */
#include "crew/CLookTarget.h"

#include "crew/LookTargetQueue.h"

#include "config/FrameValues.h"
#include "world/CGameObject.h"

namespace {

constexpr uint32_t kLookAttachedFlags = CLookTarget::kOwned | CLookTarget::kWithPosition;

} // namespace

CLookTarget::CLookTarget(uint32_t dwFlags, float fDuration, int32_t nCamera)
    : m_nCamera(nCamera), m_dwFlags(dwFlags), m_fDuration(fDuration)
{
}

CLookTarget::CLookTarget(CAbstract3DObject& object, int nNode, float fDuration)
    : CLookTarget(kLookAttachedFlags, fDuration, 0)
{
    if (auto* pGameObject = dynamic_cast<CGameObject*>(&object))
        pGameObject->AttachChildToLocatorId(this, nNode);
    else
        object.AttachChild(this);
}

CLookTarget::CLookTarget(CAbstract3DObject& object, const float3& vcOffset, float fDuration)
    : CLookTarget(kLookAttachedFlags, fDuration, 0)
{
    // A starting value without the offset, used until the first Update.
    m_vcPosition = object.GetPosition();
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(vcOffset);
    SetLocalMatrix(mx);
    object.AttachChild(this);
}

CLookTarget::CLookTarget(const float3& vcPoint, uint32_t dwFlags, float fDuration)
    : CLookTarget(dwFlags, fDuration, 0)
{
    m_vcPosition = vcPoint;
}

CLookTarget::~CLookTarget()
{
    LeaveQueue();
}

void CLookTarget::LeaveQueue() noexcept
{
    if (LookTargetQueue* pQueue = m_pQueue) {
        // Cleared before Remove, so a call back into this method finds nothing left to do.
        m_pQueue = nullptr;
        pQueue->Remove(this);
    }
}

void CLookTarget::Release()
{
    LeaveQueue();
    CAbstract3DObject::Release();
}

bool CLookTarget::Update(const float4x3& mParentWorld)
{
    CAbstract3DObject::Update(mParentWorld);
    m_vcPosition = m_mxWorld.Translation() + CurrentFrame().vcOrigin;
    return true;
}

float3 CLookTarget::GetTargetPosition()
{
    return m_vcPosition;
}
