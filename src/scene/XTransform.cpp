/*
 * Carries a node's name, trimmed after transfer, then its matrix.
 */
#include "scene/XTransform.h"

#include "scene/VQChunk.h"

void XTransform::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    ar.TrimName(m_sName);
    VQChunk::TransferMatrix(m_mxTransform, ar);
}
