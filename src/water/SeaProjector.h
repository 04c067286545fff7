#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

class ICamera;

// The map of the projected sea's fixed grid, (u, v) in [0, 1]^2, onto the
// quadrilateral of the sea plane the camera sees, recomputed for every camera
// pass. Plane coordinates (x, z) are those of the camera's view-projection
// pair: game coordinates less the camera's relative origin.
struct SEA_PROJECTOR {
    // Rows: the camera's horizontal forward direction F, then the side S.
    float2 vcForward[2];
    // 1 and 2 on the near edge, 0 and 3 on the far edge; 0 and 1 on the side
    // of negative side coordinates.
    float2 vcCorners[4];
    // Unit direction from corner 2 to corner 3; the next update's margin reads it.
    float2 vcSideDir;
    // The eye (x, z) the quadrilateral was fitted around.
    float2 vcEye;
    float fHorizon = 0.0f;
    // Grid to plane for row vectors: (u, v', 1) x M = (x w, z w, w).
    float3x3 mxProj;
    float3x3 mxInvProj;
    // Row map v' = (a v) / (b v + 1) as (a, b, 0, 1), and its inverse.
    float4 vcHorizonProj;
    float4 vcInvHorizonProj;
    // Distance of the near edge's midpoint from the plane origin.
    float fMinSeaDistance = 0.0f;
};

// The process-wide projector; main thread only.
SEA_PROJECTOR& SeaProjector();

// Most points the slab intersections can yield: three planes, twelve edges.
constexpr uint32_t kMaxSlabPoints = 36;

// Recomputes the projector for the camera, with the displaced surface between
// y = -h and y = +h. False when no sea can be seen (the values may then be
// partly rewritten).
bool UpdateSeaProjector(const ICamera& camera, float h, float fMinAspect);

void ComputeSeaRotation(float fx, float fz);
// The near distance of the camera's perspective projection; 0 without one.
float CameraNearDistance(const ICamera& camera);
// Appends the crossings of the view box's twelve edges with the plane
// y = -level, keeping (x, z); never beyond kMaxSlabPoints.
void CollectSlabPoints(const float4x4& mxInverseViewProjection, float level, float2* pPoints, uint32_t& count);
// Fits the corners around the eye from the points, with the current rotation.
bool FitSeaTrapezoid(const float2& vcEye, const float2* pPoints, uint32_t count);
// A near edge shorter than 5 h is centred at that length; one collapsed to a
// point becomes 2 long, parallel to the far edge.
void WidenSeaNearEdge(float h);
// The matrices, row maps and distances from the corners and fHorizon.
void BuildSeaProjector();
// The projective map of the unit square: (0, 0) to c1, (1, 0) to c2,
// (1, 1) to c3, (0, 1) to c0.
float3x3 SquareToQuad(const float2& c0, const float2& c1, const float2& c2, const float2& c3);

// The row maps of the current projector: grid row v to the quadrilateral's
// v', and back.
float SeaRowToQuad(float v);
float SeaQuadToRow(float vq);
// Grid (u, v) to the plane through the current projector.
float2 SeaGridToPlane(float u, float v);
// The plane to grid (u, v'), before the inverse row map.
float2 SeaPlaneToQuad(const float2& p);
