#pragma once
// Builds triangle-list subsets of flat-shaded solids for generated meshes:
// every face gets its own corners, so normals stay sharp at the edges.

#include "scene/XSubset.h"

#include "core/Vector.h"

class SubsetBuilder {
public:
    // A subset on a node with the position, normal and texture-coordinate stream.
    SubsetBuilder(XSubset& subset, const char* pszName, const char* pszNode, const char* pszMaterial,
                  const char* pszTexture);

    // Corners counter-clockwise seen from the front; the normal is computed.
    void AddTriangle(const float3& a, const float3& b, const float3& c);
    // The same with the corners' own texture coordinates.
    void AddTriangle(const float3& a, const float3& b, const float3& c, const float2 (&uv)[3]);
    void AddQuad(const float3& a, const float3& b, const float3& c, const float3& d);
    void AddBox(const float3& vcMin, const float3& vcMax);
    // A wedge over the box: the top face full, the bottom edge drawn in to a
    // keel line along x at the bottom's centre (a hull's bow or a V section).
    void AddWedge(const float3& vcMin, const float3& vcMax);
    // A prism whose front end narrows to a point at x = front (a bow).
    void AddBow(const float3& vcMin, const float3& vcMax);

private:
    void AddCorner(const float3& p, const float3& n, const float2& uv);

    XSubset& m_subset;
};
