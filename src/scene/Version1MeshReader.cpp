/*
 * Converts version-1 mesh bytes, which follow the format word, into records in one forward pass:
 * levels with their subsets, then the node tree, then the animations. The read helpers share the
 * cursor m_p, so the order of the calls is the file layout, and an item read out of turn would
 * shift everything after it. A failed check returns false up through the callers and leaves its
 * message in m_sFault. By then the mesh may be partly filled, so the caller has to discard it.
 */
#include "scene/Version1MeshReader.h"

#include "scene/VQArchive.h"
#include "scene/XMesh.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t PackVersion1Colour(const float rgba[4])
{
    // Clamped to 0..1; a NaN component counts as 0 (clamp would keep it).
    auto byte = [](float f) { return f > 0.0f ? uint32_t(std::min(f, 1.0f) * 255.0f) : 0u; };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

} // namespace

bool Version1MeshReader::Refuse(const StringA& sWhat)
{
    if (m_sFault.IsEmpty())
        m_sFault = sWhat;
    return false;
}

bool Version1MeshReader::ReadBytes(void* pOut, size_t n)
{
    // Compares lengths rather than forming m_p + n, which could lie past the buffer. A failed read
    // leaves the cursor where it was.
    if (Left() < n)
        return Refuse(FormatString("the file ends at offset %zu, %zu bytes short of an item", Offset() + Left(),
                                   n - Left()));
    std::memcpy(pOut, m_p, n);
    m_p += n;
    return true;
}

bool Version1MeshReader::ReadString(StringA& s)
{
    // The search stops at the end of the data, so the assignment below runs only once a terminator
    // is known to exist. An empty name still takes one byte.
    const void* pNul = std::memchr(m_p, 0, Left());
    if (!pNul)
        return Refuse(FormatString("the name at offset %zu runs to the end of the file", Offset()));
    s = reinterpret_cast<const char*>(m_p);
    m_p = static_cast<const uint8_t*>(pNul) + 1;
    return true;
}

bool Version1MeshReader::ReadCount(uint32_t& n, size_t nMinBytes)
{
    // Taken before the read so that the message points at the count itself, not at the bytes after
    // it.
    const size_t nAt = Offset();
    if (!ReadU32(n))
        return false;
    // The product is formed in 64 bits, so a count near 2^32 cannot wrap and pass. Callers size
    // their arrays from the count, so this has to come first.
    if (uint64_t(n) * nMinBytes > Left())
        return Refuse(FormatString("the count %u at offset %zu needs more than the %zu bytes left", n, nAt, Left()));
    return true;
}

bool Version1MeshReader::ReadNode(XHierarchy& node, uint32_t nDepth)
{
    uint32_t nChildren = 0;
    // The root has depth 0. The limit bounds the recursion, which the file's own nesting would
    // otherwise control.
    if (nDepth > VQArchiveState::kMaxDepth)
        return Refuse(FormatString("nodes nest deeper than %u levels", VQArchiveState::kMaxDepth));
    // The smallest node takes 5 bytes: the terminator of an empty name and a 4-byte child count.
    if (!ReadString(node.m_sName) || !ReadCount(nChildren, 5))
        return false;
    node.m_aChildren.SetSize(nChildren, false);
    for (XHierarchy& child : node.m_aChildren)
        if (!ReadNode(child, nDepth + 1))
            return false;
    return true;
}

bool Version1MeshReader::ReadSubset(XSubset& subset)
{
    // 68 bytes: diffuse, ambient, specular and emissive with four floats each, then the power.
    float material[17];
    if (!ReadBytes(material, sizeof material))
        return false;
    std::memcpy(&subset.m_Material.Diffuse, material, 16);
    std::memcpy(&subset.m_Material.Ambient, material + 4, 16);
    std::memcpy(&subset.m_Material.Specular, material + 8, 16);
    std::memcpy(&subset.m_Material.Emissive, material + 12, 16);
    subset.m_Material.Power = material[16];
    uint32_t nTextures = 0, nBones = 0, nWeights = 0, nVertices = 0;
    uint8_t unused[4];
    if (!ReadString(subset.m_sMaterial) || !ReadCount(nTextures, 1))
        return false;
    // Only the part before the underscore is kept, so "stone_wet" becomes "stone".
    const int nUnderscore = subset.m_sMaterial.Find('_');
    if (nUnderscore >= 0)
        subset.m_sMaterial = subset.m_sMaterial.Left(uint32_t(nUnderscore));
    subset.m_aTextures.SetSize(nTextures, false);
    for (StringA& s : subset.m_aTextures)
        if (!ReadString(s))
            return false;
    // The four bytes after the textures are read only to move the cursor past them.
    if (!ReadBytes(unused, 4) || !ReadString(subset.m_sNodeName) || !ReadCount(nBones, 1))
        return false;
    subset.m_aBoneNames.SetSize(nBones, false);
    for (StringA& s : subset.m_aBoneNames)
        if (!ReadString(s))
            return false;
    // A packed index word holds four bones at most.
    if (!ReadU32(nWeights))
        return false;
    if (nWeights > 4)
        return Refuse(FormatString("a subset before offset %zu has %u weights per vertex, more than 4", Offset(),
                                   nWeights));
    // The fixed part of a vertex takes 60 bytes: position 12, normal 12, two float colours 32 and
    // the texture set count 4.
    if (!ReadCount(nVertices, 60))
        return false;
    subset.nWeightsPerVertex = nWeights;
    subset.m_nVertexCount = nVertices;
    // T from the first vertex, after position, normal and both colours; 0 when there is none.
    uint32_t nPairs = 0;
    if (nVertices > 0) {
        if (Left() < 60)
            return Refuse(FormatString("the file ends inside the vertex at offset %zu", Offset()));
        // Peeks without moving the cursor, because the loop below reads this vertex again from its
        // start.
        std::memcpy(&nPairs, m_p + 56, 4);
    }
    // Each texture set adds two floats, each weight a float and a bone number: 2 sets and 3
    // weights make 60 + 16 + 24 = 100 bytes.
    const uint64_t nVertexBytes = 60 + uint64_t(nPairs) * 8 + uint64_t(nWeights) * 8;
    if (nPairs > 8)
        return Refuse(FormatString("the vertices at offset %zu have %u texture sets, more than 8", Offset(), nPairs));
    // Must follow the limit on nPairs, which keeps a vertex to 156 bytes at most, so the 64-bit
    // product cannot overflow. Once this passes, the reads in the vertex loop cannot run short,
    // which is why their results are ignored.
    if (nVertexBytes * nVertices > Left())
        return Refuse(FormatString("%u vertices at offset %zu need more than the %zu bytes left", nVertices, Offset(),
                                   Left()));
    // The elements are added in the order the loop below writes them: 32 fixed bytes, 8 per
    // texture set, 4 per weight, then one index word. With 2 sets and 3 weights that is 32 + 16 +
    // 12 + 4 = 64 bytes.
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::ColorUsage, 0, XVertexStream::Color, 4);
    stream.AddElement(XVertexStream::ColorUsage, 0, XVertexStream::Color, 4);
    for (uint32_t i = 0; i < nPairs; ++i)
        stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    if (nWeights > 0)   // one weight gets a float1 element the stride holds
        stream.AddElement(XVertexStream::BlendWeight, 0, uint8_t(nWeights - 1), uint16_t(4 * nWeights));
    if (nWeights > 0)
        stream.AddElement(XVertexStream::BlendIndices, 0, XVertexStream::Color, 4);
    stream.m_aData.SetSize(uint32_t(stream.m_wStride) * nVertices, false);
    for (uint32_t v = 0; v < nVertices; ++v) {
        uint8_t* pOut = stream.m_aData.GetData() + size_t(v) * stream.m_wStride;
        float fields[14];
        uint32_t nOwnPairs;
        ReadBytes(fields, sizeof fields);
        ReadU32(nOwnPairs);   // every vertex repeats T; the first one counts
        std::memcpy(pOut, fields, 24);
        const uint32_t colours[2] = {PackVersion1Colour(fields + 6), PackVersion1Colour(fields + 10)};
        std::memcpy(pOut + 24, colours, 8);
        ReadBytes(pOut + 32, nPairs * 8);
        uint32_t packed = 0;
        for (uint32_t w = 0; w < nWeights; ++w) {
            float weight;
            uint32_t bone;
            ReadF32(weight);
            ReadU32(bone);
            std::memcpy(pOut + 32 + nPairs * 8 + w * 4, &weight, 4);
            // Weight w has its bone in byte w: bones 5, 9 and 2 pack to 0x00020905. Slots without
            // a weight stay 0.
            packed |= (bone & 0xFF) << (8 * w);
        }
        // The index word is the last element, so it is placed from the end of the stride.
        if (nWeights > 0)
            std::memcpy(pOut + stream.m_wStride - 4, &packed, 4);
    }
    uint32_t nIndices = 0;
    // Indices are 16-bit in the file and widened to 32. The count check covers all of them, so the
    // reads in the loop cannot fail.
    if (!ReadCount(nIndices, 2))
        return false;
    subset.m_aIndices.SetSize(nIndices, false);
    for (uint32_t& index : subset.m_aIndices) {
        uint16_t word;
        ReadBytes(&word, 2);
        index = word;
    }
    return true;
}

bool Version1MeshReader::Read(XMesh& mesh)
{
    uint32_t nLevels = 0;
    if (!ReadCount(nLevels, 5))
        return false;
    mesh.m_aLevels.SetSize(nLevels, false);
    for (XLevel& level : mesh.m_aLevels) {
        uint32_t nSubsets = 0;
        // The least a subset can take, leaving out its two names: the 68 material bytes and six
        // 4-byte words.
        if (!ReadString(level.m_sName) || !ReadCount(nSubsets, 68 + 4 * 6))
            return false;
        level.m_aSubsets.SetSize(nSubsets, false);
        for (XSubset& subset : level.m_aSubsets)
            if (!ReadSubset(subset))
                return false;
    }
    if (!ReadNode(mesh.m_Hierarchy, 0))
        return false;
    uint32_t nAnimations = 0;
    // Two empty names and a key count make 6 bytes; below, a key needs 8 for its time and count,
    // and a transform 65 for an empty name and its matrix.
    if (!ReadCount(nAnimations, 6))
        return false;
    mesh.m_aAnimations.SetSize(nAnimations, false);
    for (XAnimation& anim : mesh.m_aAnimations) {
        uint32_t nKeys = 0;
        if (!ReadString(anim.m_sName) || !ReadString(anim.m_sName2) || !ReadCount(nKeys, 8))
            return false;
        anim.m_aKeys.SetSize(nKeys, false);
        for (XKey& key : anim.m_aKeys) {
            uint32_t nTransforms = 0;
            if (!ReadF32(key.m_fTime) || !ReadCount(nTransforms, 65))
                return false;
            key.m_aTransforms.SetSize(nTransforms, false);
            for (XTransform& transform : key.m_aTransforms)
                if (!ReadString(transform.m_sName) || !ReadBytes(&transform.m_mxTransform, 64))
                    return false;
        }
    }
    return true;
}
