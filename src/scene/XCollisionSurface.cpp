/*
 * Transfers the collision surface as seven tagged arrays. Tag 2 is written from a local empty
 * array, so whatever m_aReserved holds never reaches the file.
 */
#include "scene/XCollisionSurface.h"

#include "scene/VQChunk.h"

void XCollisionSurface::Transfer(VQArchive& ar)
{
    VQChunk::TransferArray(1, m_aVertices, ar);
    if (!ar.IsReading()) {
        ARRAY<uint8_t> none;   // reserved: written empty, never read
        VQChunk::TransferArray(2, none, ar);
    }
    VQChunk::TransferStringArray(3, m_aSubsetNames, ar);
    VQChunk::TransferArray(4, m_aNeighbours, ar);
    VQChunk::TransferArray(5, m_aCorners, ar);
    VQChunk::TransferArray(6, m_aPlanes, ar);
    VQChunk::TransferArray(7, m_aTree, ar);
}
