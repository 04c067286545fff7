#pragma once
// Land piece subsets for the land's tests: separate triangles with
// positions, up normals and texture coordinates.
#include "scene/XSubset.h"

#include <initializer_list>

namespace landtest {

struct Corner {
    float x, y, z;
    float u, v;
};

// Every three corners one triangle, in a subset of that layer name.
inline XSubset LandTriangles(const char* pszLayer, std::initializer_list<Corner> corners,
                             const char* pszMaterial = "LandTop")
{
    XSubset subset;
    subset.m_sName = pszLayer;
    subset.m_sMaterial = pszMaterial;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    for (const Corner& c : corners) {
        const float afVertex[8] = {c.x, c.y, c.z, 0, 1, 0, c.u, c.v};
        const auto* pBytes = reinterpret_cast<const uint8_t*>(afVertex);
        for (size_t i = 0; i < sizeof afVertex; ++i)
            stream.m_aData.Add(pBytes[i]);
        subset.m_aIndices.Add(subset.m_nVertexCount++);
    }
    return subset;
}

} // namespace landtest
