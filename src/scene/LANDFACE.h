#pragma once
// A land triangle; its normal is not stored but recomputed when read.

#include "scene/LANDVERTEX.h"

class LANDFACE : public VQStruct {
public:
    LANDVERTEX m_Vertex0;    // 1
    LANDVERTEX m_Vertex1;    // 2
    LANDVERTEX m_Vertex2;    // 3
    float3 m_vNormal;

    // (p2 - p0) x (p1 - p0), normalised; exactly zero for collinear corners.
    void ComputeNormal();

    void Transfer(VQArchive& ar) override;
};
