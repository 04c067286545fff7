/*
 * Builds, copies, stores and searches a tree of bounding circles over land triangles. BuildTree
 * wraps each face with InitLeaf and joins nodes in pairs with InitParent until one root is left;
 * Find then descends only into circles that hold the point. The face lists point at the m_Face
 * members inside the leaves, so they are valid only while those leaves live. A tree must be
 * searched in the same space it was built in.
 */
#include "scene/LANDCIRCLENODE.h"

#include "scene/VQChunk.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // Children are copied with their whole subtrees. The face list is rebuilt and not copied,
    // because the other tree's pointers lead into its own leaves and would dangle once it is gone.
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
    // Only the lists of the direct children are read, so those must be up to date first; building
    // and reading both work from the leaves upward.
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
    // The leaf flag ends the recursion: an empty inner node would in turn write two empty
    // children, without end.
    empty.m_bLeaf = 1;
    VQChunk::TransferStruct(wTag, empty, ar);
}

void LANDCIRCLENODE::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_fRadius, ar);
    VQChunk::TransferFloat2(2, m_vCentre, ar);
    VQChunk::TransferDword(3, m_bLeaf, ar);
    // The flag just read decides which tags follow. Children are made beforehand so that
    // TransferStruct has objects to fill, and the squared radius, which has no tag, is derived
    // again.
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

// ---- building ---------------------------------------------------------------

float2 LANDCIRCLENODE::CornerOf(const LANDVERTEX& vertex, Space space)
{
    if (space == Space::TexCoord)
        return vertex.m_vTexCoord;
    return {vertex.m_vPosition.x, vertex.m_vPosition.z};
}

void LANDCIRCLENODE::InitLeaf(const LANDFACE& face, Space space)
{
    const float2 p[3] = {CornerOf(face.m_Vertex0, space), CornerOf(face.m_Vertex1, space),
                         CornerOf(face.m_Vertex2, space)};
    // Side i lies opposite corner i.
    const float aSq[3] = {LengthSq(p[2] - p[1]), LengthSq(p[0] - p[2]), LengthSq(p[1] - p[0])};
    const int nLongest = aSq[0] >= aSq[1] ? (aSq[0] >= aSq[2] ? 0 : 2) : (aSq[1] >= aSq[2] ? 1 : 2);
    // Pythagoras tells the shapes apart. Corners (0, 0), (3, 0), (0, 4) have squared sides 25, 16
    // and 9; 25 >= 16 + 9, so the centre is (1.5, 2) and the radius 2.5.
    const float fOthers = aSq[(nLongest + 1) % 3] + aSq[(nLongest + 2) % 3];
    float2 vcCentre;
    if (aSq[nLongest] >= fOthers) {
        // Right or obtuse (or no area): the circle on the longest side.
        vcCentre = (p[(nLongest + 1) % 3] + p[(nLongest + 2) % 3]) * 0.5f;
    } else {
        // Acute: the circumscribed circle, its centre where the sides'
        // perpendicular bisectors meet (computed relative to the first corner).
        const float2 b = p[1] - p[0];
        const float2 c = p[2] - p[0];
        // d is four times the signed area, not zero for an acute triangle. Corners (0, 0), (4, 0),
        // (2, 3) give d = 24, bb = 16 and cc = 13, so the centre is (48 / 24, 20 / 24), about (2,
        // 0.83).
        const double d = 2.0 * (double(b.x) * c.y - double(b.y) * c.x);
        const double bb = LengthSq(b);
        const double cc = LengthSq(c);
        vcCentre = p[0] + float2(float((c.y * bb - b.y * cc) / d), float((b.x * cc - c.x * bb) / d));
    }
    // The radius reaches the farthest corner, so the circle holds all three
    // whatever the rounding of the centre.
    float fRadiusSq = 0.0f;
    for (const float2& corner : p)
        fRadiusSq = std::max(fRadiusSq, LengthSq(corner - vcCentre));
    m_fRadius = std::sqrt(fRadiusSq);
    // Squared from the rounded radius, just as Transfer does after reading, so a built tree and a
    // reloaded one agree.
    m_fRadiusSq = m_fRadius * m_fRadius;
    m_vCentre = vcCentre;
    m_bLeaf = 1;
    m_pChild0.reset();
    m_pChild1.reset();
    m_Face = face;
    RebuildFaceList();
}

float LANDCIRCLENODE::MergedRadius(const float2& c1, float r1, const float2& c2, float r2)
{
    const float d = Length(c1 - c2);
    if (d <= r1 - r2)
        return r1;
    if (d <= r2 - r1)
        return r2;
    // The new diameter runs from far rim to far rim: radii 3 and 1 at distance 6 give 5. At
    // distance 2 the larger circle already holds the other, and 3 is returned above.
    return (r1 + r2 + d) * 0.5f;
}

void LANDCIRCLENODE::InitParent(std::unique_ptr<LANDCIRCLENODE> pFirst, std::unique_ptr<LANDCIRCLENODE> pSecond,
                                float fRadius)
{
    const LANDCIRCLENODE& n = *pFirst;
    const LANDCIRCLENODE& m = *pSecond;
    const float d = Length(n.m_vCentre - m.m_vCentre);
    // When one circle holds the other its centre is kept. Otherwise the centre moves from the
    // second node towards the first by fRadius minus the second radius: radii 3 and 1 at distance
    // 6 with fRadius 5 move it by 2. d cannot be zero there, since concentric circles end in an
    // earlier branch.
    if (d <= m.m_fRadius - n.m_fRadius)
        m_vCentre = m.m_vCentre;
    else if (d <= n.m_fRadius - m.m_fRadius)
        m_vCentre = n.m_vCentre;
    else
        m_vCentre = m.m_vCentre + (n.m_vCentre - m.m_vCentre) * ((fRadius - m.m_fRadius) / d);
    m_fRadius = fRadius;
    m_fRadiusSq = fRadius * fRadius;
    m_bLeaf = 0;
    m_pChild0 = std::move(pFirst);
    m_pChild1 = std::move(pSecond);
    RebuildFaceList();
}

std::unique_ptr<LANDCIRCLENODE> LANDCIRCLENODE::BuildTree(const ARRAY<LANDFACE>& faces, Space space)
{
    std::vector<std::unique_ptr<LANDCIRCLENODE>> current;
    current.reserve(faces.GetSize());
    for (const LANDFACE& face : faces) {
        current.push_back(std::make_unique<LANDCIRCLENODE>());
        current.back()->InitLeaf(face, space);
    }
    std::vector<std::unique_ptr<LANDCIRCLENODE>> next;
    // A pass pairs all nodes but at most one, so the count halves, rounded up: 5 faces go 5, 3, 2,
    // 1. A single face becomes the root as a leaf.
    while (current.size() > 1) {
        next.clear();
        next.reserve(current.size() / 2 + 1);
        for (size_t i = 0; i < current.size(); ++i) {
            // An empty slot was already taken as a partner earlier in this pass.
            if (!current[i])
                continue;
            const LANDCIRCLENODE& n = *current[i];
            size_t nBest = current.size();
            float fBest = 0.0f;
            for (size_t j = i + 1; j < current.size(); ++j) {
                if (!current[j])
                    continue;
                const LANDCIRCLENODE& m = *current[j];
                const float r = MergedRadius(m.m_vCentre, m.m_fRadius, n.m_vCentre, n.m_fRadius);
                if (nBest == current.size() || r < fBest) {
                    nBest = j;
                    fBest = r;
                }
            }
            if (nBest == current.size()) {
                // The one node left over goes on unpaired, last.
                next.push_back(std::move(current[i]));
                continue;
            }
            auto pParent = std::make_unique<LANDCIRCLENODE>();
            pParent->InitParent(std::move(current[i]), std::move(current[nBest]), fBest);
            next.push_back(std::move(pParent));
        }
        current.swap(next);
    }
    return current.empty() ? nullptr : std::move(current.front());
}

// ---- searching --------------------------------------------------------------

const LANDCIRCLENODE* LANDCIRCLENODE::FindFace(const float2& vcPoint) const
{
    return Find(vcPoint, Space::Position);
}

const LANDCIRCLENODE* LANDCIRCLENODE::FindFaceByTexCoord(const float2& vcTexCoord) const
{
    return Find(vcTexCoord, Space::TexCoord);
}

const LANDCIRCLENODE* LANDCIRCLENODE::Find(const float2& p, Space space) const
{
    // A corner lies on its circle; a hair of slack keeps it inside after
    // the rounding of the centre.
    const float fSlack = 1e-5f * m_fRadiusSq + 1e-9f;
    if (LengthSq(p - m_vCentre) > m_fRadiusSq + fSlack)
        return nullptr;
    if (!m_bLeaf) {
        const LANDCIRCLENODE* pFound = m_pChild0 ? m_pChild0->Find(p, space) : nullptr;
        // Sibling circles may overlap, so a miss in the first child says nothing about the second.
        if (!pFound && m_pChild1)
            pFound = m_pChild1->Find(p, space);
        return pFound;
    }
    const float2 a = CornerOf(m_Face.m_Vertex0, space);
    const float2 b = CornerOf(m_Face.m_Vertex1, space);
    const float2 c = CornerOf(m_Face.m_Vertex2, space);
    // o carries the winding, and the three edge values must share its sign or be zero. For (0, 0),
    // (1, 0), (0, 1) o is -1, and the point (0.25, 0.25) gives -0.25, -0.5 and -0.25, so it is
    // inside.
    const float o = (b.x - a.x) * (b.y - c.y) - (b.x - c.x) * (b.y - a.y);
    if (o == 0.0f)
        return nullptr;
    const float eAB = (a.x - b.x) * (p.y - b.y) - (a.y - b.y) * (p.x - b.x);
    const float eBC = (b.x - c.x) * (p.y - c.y) - (b.y - c.y) * (p.x - c.x);
    const float eCA = (c.x - a.x) * (p.y - a.y) - (c.y - a.y) * (p.x - a.x);
    const bool bInside = o > 0.0f ? (eAB >= 0.0f && eBC >= 0.0f && eCA >= 0.0f)
                                  : (eAB <= 0.0f && eBC <= 0.0f && eCA <= 0.0f);
    return bInside ? this : nullptr;
}
