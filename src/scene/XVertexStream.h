#pragma once
// One vertex stream of a subset: the layout of a vertex (Direct3D 9 vertex
// elements, without an end marker) and vertex count x stride bytes.

#include "scene/VQStruct.h"

#include "render/VERTEXDECLARATION.h"

#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>

class XVertexStream : public VQStruct {
public:
    // Element types and usages the mesh files use.
    enum Type : uint8_t { Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Color = 4 };
    enum Usage : uint8_t {
        Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, TexCoord = 5, Tangent = 6, Binormal = 7,
        ColorUsage = 10
    };

    uint16_t m_wStride = 0;                   // 1
    StringA m_sName;                          // 2: "", "PRT", "foam", "..._bs..."
    ARRAY<uint8_t> m_aData;                   // 3
    ARRAY<VertexElement> m_aDeclaration;      // 4

    // Where an element lies in a vertex and how many bytes its declared type
    // holds (0 for a type the format does not know).
    struct Span {
        int nOffset = -1;
        uint32_t nSize = 0;
        bool IsPresent() const noexcept { return nOffset >= 0; }
    };

    // The offset of the first element of that usage and usage index, or -1.
    int FindElementOffset(uint8_t usage, uint8_t usageIndex) const;
    // The same element with its size; absent: offset -1.
    Span FindElement(uint8_t usage, uint8_t usageIndex) const;
    // Vertex v's element into nBytes at pOut: what its declared type holds,
    // the rest zero. Nothing past the type or the stream's bytes is read, so
    // a layout that promises less than a reader wants cannot overrun.
    void ReadElement(uint32_t v, const Span& element, void* pOut, uint32_t nBytes) const;
    // Appends an element at the current stride; its usage index is one above
    // the highest of the same usage (0 for the first); the stride grows by size.
    void AddElement(uint8_t usage, uint16_t stream, uint8_t type, uint16_t size);
    // Appends the other stream's bytes (the layouts are taken to match).
    bool AppendData(const XVertexStream& other);

    void Transfer(VQArchive& ar) override;
};
