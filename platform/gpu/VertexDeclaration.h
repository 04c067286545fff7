/*
 * Describes a vertex layout as plain data: element records that hold their type and usage as raw
 * bytes, and a declaration that owns a list of them and hands it out read-only.
 */
#pragma once
// Direct3D 9 vertex elements and the GL attribute each one feeds. Programs
// bind their inputs to AttributeLocation(usage, index).

#include <cstdint>
#include <vector>

namespace gpu {

// Values count up from the first, so inserting or reordering a name renumbers those after it:
// DECLTYPE_D3DCOLOR is 4 and DECLTYPE_UNUSED is 17.
enum DeclType : uint8_t {
    DECLTYPE_FLOAT1 = 0, DECLTYPE_FLOAT2, DECLTYPE_FLOAT3, DECLTYPE_FLOAT4, DECLTYPE_D3DCOLOR, DECLTYPE_UBYTE4,
    DECLTYPE_SHORT2, DECLTYPE_SHORT4, DECLTYPE_UBYTE4N, DECLTYPE_SHORT2N, DECLTYPE_SHORT4N, DECLTYPE_USHORT2N,
    DECLTYPE_USHORT4N, DECLTYPE_UDEC3, DECLTYPE_DEC3N, DECLTYPE_FLOAT16_2, DECLTYPE_FLOAT16_4, DECLTYPE_UNUSED,
};
enum DeclUsage : uint8_t {
    DECLUSAGE_POSITION = 0, DECLUSAGE_BLENDWEIGHT, DECLUSAGE_BLENDINDICES, DECLUSAGE_NORMAL, DECLUSAGE_PSIZE,
    DECLUSAGE_TEXCOORD, DECLUSAGE_TANGENT, DECLUSAGE_BINORMAL, DECLUSAGE_TESSFACTOR, DECLUSAGE_POSITIONT,
    DECLUSAGE_COLOR, DECLUSAGE_FOG, DECLUSAGE_DEPTH, DECLUSAGE_SAMPLE,
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = DECLTYPE_FLOAT3;
    uint8_t method = 0;
    uint8_t usage = DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
};

// The highest slot AttributeLocation returns is 15 (TEXCOORD index 7 gives 8 + 7), which just fits
// this count.
constexpr int kMaxAttributes = 16;
constexpr int kMaxStreams = 16;

// -1 when the semantic has no attribute.
int AttributeLocation(uint8_t usage, uint8_t usageIndex);

class VertexDeclaration {
public:
    explicit VertexDeclaration(std::vector<VertexElement> elements) : m_elements(std::move(elements)) {}
    const std::vector<VertexElement>& GetElements() const { return m_elements; }

private:
    std::vector<VertexElement> m_elements;
};

} // namespace gpu
