/*
 * Transfers a transform key: its time, then its node transforms.
 */
#include "scene/XKey.h"

#include "scene/VQChunk.h"

void XKey::Transfer(VQArchive& ar)
{
    VQChunk::TransferDword(1, m_fTime, ar);
    VQChunk::TransferRecordArray(2, m_aTransforms, ar);
}
