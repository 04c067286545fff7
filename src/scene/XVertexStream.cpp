/*
 * Finds elements in a vertex declaration, copies single elements out of the stream's bytes, and
 * extends the layout or the data. FindElement gives the offset and size that ReadElement takes.
 * AddElement changes the declaration and stride alone, so bytes already stored are not laid out
 * anew.
 */
#include "scene/XVertexStream.h"

#include "scene/VQChunk.h"

#include <algorithm>
#include <cstring>

int XVertexStream::FindElementOffset(uint8_t usage, uint8_t usageIndex) const
{
    for (const VertexElement& e : m_aDeclaration)
        if (e.Usage == usage && e.UsageIndex == usageIndex)
            return e.Offset;
    return -1;
}

XVertexStream::Span XVertexStream::FindElement(uint8_t usage, uint8_t usageIndex) const
{
    for (const VertexElement& e : m_aDeclaration)
        if (e.Usage == usage && e.UsageIndex == usageIndex)
            return {int(e.Offset), VERTEXDECLARATION::TypeSize(e.Type)};
    return {};
}

void XVertexStream::ReadElement(uint32_t v, const Span& element, void* pOut, uint32_t nBytes) const
{
    std::memset(pOut, 0, nBytes);
    if (!element.IsPresent())
        return;
    // Computed in 64 bits so that a large vertex index cannot wrap: with stride 32 and offset 12,
    // vertex 2 is read from byte 76.
    const uint64_t at = uint64_t(v) * m_wStride + uint64_t(element.nOffset);
    if (at >= m_aData.GetSize())
        return;
    // The smallest limit wins: an 8-byte element read into 12 bytes leaves the last 4 at the zeros
    // set above.
    const uint64_t n = std::min({uint64_t(nBytes), uint64_t(element.nSize), m_aData.GetSize() - at});
    std::memcpy(pOut, m_aData.GetData() + at, size_t(n));
}

void XVertexStream::AddElement(uint8_t usage, uint16_t stream, uint8_t type, uint16_t size)
{
    int nHighest = -1;
    for (const VertexElement& e : m_aDeclaration)
        if (e.Usage == usage)
            nHighest = std::max(nHighest, int(e.UsageIndex));
    m_aDeclaration.Add(VertexElement{stream, m_wStride, type, 0, usage, uint8_t(nHighest + 1)});
    m_wStride = uint16_t(m_wStride + size);
}

bool XVertexStream::AppendData(const XVertexStream& other)
{
    const uint32_t dwOld = m_aData.GetSize();
    const uint32_t dwMore = other.m_aData.GetSize();
    if (dwMore == 0)
        return true;
    // Copy first: the other stream may be this one.
    ARRAY<uint8_t> more(other.m_aData);
    m_aData.SetSize(dwOld + dwMore, true);
    std::memcpy(m_aData.GetData() + dwOld, more.GetData(), dwMore);
    return true;
}

void XVertexStream::Transfer(VQArchive& ar)
{
    VQChunk::TransferWord(m_wStride, ar);
    VQChunk::TransferString(2, m_sName, ar);
    VQChunk::TransferArray(3, m_aData, ar);
    VQChunk::TransferArray(4, m_aDeclaration, ar);
}
