/*
 * Answers the camera's ray, sphere and capsule queries from the physics scene unless other queries
 * are installed. Callers go through Current, and each physics query fetches the scene again
 * instead of keeping a pointer to it.
 */
#include "view/CameraCollisionQueries.h"

#include "physics/PhysConvert.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Scene.h"

namespace {

// Not owned: whoever installs queries keeps them alive until they are replaced or Install is given
// null.
CameraCollisionQueries* g_pInstalledCameraQueries = nullptr;

rigid::Scene* CameraQueryScene()
{
    return PhysicsAPI::HasInstance() ? PhysicsAPI::Instance().GetScene() : nullptr;
}

} // namespace

CameraCollisionQueries& CameraCollisionQueries::Current()
{
    // One instance, built on the first call, so the storage of m_shapes is reused by later
    // queries.
    static PhysicsCameraQueries s_physicsCameraQueries;
    return g_pInstalledCameraQueries ? *g_pInstalledCameraQueries : s_physicsCameraQueries;
}

void CameraCollisionQueries::Install(CameraCollisionQueries* pQueries) { g_pInstalledCameraQueries = pQueries; }

bool PhysicsCameraQueries::CastRay(const float3& vcOrigin, const float3& vcDirection, float fLength, uint32_t dwMask,
                                   Hit& hit)
{
    const rigid::Scene* pScene = CameraQueryScene();
    if (!pScene)
        return false;
    rigid::RaycastHit result;
    // On a miss the caller's hit is left untouched.
    if (!pScene->raycastClosestShape(ToNxVec3(vcOrigin), ToNxVec3(vcDirection), dwMask, result, fLength))
        return false;
    hit.vcPoint = FromNxVec3(result.worldImpact);
    hit.vcNormal = FromNxVec3(result.worldNormal);
    return true;
}

bool PhysicsCameraQueries::OverlapsSphere(const float3& vcCentre, float fRadius, uint32_t dwMask)
{
    const rigid::Scene* pScene = CameraQueryScene();
    // One shape is enough for a yes or no, hence the limit of 1.
    return pScene && pScene->overlapSphereShapes(ToNxVec3(vcCentre), fRadius, dwMask, m_shapes, 1) > 0;
}

bool PhysicsCameraQueries::OverlapsCapsule(const float3& p0, const float3& p1, float fRadius, uint32_t dwMask)
{
    const rigid::Scene* pScene = CameraQueryScene();
    return pScene && pScene->overlapCapsuleShapes(ToNxVec3(p0), ToNxVec3(p1), fRadius, dwMask, m_shapes, 1) > 0;
}
