/*
 * Transfers an animation's names, speed and keys; formats before version 3 carry no speed, so
 * m_fSpeed keeps its value.
 */
#include "scene/XAnimation.h"

#include "scene/VQChunk.h"

void XAnimation::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferString(2, m_sName2, ar);
    if (ar.GetFormat() >= VQArchive::kFormatVersion3)
        VQChunk::TransferDword(5, m_fSpeed, ar);
    VQChunk::TransferRecordArray(3, m_aKeys, ar);
    VQChunk::TransferRecordArray(4, m_aBlendShapeKeys, ar);
}
