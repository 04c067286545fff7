#pragma once
#include "core/Vector.h"

#include <cstdint>
#include <vector>

namespace rigid {
class Shape;
}

// The physics queries the camera's ground following and collision
// avoidance ask: the closest hit of a ray and whether a sphere or a capsule
// touches anything, both against collision-group masks. The physics scene
// answers unless a test installs its own.
class CameraCollisionQueries {
public:
    struct Hit {
        float3 vcPoint;
        float3 vcNormal;
    };

    virtual ~CameraCollisionQueries() = default;
    // The direction is of unit length; false on a miss.
    virtual bool CastRay(const float3& vcOrigin, const float3& vcDirection, float fLength, uint32_t dwMask,
                         Hit& hit) = 0;
    virtual bool OverlapsSphere(const float3& vcCentre, float fRadius, uint32_t dwMask) = 0;
    virtual bool OverlapsCapsule(const float3& p0, const float3& p1, float fRadius, uint32_t dwMask) = 0;

    // The installed queries, or those of the physics scene.
    static CameraCollisionQueries& Current();
    // Null goes back to the physics scene's.
    static void Install(CameraCollisionQueries* pQueries);
};

// The queries of the physics scene of PhysicsAPI; without a scene, nothing hits.
class PhysicsCameraQueries : public CameraCollisionQueries {
public:
    bool CastRay(const float3& vcOrigin, const float3& vcDirection, float fLength, uint32_t dwMask, Hit& hit) override;
    bool OverlapsSphere(const float3& vcCentre, float fRadius, uint32_t dwMask) override;
    bool OverlapsCapsule(const float3& p0, const float3& p1, float fRadius, uint32_t dwMask) override;

private:
    // Kept between frames so that the queries allocate nothing in steady state.
    std::vector<rigid::Shape*> m_shapes;
};
