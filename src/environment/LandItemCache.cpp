// The ".itm" cache of the item set: little-endian, written in one pass and
// read back in the same order. Every count is checked against the bytes
// that remain before anything is allocated for it.
#include "environment/LandItem.h"

#include "core/Logger.h"
#include "platform/os/Files.h"
#include "platform/os/MappedFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace itmcache {

// The bytes of a patch record without any vertex, index or grid.
constexpr size_t kSmallestPatch = 16 + 8 + 8 + 4 + 4 + 4 + 4 + 24 + 4 + 4 + 4;

// Shifting puts the lowest byte first whatever the machine's own byte order: 0x01020304 goes out
// as 04 03 02 01, which Reader::Word puts together again.
void PutWord(std::vector<uint8_t>& out, uint32_t dw)
{
    const uint8_t bytes[4] = {uint8_t(dw), uint8_t(dw >> 8), uint8_t(dw >> 16), uint8_t(dw >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t dw = 0;
    // The bits are copied, not the value converted, so a float comes back from the cache exactly
    // as it went in.
    std::memcpy(&dw, &f, 4);
    PutWord(out, dw);
}

void PutWords(std::vector<uint8_t>& out, const std::vector<uint32_t>& words)
{
    // The prefix is a length in bytes, as Reader::Array expects: three words are announced as 12.
    // The bare counts written elsewhere, such as those of patches and jitter offsets, are in
    // elements.
    PutWord(out, uint32_t(words.size() * 4));
    for (const uint32_t dw : words)
        PutWord(out, dw);
}

// A bounded reader: every read checks what is left.
class Reader {
public:
    Reader(const uint8_t* p, const uint8_t* pEnd) : m_p(p), m_pEnd(pEnd) {}

    size_t Left() const noexcept { return size_t(m_pEnd - m_p); }
    const uint8_t* Position() const noexcept { return m_p; }

    // A failed read leaves both the position and the caller's value as they were. The reads below
    // keep to the same pattern: check first, then advance, so m_p can't pass m_pEnd and Left()
    // can't wrap.
    bool Word(uint32_t& dw)
    {
        if (Left() < 4)
            return false;
        dw = uint32_t(m_p[0]) | uint32_t(m_p[1]) << 8 | uint32_t(m_p[2]) << 16 | uint32_t(m_p[3]) << 24;
        m_p += 4;
        return true;
    }
    bool Float(float& f)
    {
        uint32_t dw = 0;
        if (!Word(dw))
            return false;
        std::memcpy(&f, &dw, 4);
        return true;
    }
    bool Bytes(void* pOut, size_t n)
    {
        if (Left() < n)
            return false;
        // An empty vector may hand over a null pointer, which memcpy must not get even for zero
        // bytes.
        if (n > 0)
            std::memcpy(pOut, m_p, n);
        m_p += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        m_p += n;
        return true;
    }
    // A byte length, then that many bytes of elements of the given size;
    // the length must be a whole number of elements that the bytes hold.
    template <class T>
    bool Array(std::vector<T>& out)
    {
        uint32_t dwBytes = 0;
        // The length is tested before the resize, so a damaged prefix can't ask for a huge
        // allocation. For four-byte elements a length of 10 is refused, since 10 % 4 leaves 2.
        if (!Word(dwBytes) || dwBytes % sizeof(T) != 0 || dwBytes > Left())
            return false;
        // The elements are filled as raw bytes, so T must be trivially copyable.
        out.resize(dwBytes / sizeof(T));
        return Bytes(out.data(), dwBytes);
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_pEnd;
};

// Offsets of each level, then the total: ascending, the total that of the
// list they index.
bool OffsetsFit(const std::vector<uint32_t>& offsets, size_t nTotal)
{
    // An accepted list has at least the total in it, so it describes size() - 1 levels: {0, 40,
    // 60} is two levels over 60 elements. Together with the ascending order this keeps each offset
    // within the list.
    if (offsets.empty() || offsets.back() != nTotal)
        return false;
    for (size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] < offsets[i - 1])
            return false;
    return true;
}

} // namespace itmcache

// The order of these writes is the file format, and Read must change with it. The instances and
// the fade are not stored.
void LandItemPatch::Write(std::vector<uint8_t>& out) const
{
    using namespace itmcache;
    PutWord(out, dwLevel);
    PutWord(out, nItems);
    PutWord(out, nColumn);
    PutWord(out, nRow);
    PutFloat(out, vcCentre.x);
    PutFloat(out, vcCentre.y);
    PutWords(out, aVertexOffsets);
    PutWords(out, aIndexOffsets);
    // Each zero is the byte length of an empty list; Read takes the two as arrays and refuses the
    // patch if either holds something.
    PutWord(out, 0);
    PutWord(out, 0);
    for (const float3* p : {&box.m_vcMin, &box.m_vcMax}) {
        PutFloat(out, p->x);
        PutFloat(out, p->y);
        PutFloat(out, p->z);
    }
    // The vertices go out as they lie in memory, so the layout of LandItemVertex is part of the
    // format: a change to the struct makes older caches unreadable or wrong.
    PutWord(out, uint32_t(aVertices.size() * sizeof(LandItemVertex)));
    // An offset is kept instead of a pointer, because the resize may move the buffer.
    const size_t nAt = out.size();
    out.resize(nAt + aVertices.size() * sizeof(LandItemVertex));
    if (!aVertices.empty())
        std::memcpy(out.data() + nAt, aVertices.data(), aVertices.size() * sizeof(LandItemVertex));
    PutWords(out, aIndices);
    PutWord(out, uint32_t(aScaleGrids.size()));
    for (const std::vector<float>& grid : aScaleGrids) {
        PutWord(out, uint32_t(grid.size() * 4));
        for (const float f : grid)
            PutFloat(out, f);
    }
}

// On success p moves past the patch, ready for the next one. On failure p stays put but the patch
// may be half filled, so the caller has to discard it. nCells is the length each scale grid must
// have.
bool LandItemPatch::Read(const uint8_t*& p, const uint8_t* pEnd, uint32_t nCells)
{
    itmcache::Reader in(p, pEnd);
    // Two lists that are always written empty.
    std::vector<uint32_t> aUnused1;
    std::vector<uint32_t> aUnused2;
    uint32_t nGrids = 0;
    // The && chain reads strictly from left to right, in the order of Write, and stops at the
    // first field that fails.
    const bool bRead = in.Word(dwLevel) && in.Word(nItems) && in.Word(nColumn) && in.Word(nRow) &&
                       in.Float(vcCentre.x) && in.Float(vcCentre.y) && in.Array(aVertexOffsets) &&
                       in.Array(aIndexOffsets) && in.Array(aUnused1) && in.Array(aUnused2) &&
                       in.Float(box.m_vcMin.x) && in.Float(box.m_vcMin.y) && in.Float(box.m_vcMin.z) &&
                       in.Float(box.m_vcMax.x) && in.Float(box.m_vcMax.y) && in.Float(box.m_vcMax.z) &&
                       in.Array(aVertices) && in.Array(aIndices) && in.Word(nGrids);
    if (!bRead || !aUnused1.empty() || !aUnused2.empty() || aVertexOffsets.size() != aIndexOffsets.size() ||
        !itmcache::OffsetsFit(aVertexOffsets, aVertices.size()) ||
        !itmcache::OffsetsFit(aIndexOffsets, aIndices.size()))
        return false;
    // Every index stays inside its level's vertices.
    for (size_t l = 0; l + 1 < aIndexOffsets.size(); ++l) {
        // Indices count from the first vertex of their own level, as MergePatchLevels writes them.
        // With vertex offsets {0, 40, 60} the second level has 20 vertices, so index 19 passes and
        // 20 is refused.
        const uint32_t nLevelVertices = aVertexOffsets[l + 1] - aVertexOffsets[l];
        for (uint32_t i = aIndexOffsets[l]; i < aIndexOffsets[l + 1]; ++i)
            if (aIndices[i] >= nLevelVertices)
                return false;
    }
    // Each grid takes at least its four-byte length, so 40 remaining bytes can hold no more than
    // 10 grids.
    if (nGrids > in.Left() / 4)
        return false;
    aScaleGrids.assign(nGrids, {});
    for (std::vector<float>& grid : aScaleGrids)
        if (!in.Array(grid) || grid.size() != nCells)
            return false;
    // These two are not in the file; resetting them keeps a reused patch from holding on to old
    // values.
    aInstances.clear();
    fFade = 0.0f;
    p = in.Position();
    return true;
}

std::vector<uint8_t> CLandItem::EncodeItemCache() const
{
    using namespace itmcache;
    std::vector<uint8_t> out;
    PutFloat(out, m_vcCentre.x);
    PutFloat(out, m_vcCentre.y);
    PutFloat(out, m_vcCellSize.x);
    PutFloat(out, m_vcCellSize.y);
    PutWord(out, uint32_t(m_aJitter.size()));
    for (const std::vector<float2>& jitter : m_aJitter) {
        PutWord(out, uint32_t(jitter.size()));
        for (const float2& offset : jitter) {
            PutFloat(out, offset.x);
            PutFloat(out, offset.y);
        }
    }
    PutWord(out, uint32_t(m_aPatches.size()));
    for (const std::unique_ptr<LandItemPatch>& pPatch : m_aPatches)
        pPatch->Write(out);
    return out;
}

// Everything is read into locals and moved into the members only at the end, so a refused cache
// leaves the current item set untouched.
bool CLandItem::DecodeItemCache(const uint8_t* pData, size_t nSize)
{
    if (!pData)
        return false;
    itmcache::Reader in(pData, pData + nSize);
    float2 vcCentre;
    float2 vcCellSize;
    uint32_t nKinds = 0;
    if (!in.Float(vcCentre.x) || !in.Float(vcCentre.y) || !in.Float(vcCellSize.x) || !in.Float(vcCellSize.y) ||
        !in.Word(nKinds) || nKinds > in.Left() / 4)
        return false;
    std::vector<std::vector<float2>> aJitter(nKinds);
    uint32_t nCells = 0;
    for (std::vector<float2>& jitter : aJitter) {
        uint32_t n = 0;
        // The first list sets the cell count and the others must match it. It is recognised by its
        // address, because nCells is still 0 at that point. Eight is the size of one offset, two
        // floats.
        if (!in.Word(n) || n > in.Left() / 8 || (&jitter != &aJitter[0] && n != nCells))
            return false;
        nCells = n;
        jitter.resize(n);
        if (!in.Bytes(jitter.data(), size_t(n) * 8))
            return false;
    }
    uint32_t nPatches = 0;
    // The smallest patch is 84 bytes, counting the one entry each offset list must have, so 1000
    // remaining bytes allow at most 11 patches.
    if (!in.Word(nPatches) || nPatches > in.Left() / itmcache::kSmallestPatch)
        return false;
    std::vector<std::unique_ptr<LandItemPatch>> aPatches;
    aPatches.reserve(nPatches);
    const uint8_t* p = in.Position();
    const uint8_t* pEnd = pData + nSize;
    uint32_t nItems = 0;
    for (uint32_t i = 0; i < nPatches; ++i) {
        auto pPatch = std::make_unique<LandItemPatch>();
        // Each patch needs one scale grid per kind, the same number as there are jitter lists.
        if (!pPatch->Read(p, pEnd, nCells) || pPatch->aScaleGrids.size() != nKinds)
            return false;
        nItems += pPatch->nItems;
        aPatches.push_back(std::move(pPatch));
    }
    // Bytes left over after the last patch mean the data doesn't have this format, so the whole
    // cache is refused.
    if (p != pEnd)
        return false;
    m_vcCentre = vcCentre;
    m_vcCellSize = vcCellSize;
    m_aJitter = std::move(aJitter);
    m_aPatches = std::move(aPatches);
    m_nItems = nItems;
    return true;
}

bool CLandItem::SaveItemCache(const StringA& sPath) const
{
    const std::vector<uint8_t> bytes = EncodeItemCache();
    const std::string sFile(sPath.c_str());
    const size_t nSlash = sFile.find_last_of("/\\");
    // A slash at the very start names the root, which needs no creating. For "cache/map/a.itm" the
    // folder made is "cache/map".
    if (nSlash != std::string::npos && nSlash > 0)
        os::CreateFolders(sFile.substr(0, nSlash));
    return os::WriteFileWhole(sPath.c_str(), bytes.data(), bytes.size());
}

bool CLandItem::LoadItemCache(const StringA& sPath)
{
    os::MappedFile file;
    // A file that can't be opened is the ordinary case of no cache yet, so it returns without a
    // message; only one that opens and fails to decode is logged.
    if (sPath.IsEmpty() || file.Open(sPath.c_str()) != os::MappedFile::Result::Opened)
        return false;
    if (!DecodeItemCache(file.Data(), file.Size())) {
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "Item cache '%s' is broken; the items are placed again", sPath.c_str());
        return false;
    }
    return true;
}
