/*
 * Passes the vertex's four fields to the archive under numbers 1 to 4.
 */
#include "scene/LANDVERTEX.h"

#include "scene/VQChunk.h"

void LANDVERTEX::Transfer(VQArchive& ar)
{
    VQChunk::TransferFloat3(1, m_vPosition, ar);
    VQChunk::TransferFloat3(2, m_vNormal, ar);
    VQChunk::TransferFloat2(3, m_vTexCoord, ar);
    VQChunk::TransferDword(4, m_dwData, ar);
}
