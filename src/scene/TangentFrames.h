#pragma once
// Tangent frames for subsets whose material needs them. The given normals
// are kept; a vertex whose triangles disagree on the tangent or binormal
// direction (a mirrored texture seam) is split, one copy per direction.

#include "core/Array.h"
#include "core/Vector.h"

class XSubset;

// Computes tangents and binormals into the first stream (appending float3
// elements when missing), splitting vertices where needed and rebuilding
// every stream. False, and nothing changed, unless tangent or binormal is
// missing while positions, normals and texture set 0 are present.
bool GenerateTangentFrames(XSubset& subset);

// One tangent per vertex, weighted by triangle and signed by handedness;
// the subset stays unchanged.
void ComputeSubsetTangents(ARRAY<float3>& out, const XSubset& subset);
