/*
 * Transfers a blend-shape target: its name, then its weight.
 */
#include "scene/XBShapeNode.h"

#include "scene/VQChunk.h"

void XBShapeNode::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferDword(2, m_fWeight, ar);
}
