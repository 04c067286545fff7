/*
 * Transfers a node and, through its child array, the whole subtree.
 */
#include "scene/XHierarchy.h"

#include "scene/VQChunk.h"

void XHierarchy::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    ar.TrimName(m_sName);
    VQChunk::TransferRecordArray(2, m_aChildren, ar);
}
