#pragma once
#include "core/Vector.h"

// How the vegetation texture lies over an island: u = a·x + b·z + c and
// v = d·x + e·z + f for a point (x, z) of the island's plane, and the
// rectangle of the plane that the texture's coordinates (from 0 up to their
// largest) cover. Built from one textured triangle of the mesh.
struct IslandVegetationMap {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    float d = 0.0f, e = 0.0f, f = 0.0f;
    float2 vcOrigin;  // where u and v take their smallest values
    float2 vcUEdge;   // the edge along which u grows
    float2 vcVEdge;   // the edge along which v grows

    // The exact affine map through the three points (x, z) with their
    // texture coordinates (u, v). Points on one line give a map of zeros.
    static IslandVegetationMap FromTriangle(const float2 (&positions)[3], const float2 (&uvs)[3]);
};
