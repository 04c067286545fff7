#pragma once
// Converts a mesh file of version 1 (no chunks: items one after another)
// into the records of the current format: levels and subsets with one vertex
// stream built field by field, the hierarchy and the node animations. Every
// count and string is checked against the bytes left.

#include "core/StringA.h"

#include <cstddef>
#include <cstdint>

class XMesh;

class Version1MeshReader {
public:
    Version1MeshReader(const uint8_t* pData, size_t nSize) : m_pBegin(pData), m_p(pData), m_pEnd(pData + nSize) {}

    // Reads after the format word; false for a short, inconsistent or
    // unsupported file (more than four weights per vertex).
    bool Read(XMesh& mesh);
    // Why Read failed, with the file offset.
    const StringA& GetFault() const { return m_sFault; }

private:
    bool ReadBytes(void* pOut, size_t n);
    bool ReadU32(uint32_t& v) { return ReadBytes(&v, 4); }
    bool ReadF32(float& v) { return ReadBytes(&v, 4); }
    bool ReadString(StringA& s);
    // A count whose elements take at least nMinBytes each must fit what is left.
    bool ReadCount(uint32_t& n, size_t nMinBytes);
    bool ReadNode(class XHierarchy& node, uint32_t nDepth);
    bool ReadSubset(class XSubset& subset);
    size_t Left() const { return size_t(m_pEnd - m_p); }
    // Keeps the first fault; always false.
    bool Refuse(const StringA& sWhat);
    // The file offset of the read position (the format word comes first).
    size_t Offset() const { return size_t(m_p - m_pBegin) + 4; }

    const uint8_t* m_pBegin;
    const uint8_t* m_p;
    const uint8_t* m_pEnd;
    StringA m_sFault;
};
