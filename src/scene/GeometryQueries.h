#pragma once
// Free geometry tests of the collision surfaces: rays and segments against
// placed boxes, rays and spheres against triangles, and plane distances.

#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/Vector.h"

// A triangle's plane: unit normal (zero for a degenerate triangle), d with
// n . p + d = 0, its area and the lengths of edges 0-1, 1-2 and 2-0.
struct TRIANGLEPLANE {
    float3 vNormal;
    float fD = 0.0f;
    float fArea = 0.0f;
    float fEdge01 = 0.0f;
    float fEdge12 = 0.0f;
    float fEdge20 = 0.0f;
};

TRIANGLEPLANE ComputeTrianglePlane(const float3& a, const float3& b, const float3& c);

// Only the front face (seen against (C - A) x (B - A)) is hit; t must be > 0.
bool IntersectRayTriangle(const float3& a, const float3& b, const float3& c, const float3& origin, const float3& dir,
                          float& u, float& v, float& t, float3& point);

// |n . p - n . corner|, or -1 for a degenerate plane.
float DistanceToPlane(const TRIANGLEPLANE& plane, const float3& point, const float3& corner);
float SignedDistanceToPlane(const float3& normal, const float3& point, const float3& onPlane);
// Strictly inside, on the coordinate plane the normal picks.
bool IsPointInTriangle(const float3& point, const float3& a, const float3& b, const float3& c, const float3& normal);
bool SegmentTouchesSphere(const float3& s0, const float3& s1, const float3& centre, float fRadiusSq);
bool IntersectSphereTriangle(const TRIANGLEPLANE& plane, const float3& centre, const float3& a, const float3& b,
                             const float3& c, float fRadius, float fRadiusSq);

// A ray against a box placed by a matrix: the face where the ray enters (the
// nearest crossing at t > 0), its point in world space when asked.
bool IntersectRayBox(const AABB& box, const float4x3& placement, const float3& origin, const float3& dir,
                     float3* pHit);
// The segment from start to end; a hit only when the entry lies within it.
bool IntersectSegmentBox(const AABB& box, const float4x3& placement, const float3& end, const float3& start,
                         float3* pHit);
// The same with the start first, as the line-of-fire and torpedo-path tests ask.
bool SegmentIntersectsBox(const float3& start, const float3& end, const AABB& box, const float4x3& world,
                          float3* pEntry = nullptr);
