/*
 * Computes a land triangle's normal from its corners, also right after an archive has filled them
 * in.
 */
#include "scene/LANDFACE.h"

#include "scene/VQChunk.h"

#include <algorithm>

void LANDFACE::ComputeNormal()
{
    const float3 p0 = m_Vertex0.m_vPosition;
    const float3 n = Cross(m_Vertex2.m_vPosition - p0, m_Vertex1.m_vPosition - p0);
    if (n == float3()) {
        m_vNormal = n;
        return;
    }
    m_vNormal = n / std::max(Length(n), 1e-20f);
}

void LANDFACE::Transfer(VQArchive& ar)
{
    VQChunk::TransferStruct(1, m_Vertex0, ar);
    VQChunk::TransferStruct(2, m_Vertex1, ar);
    VQChunk::TransferStruct(3, m_Vertex2, ar);
    // The normal needs all three corners, so it comes last.
    if (ar.IsReading())
        ComputeNormal();
}
