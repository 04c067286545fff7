#pragma once
// One drawable piece of a level: its node, bones, material, textures, vertex
// streams and triangle-list indices.

#include "scene/XSubsetPRTInfo.h"
#include "scene/XVertexStream.h"

#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

// The colours and specular power of a fixed-function material.
struct XMaterialColors {
    float4 Diffuse{1, 1, 1, 1};
    float4 Ambient{1, 1, 1, 1};
    float4 Specular{0, 0, 0, 1};
    float4 Emissive{0, 0, 0, 1};
    float Power = 1.0f;
};

class XSubset : public VQStruct {
public:
    uint32_t m_dwUser0 = 0;            // run-time words, never stored
    uint32_t m_dwUser1 = 0;
    uint32_t m_dwUser2 = 0;
    StringA m_sNodeName;               // 1, trimmed after every transfer
    StringA m_sName;                   // 14
    ARRAY<StringA> m_aBoneNames;       // 2
    uint32_t nWeightsPerVertex = 0;    // 3
    StringA m_sMaterial;               // 4
    XMaterialColors m_Material;        // 5, 6, 7, 8 colours; 9 power
    ARRAY<StringA> m_aTextures;        // 10
    uint32_t m_nVertexCount = 0;       // 11
    ARRAY<XVertexStream> m_aStreams;   // 12, the first is the ordinary vertex data
    ARRAY<uint32_t> m_aIndices;        // 13
    XSubsetPRTInfo m_PrtInfo;          // 15

    // Joins a subset of the same layout: its indices (shifted by this vertex
    // count) and stream data are appended stream by stream.
    bool Append(const XSubset& other);

    void Transfer(VQArchive& ar) override;
};
