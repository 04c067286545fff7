/*
 * Transfers a level in tag order, so the collision surface precedes the level-of-detail entries.
 */
#include "scene/XLevel.h"

#include "scene/VQChunk.h"

void XLevel::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferRecordArray(2, m_aSubsets, ar);
    VQChunk::TransferStruct(3, m_CollisionSurface, ar);
    VQChunk::TransferRecordArray(4, m_aLods, ar);
}
