/*
 * Transfers a blend-shape key: its time, then its array of targets.
 */
#include "scene/XBSKey.h"

#include "scene/VQChunk.h"

void XBSKey::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_fTime, ar);
    VQChunk::TransferRecordArray(2, m_aTargets, ar);
}
