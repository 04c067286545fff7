/*
 * Carries a waypoint's strings and link names, writing tag 4 ahead of tag 3.
 */
#include "scene/XWaypoint.h"

#include "scene/VQChunk.h"

void XWaypoint::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sName, ar);
    VQChunk::TransferString(2, m_sType, ar);
    VQChunk::TransferString(4, m_sName3, ar);
    VQChunk::TransferStringArray(3, m_aLinks, ar);
}
