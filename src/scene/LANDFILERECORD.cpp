/*
 * Turns a land record into a flat run of bytes and back, with each array stored as a byte count
 * followed by its raw elements. Write and Read must visit the fields in the same order, since
 * nothing in the bytes names them. The grid side is one setting shared by all records and must be
 * set before Write, which checks each grid against it.
 */
#include "scene/LANDFILERECORD.h"

#include <cstring>

namespace {

uint32_t& LandGridSideSetting()
{
    static uint32_t s_nSide = 0;
    return s_nSide;
}

void AppendLandBytes(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(p);
    out.insert(out.end(), pBytes, pBytes + n);
}

template <class T>
void AppendLandArray(std::vector<uint8_t>& out, const ARRAY<T>& a)
{
    const uint32_t nBytes = a.GetSize() * uint32_t(sizeof(T));
    AppendLandBytes(out, &nBytes, 4);
    if (nBytes)
        AppendLandBytes(out, a.GetData(), nBytes);
}

// A bounded reader over the record's bytes.
struct LandRecordCursor {
    const uint8_t* p;
    const uint8_t* pEnd;
    bool Take(void* pOut, size_t n)
    {
        if (size_t(pEnd - p) < n)
            return false;
        std::memcpy(pOut, p, n);
        p += n;
        return true;
    }
    template <class T>
    bool TakeArray(ARRAY<T>& a)
    {
        uint32_t nBytes = 0;
        // The count is in bytes and must be a whole number of elements: with 4-byte elements 12
        // gives three and 10 is refused. It is also held against the bytes left before the array
        // is sized, so a bad count cannot cause a huge allocation.
        if (!Take(&nBytes, 4) || nBytes % sizeof(T) != 0 || nBytes > size_t(pEnd - p))
            return false;
        a.SetSize(nBytes / uint32_t(sizeof(T)), false);
        return nBytes == 0 || Take(a.GetData(), nBytes);
    }
};

} // namespace

void LANDFILERECORD::SetGridSide(uint32_t nSide)
{
    LandGridSideSetting() = nSide;
}

uint32_t LANDFILERECORD::GetGridSide()
{
    return LandGridSideSetting();
}

bool LANDFILERECORD::Write(std::vector<uint8_t>& out) const
{
    // The product is 64-bit because a side of 65536 would wrap to 0 in 32 bits. Grids are checked
    // before the first append, so a refused record leaves the output as it was.
    const uint64_t nCells = uint64_t(GetGridSide()) * GetGridSide();
    for (const ARRAY<float>& grid : m_aGrids)
        if (grid.GetSize() != nCells)
            return false;
    AppendLandBytes(out, m_aValues, sizeof m_aValues);
    AppendLandBytes(out, m_aPair, sizeof m_aPair);
    for (const ARRAY<uint32_t>& a : m_aArrays)
        AppendLandArray(out, a);
    AppendLandBytes(out, &m_Bounds, sizeof m_Bounds);
    AppendLandArray(out, m_aRecords);
    AppendLandArray(out, m_aList);
    const uint32_t nGrids = m_aGrids.GetSize();
    AppendLandBytes(out, &nGrids, 4);
    for (const ARRAY<float>& grid : m_aGrids)
        AppendLandArray(out, grid);
    return true;
}

bool LANDFILERECORD::Read(const uint8_t* pData, size_t nSize, size_t& nUsed)
{
    LandRecordCursor cursor{pData, pData + nSize};
    bool bOk = cursor.Take(m_aValues, sizeof m_aValues) && cursor.Take(m_aPair, sizeof m_aPair);
    for (ARRAY<uint32_t>& a : m_aArrays)
        bOk = bOk && cursor.TakeArray(a);
    bOk = bOk && cursor.Take(&m_Bounds, sizeof m_Bounds) && cursor.TakeArray(m_aRecords) && cursor.TakeArray(m_aList);
    uint32_t nGrids = 0;
    // Each grid takes at least its 4-byte length.
    bOk = bOk && cursor.Take(&nGrids, 4) && uint64_t(nGrids) * 4 <= size_t(cursor.pEnd - cursor.p);
    if (bOk) {
        m_aGrids.SetSize(nGrids, false);
        for (ARRAY<float>& grid : m_aGrids)
            bOk = bOk && cursor.TakeArray(grid);
    }
    // Some fields may already hold new data by now, so a failed read resets the whole record.
    if (!bOk) {
        *this = LANDFILERECORD();
        nUsed = 0;
        return false;
    }
    nUsed = size_t(cursor.p - pData);
    return true;
}
