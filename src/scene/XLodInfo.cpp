/*
 * Transfers a level-of-detail entry: two names and a distance.
 */
#include "scene/XLodInfo.h"

#include "scene/VQChunk.h"

void XLodInfo::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferString(2, m_sTarget, ar);
    VQChunk::TransferDword(3, m_fDistance, ar);
}
