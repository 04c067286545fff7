/*
 * Joins subsets and transfers their fields. The indices count from the subset's own first vertex,
 * so Append has to shift those it takes over.
 */
#include "scene/XSubset.h"

#include "scene/VQChunk.h"

#include <algorithm>

bool XSubset::Append(const XSubset& other)
{
    const uint32_t dwBase = m_nVertexCount;
    const uint32_t dwOldIndices = m_aIndices.GetSize();
    const uint32_t dwMore = other.m_aIndices.GetSize();
    ARRAY<uint32_t> moreIndices(other.m_aIndices);   // the other may be this subset
    m_aIndices.SetSize(dwOldIndices + dwMore, true);
    // With 4 vertices here, appended indices 0, 1, 2 become 4, 5, 6.
    for (uint32_t i = 0; i < dwMore; ++i)
        m_aIndices[dwOldIndices + i] = moreIndices[i] + dwBase;
    // Streams are paired by position, so both subsets need the same stream order. Streams without
    // a partner are left as they are.
    const uint32_t nStreams = std::min(m_aStreams.GetSize(), other.m_aStreams.GetSize());
    for (uint32_t i = 0; i < nStreams; ++i)
        m_aStreams[i].AppendData(other.m_aStreams[i]);
    m_nVertexCount += other.m_nVertexCount;
    return true;
}

void XSubset::Transfer(VQArchive& ar)
{
    VQChunk::TransferString(1, m_sNodeName, ar);
    VQChunk::TransferStringArray(2, m_aBoneNames, ar);
    VQChunk::TransferDword(3, nWeightsPerVertex, ar);
    VQChunk::TransferString(4, m_sMaterial, ar);
    VQChunk::TransferFloat4(5, m_Material.Diffuse, ar);
    VQChunk::TransferFloat4(6, m_Material.Ambient, ar);
    VQChunk::TransferFloat4(7, m_Material.Specular, ar);
    VQChunk::TransferFloat4(8, m_Material.Emissive, ar);
    VQChunk::TransferDword(9, m_Material.Power, ar);
    VQChunk::TransferStringArray(10, m_aTextures, ar);
    VQChunk::TransferRecordArray(12, m_aStreams, ar);
    VQChunk::TransferArray(13, m_aIndices, ar);
    // The calls do not follow the tag numbers: 12 and 13 come before 11.
    VQChunk::TransferDword(11, m_nVertexCount, ar);
    VQChunk::TransferString(14, m_sName, ar);
    VQChunk::TransferStruct(15, m_PrtInfo, ar);
    // Runs after the name has been transferred, so a name just read is the one trimmed.
    ar.TrimName(m_sNodeName);
}
