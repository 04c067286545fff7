#include "scene/LANDCIRCLENODE.h"

#include "scene/VQChunk.h"

LANDCIRCLENODE::LANDCIRCLENODE(const LANDCIRCLENODE& other) : VQStruct(other)
{
    *this = other;
}

LANDCIRCLENODE& LANDCIRCLENODE::operator=(const LANDCIRCLENODE& other)
{
    if (this == &other)
        return *this;
    m_fRadius = other.m_fRadius;
    m_fRadiusSq = other.m_fRadiusSq;
    m_vCentre = other.m_vCentre;
    m_bLeaf = other.m_bLeaf;
    m_Face = other.m_Face;
    m_pChild0 = other.m_pChild0 ? std::make_unique<LANDCIRCLENODE>(*other.m_pChild0) : nullptr;
    m_pChild1 = other.m_pChild1 ? std::make_unique<LANDCIRCLENODE>(*other.m_pChild1) : nullptr;
    RebuildFaceList();
    return *this;
}

LANDCIRCLENODE::~LANDCIRCLENODE() = default;

void LANDCIRCLENODE::RebuildFaceList()
{
    m_aFaces.SetSize(0);
    if (m_bLeaf) {
        m_aFaces.Add(&m_Face);
        return;
    }
    uint32_t nTotal = 0;
    for (const auto* pChild : {m_pChild0.get(), m_pChild1.get()})
        nTotal += pChild ? pChild->m_aFaces.GetSize() : 0;
    m_aFaces.Reserve(nTotal);
    for (const auto* pChild : {m_pChild0.get(), m_pChild1.get()})
        if (pChild)
            for (LANDFACE* pFace : pChild->m_aFaces)
                m_aFaces.Add(pFace);
}

void LANDCIRCLENODE::TransferChild(uint16_t wTag, std::unique_ptr<LANDCIRCLENODE>& pChild, VQArchive& ar)
{
    if (pChild) {
        VQChunk::TransferStruct(wTag, *pChild, ar);
        return;
    }
    // An inner node missing a child is written with an empty one, so the
    // file still reads back as a whole tree.
    LANDCIRCLENODE empty;
    empty.m_bLeaf = 1;
    VQChunk::TransferStruct(wTag, empty, ar);
}

void LANDCIRCLENODE::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_fRadius, ar);
    VQChunk::TransferFloat2(2, m_vCentre, ar);
    VQChunk::TransferDword(3, m_bLeaf, ar);
    if (ar.IsReading()) {
        m_pChild0.reset();
        m_pChild1.reset();
        m_fRadiusSq = m_fRadius * m_fRadius;
        m_aFaces.SetSize(0);
        if (!m_bLeaf) {
            m_pChild0 = std::make_unique<LANDCIRCLENODE>();
            m_pChild1 = std::make_unique<LANDCIRCLENODE>();
        }
    }
    if (m_bLeaf) {
        VQChunk::TransferStruct(6, m_Face, ar);
    } else {
        TransferChild(4, m_pChild0, ar);
        TransferChild(5, m_pChild1, ar);
    }
    if (ar.IsReading())
        RebuildFaceList();
}
