/*
 * Finds ground heights and corrects the camera eye with ray, sphere and capsule queries.
 * ResolveCameraCollision first raises a sunken eye, then tests the path from the previous eye; a
 * touch tries the ceiling before the ground, and whatever stays unresolved goes to the vertical
 * clearance test.
 */
#include "view/PolicyTracker.h"

#include "view/CameraCollisionQueries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float3 kTrackerDown{0.0f, -1.0f, 0.0f};
constexpr float3 kTrackerUp{0.0f, 1.0f, 0.0f};

int TrackerSign(float f) { return f > 0.0f ? 1 : (f < 0.0f ? -1 : 0); }

// Steps 2 and 3 of the collision test: the capsule touches something, and
// the eye is lifted under an overhang when a sphere fits below it.
bool TryCeiling(CameraCollisionQueries& q, const float3& p, float r, CameraCorrection& out)
{
    CameraCollisionQueries::Hit hit;
    if (!q.CastRay({p.x, p.y - 10.0f, p.z}, kTrackerUp, 20.0f, kCameraGroundMask, hit))
        return false;
    // The hit must lie above 5 and on the eye's side of height 0, so only eyes above 0 are ever
    // placed under a ceiling.
    if (TrackerSign(hit.vcPoint.y) != TrackerSign(p.y) || !(hit.vcPoint.y > 5.0f))
        return false;
    // Under a sloped surface the centre needs r / |normal.y| of vertical room to keep r from the
    // plane. With a hit at 20, r 3 and normal.y 0.5 the eye goes to 20 - 6 - 0.2 = 13.8.
    const float fCandidate = hit.vcPoint.y - r * SafeReciprocal(std::fabs(hit.vcNormal.y)) - 0.2f;
    const float3 c(p.x, fCandidate, p.z);
    if (q.OverlapsSphere(c, r, kCameraGroundMask))
        return false;
    out = {c, 1.0f};
    return true;
}

bool TryGround(CameraCollisionQueries& q, const float3& p, float r, CameraCorrection& out)
{
    CameraCollisionQueries::Hit hit;
    if (!q.CastRay({p.x, p.y + 200.0f, p.z}, kTrackerDown, 300.0f, kCameraGroundMask, hit))
        return false;
    // Ground across height 0 from the eye is refused, so this step does not carry the eye through
    // the water level.
    if (TrackerSign(hit.vcPoint.y) != TrackerSign(p.y))
        return false;
    out = {{p.x, hit.vcPoint.y + r * SafeReciprocal(std::fabs(hit.vcNormal.y)) + 0.2f, p.z}, 1.0f};
    return true;
}

CameraCorrection VerticalClearance(CameraCollisionQueries& q, const float3& p, float r)
{
    CameraCollisionQueries::Hit hit;
    // A cast that misses leaves its limit at -1000 or 1000, and for an eye within that range the
    // test below then corrects nothing.
    float fFloor = -1000.0f, fCeiling = 1000.0f;
    if (q.CastRay({p.x, p.y + 100.0f, p.z}, kTrackerDown, 150.0f, kCameraClearanceMask, hit))
        fFloor = hit.vcPoint.y + r;
    if (q.CastRay({p.x, p.y - 100.0f, p.z}, kTrackerUp, 150.0f, kCameraClearanceMask, hit))
        fCeiling = hit.vcPoint.y - r;
    if (fCeiling < p.y && p.y < fFloor) {
        // The eye is inside an object widened by r, and leaves by the nearer side. With the top at
        // 9, the underside at 2 and r 3 the limits are 12 and -1, so an eye at 10 goes up to 12. A
        // tie goes up.
        const float y = fFloor - p.y > p.y - fCeiling ? fCeiling : fFloor;
        return {{p.x, y, p.z}, 1.0f};
    }
    return {p, 0.0f};
}

} // namespace

float SampleGroundHeight(const float3& vcPoint)
{
    static constexpr float2 kOffsets[4] = {{-40.0f, -40.0f}, {-40.0f, 40.0f}, {40.0f, 40.0f}, {40.0f, -40.0f}};
    CameraCollisionQueries& q = CameraCollisionQueries::Current();
    float fSum = 0.0f;
    for (const float2& o : kOffsets) {
        CameraCollisionQueries::Hit hit;
        const float3 from(vcPoint.x + o.x, vcPoint.y + 1000.0f, vcPoint.z + o.y);
        const bool bHit = q.CastRay(from, kTrackerDown, 2000.0f, kCameraGroundMask, hit);
        // Hits at 10, -50 and 30 with one miss sum to 10 - 20 + 30 - 20 = 0, so a deep trench
        // pulls the mean down no further than a miss does.
        fSum += bHit ? std::max(hit.vcPoint.y, -20.0f) : -20.0f;
    }
    return fSum * 0.25f;
}

CameraCorrection ResolveCameraCollision(const float3& vcEye, const float3& vcPreviousEye, bool bWide)
{
    CameraCollisionQueries& q = CameraCollisionQueries::Current();
    const float r = bWide ? 10.0f : 3.0f;
    float3 p = vcEye;
    if (p.y < 0.0f) {
        CameraCollisionQueries::Hit hit;
        if (q.CastRay({p.x, p.y + 300.0f, p.z}, kTrackerDown, 500.0f, kCameraGroundMask, hit) && hit.vcPoint.y > p.y)
            p.y = hit.vcPoint.y;
    }
    CameraCorrection out;
    // The capsule spans the whole move from the previous eye, so thin geometry crossed between two
    // frames is noticed too.
    if (q.OverlapsCapsule(p, vcPreviousEye, r, kCameraGroundMask)) {
        if (TryCeiling(q, p, r, out) || TryGround(q, p, r, out))
            return out;
    }
    return VerticalClearance(q, p, r);
}
