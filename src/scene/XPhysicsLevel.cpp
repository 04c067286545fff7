/*
 * Transfers the physics triangle soup: vertices, then indices.
 */
#include "scene/XPhysicsLevel.h"

#include "scene/VQChunk.h"

void XPhysicsLevel::Transfer(VQArchive& ar)
{
    VQChunk::TransferArray(1, m_aVertices, ar);
    VQChunk::TransferArray(2, m_aIndices, ar);
}
