/*
 * Copies and transfers the land flag and the two circle trees, which the record owns. The flag
 * goes first because it decides whether the trees follow.
 */
#include "scene/XLandData.h"

#include "scene/VQChunk.h"

XLandData::XLandData(const XLandData& other) : VQStruct(other)
{
    *this = other;
}

XLandData& XLandData::operator=(const XLandData& other)
{
    if (this == &other)
        return *this;
    m_bHasLand = other.m_bHasLand;
    // Each copy gets trees of its own, since a unique_ptr cannot be shared; a missing tree stays
    // missing.
    m_pFirstTree = other.m_pFirstTree ? std::make_unique<LANDCIRCLENODE>(*other.m_pFirstTree) : nullptr;
    m_pSecondTree = other.m_pSecondTree ? std::make_unique<LANDCIRCLENODE>(*other.m_pSecondTree) : nullptr;
    return *this;
}

XLandData::~XLandData() = default;

void XLandData::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_bHasLand, ar);
    if (!m_bHasLand)
        return;
    // Reading needs objects to fill, so new trees replace any held before. Without them
    // TransferTree would read into its temporary and lose the data.
    if (ar.IsReading()) {
        m_pFirstTree = std::make_unique<LANDCIRCLENODE>();
        m_pSecondTree = std::make_unique<LANDCIRCLENODE>();
    }
    TransferTree(2, m_pFirstTree.get(), ar);
    TransferTree(3, m_pSecondTree.get(), ar);
}

void XLandData::TransferTree(uint16_t wTag, LANDCIRCLENODE* pTree, VQArchive& ar)
{
    if (pTree) {
        VQChunk::TransferStruct(wTag, *pTree, ar);
        return;
    }
    // A flagged record without a tree is written with an empty leaf, so the
    // file reads back whole.
    LANDCIRCLENODE empty;
    empty.m_bLeaf = 1;
    VQChunk::TransferStruct(wTag, empty, ar);
}
