#pragma once
// A node of a binary tree of bounding circles over land faces: a leaf holds
// one face, an inner node two children. Every node lists the faces of all
// leaves below it, left to right; the list is rebuilt when the tree is read
// or copied.

#include "scene/LANDFACE.h"

#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>

class LANDCIRCLENODE : public VQStruct {
public:
    // Which corners a tree is built over: the positions' (x, z) or the
    // texture coordinates (u, v).
    enum class Space { Position, TexCoord };

    float m_fRadius = 0.0f;                       // 1
    float m_fRadiusSq = 0.0f;
    float2 m_vCentre;                             // 2
    uint32_t m_bLeaf = 0;                         // 3
    std::unique_ptr<LANDCIRCLENODE> m_pChild0;    // 4, inner nodes
    std::unique_ptr<LANDCIRCLENODE> m_pChild1;    // 5, inner nodes
    LANDFACE m_Face;                              // 6, leaves
    ARRAY<LANDFACE*> m_aFaces;

    LANDCIRCLENODE() = default;
    LANDCIRCLENODE(const LANDCIRCLENODE& other);
    LANDCIRCLENODE& operator=(const LANDCIRCLENODE& other);
    ~LANDCIRCLENODE() override;

    // Refills the face lists of this subtree from its leaves.
    void RebuildFaceList();

    // A leaf around one face: the smallest circle enclosing its three
    // corners in the given space.
    void InitLeaf(const LANDFACE& face, Space space);
    // An inner node over two subtrees; fRadius is their merged radius with
    // the second as the first circle, and the centre makes the circle the
    // smallest one enclosing both.
    void InitParent(std::unique_ptr<LANDCIRCLENODE> pFirst, std::unique_ptr<LANDCIRCLENODE> pSecond, float fRadius);
    // The radius of the smallest circle enclosing both circles.
    static float MergedRadius(const float2& c1, float r1, const float2& c2, float r2);
    // The tree over the faces: one leaf each, paired greedily pass by pass
    // (each first node with the node whose merged circle is smallest, the
    // first of equal ones) until one node is left. Null without faces.
    static std::unique_ptr<LANDCIRCLENODE> BuildTree(const ARRAY<LANDFACE>& faces, Space space);

    // The first leaf (depth first) whose face holds the point (x, z), edges
    // included; faces of no area hold nothing. Call on a position tree.
    const LANDCIRCLENODE* FindFace(const float2& vcPoint) const;
    // The same search over the corners' texture coordinates.
    const LANDCIRCLENODE* FindFaceByTexCoord(const float2& vcTexCoord) const;
    // A corner of a face in the given space.
    static float2 CornerOf(const LANDVERTEX& vertex, Space space);

    void Transfer(VQArchive& ar) override;

private:
    const LANDCIRCLENODE* Find(const float2& vcPoint, Space space) const;
    void TransferChild(uint16_t wTag, std::unique_ptr<LANDCIRCLENODE>& pChild, VQArchive& ar);
};
