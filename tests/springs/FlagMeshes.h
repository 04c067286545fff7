#pragma once
// Flag meshes built in memory: a base subset of quads in the x-y plane and
// blend-shape subsets whose 24-byte streams push every vertex along z.
#include "scene/XMesh.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace flagtest {

// The first level's subsets by name: the first is the base (nVertices
// vertices, two triangles per four), the others carry a stream named after
// them that moves each vertex by (0, 0, z) with z its position in the list.
inline XMesh MakeFlagMesh(std::initializer_list<const char*> names, uint32_t nVertices = 4)
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    float fShift = 0.0f;
    bool bFirst = true;
    for (const char* pszName : names) {
        XSubset& subset = *level.m_aSubsets.AddNew();
        subset.m_sName = pszName;
        subset.m_nVertexCount = nVertices;
        XVertexStream& stream = *subset.m_aStreams.AddNew();
        if (bFirst) {
            stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
            stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
            stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
            stream.m_aData.SetSize(nVertices * 32);
            for (uint32_t v = 0; v < nVertices; ++v) {
                const float fields[8] = {float(v % 2), -float((v / 2) % 2), 0.0f, 0.0f, 0.0f, -1.0f,
                                         float(v % 2), float((v / 2) % 2)};
                std::memcpy(stream.m_aData.GetData() + v * 32, fields, 32);
            }
            for (uint32_t q = 0; q + 3 < nVertices; q += 4)
                for (uint32_t i : {0u, 1u, 3u, 0u, 3u, 2u})
                    subset.m_aIndices.Add(q + i);
            bFirst = false;
        } else {
            stream.m_sName = pszName;
            stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
            stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
            const float fields[6] = {0.0f, 0.0f, fShift, 0.0f, 0.0f, 0.0f};
            stream.m_aData.SetSize(nVertices * 24);
            for (uint32_t v = 0; v < nVertices; ++v)
                std::memcpy(stream.m_aData.GetData() + v * 24, fields, 24);
        }
        fShift += 1.0f;
    }
    return mesh;
}

// An animation whose keys, 0.5 s apart, each name the listed targets.
inline void AddFlagAnimation(XMesh& mesh, const char* pszName, std::vector<std::vector<const char*>> keys,
                             float fRate = 1.0f)
{
    XAnimation& animation = *mesh.m_aAnimations.AddNew();
    animation.m_sName = pszName;
    animation.m_fSpeed = fRate;
    float fTime = 0.0f;
    for (const auto& targets : keys) {
        XBSKey& key = *animation.m_aBlendShapeKeys.AddNew();
        key.m_fTime = fTime;
        fTime += 0.5f;
        for (const char* pszTarget : targets) {
            XBShapeNode& node = *key.m_aTargets.AddNew();
            node.m_sName = pszTarget;
            node.m_fWeight = 1.0f;
        }
    }
}

} // namespace flagtest
