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

    void Transfer(VQArchive& ar) override;

private:
    void TransferChild(uint16_t wTag, std::unique_ptr<LANDCIRCLENODE>& pChild, VQArchive& ar);
};
