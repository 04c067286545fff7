/*
 * Rebuilds each vertex of a subset's first stream in another layout by looking up where both sides
 * keep a field and copying it across. Validate has to pass before Convert, which takes stream 0
 * and its positions for granted. Convert gathers the field copies in a ConvPlan once, then runs
 * the plan for each vertex, or copies the whole block when the layouts agree. Bounds and packed
 * blend data follow in passes of their own, the blend data last because it writes into the
 * finished vertices.
 */
#include "scene/SubsetVertexConverter.h"

#include "scene/XSubset.h"

#include "render/VERTEXDECLARATION.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kConvUsagePosition = 0, kConvUsageBlendWeight = 1, kConvUsageBlendIndices = 2, kConvUsageNormal = 3,
                  kConvUsageTexCoord = 5, kConvUsageTangent = 6, kConvUsageBinormal = 7, kConvUsageColour = 10;

// The fields of the imported first stream, each with its declared size.
struct ConvSourceLayout {
    XVertexStream::Span position, normal, colour0, colour1, tangent, binormal, blendWeight, blendIndices;
    XVertexStream::Span aTexCoord[8];
    uint32_t nTexCoords = 0;
    uint32_t nWeights = 0;
};

ConvSourceLayout ConvSourceLayoutOf(const XVertexStream& s)
{
    ConvSourceLayout l{};
    l.position = s.FindElement(kConvUsagePosition, 0);
    l.normal = s.FindElement(kConvUsageNormal, 0);
    l.colour0 = s.FindElement(kConvUsageColour, 0);
    l.colour1 = s.FindElement(kConvUsageColour, 1);
    l.tangent = s.FindElement(kConvUsageTangent, 0);
    l.binormal = s.FindElement(kConvUsageBinormal, 0);
    l.blendWeight = s.FindElement(kConvUsageBlendWeight, 0);
    l.blendIndices = s.FindElement(kConvUsageBlendIndices, 0);
    // Stops at the first missing set, so a mesh with sets 0, 1 and 3 counts 2 and set 3 is not
    // copied.
    while (l.nTexCoords < 8
           && (l.aTexCoord[l.nTexCoords] = s.FindElement(kConvUsageTexCoord, uint8_t(l.nTexCoords))).IsPresent())
        ++l.nTexCoords;
    // Types 0 to 3 are one to four floats, hence the plus one; with another type the count stays 0
    // and no weights are copied.
    for (const VertexElement& e : s.m_aDeclaration)
        if (e.Usage == kConvUsageBlendWeight && e.UsageIndex == 0 && e.Type <= 3)
            l.nWeights = e.Type + 1u;
    return l;
}

// One field of the target vertex: nCopy bytes from the source vertex at
// nFrom (the default colour when nFrom is -1), the rest of its nBytes zero.
struct ConvField {
    uint32_t nTo = 0;
    int nFrom = -1;
    uint32_t nCopy = 0;
    uint32_t nBytes = 0;
};

// The fields in the order they are written; neighbours in both vertices are
// joined into one copy. A later field wins where fields overlap.
class ConvPlan {
public:
    void Add(int nTo, uint32_t dwStride, const XVertexStream::Span& from, uint32_t nBytes)
    {
        // A field either side lacks, or one that would run past the target stride, is dropped and
        // adds nothing to the zero-filled vertex: 12 bytes at offset 24 need a stride of at least
        // 36.
        if (nTo >= 0 && from.IsPresent() && uint32_t(nTo) + nBytes <= dwStride)
            Push({uint32_t(nTo), from.nOffset, std::min(nBytes, from.nSize), nBytes});
    }
    void AddDefaultColour(int nTo, uint32_t dwStride)
    {
        if (nTo >= 0 && uint32_t(nTo) + 4 <= dwStride)
            Push({uint32_t(nTo), -1, 4, 4});
    }
    // Whether every field of every vertex lies inside the stream's bytes.
    bool InsideData(const XVertexStream& stream, uint32_t nVertices) const
    {
        // Zero vertices would make nVertices - 1 wrap around.
        if (nVertices == 0)
            return true;
        uint64_t nEnd = 0;
        for (uint32_t i = 0; i < m_nFields; ++i)
            if (m_fields[i].nFrom >= 0)
                nEnd = std::max(nEnd, uint64_t(m_fields[i].nFrom) + m_fields[i].nCopy);
        // The last vertex needs only the bytes up to its furthest field, not a full stride: 10
        // vertices of stride 32 with fields ending at 24 need 9 * 32 + 24 = 312 bytes.
        return uint64_t(nVertices - 1) * stream.m_wStride + nEnd <= stream.m_aData.GetSize();
    }
    // The whole target vertex is one straight copy of a source vertex.
    bool IsStraightCopy(const XVertexStream& stream, uint32_t dwStride) const
    {
        return m_nFields == 1 && m_fields[0].nTo == 0 && m_fields[0].nFrom == 0 && m_fields[0].nCopy == dwStride
            && stream.m_wStride == dwStride;
    }
    // Vertex v's fields; bInside: InsideData held, so no read is clamped.
    void Write(uint8_t* pTo, const XVertexStream& stream, uint32_t v, bool bInside) const
    {
        const uint8_t* pFrom = stream.m_aData.GetData() + size_t(v) * stream.m_wStride;
        for (uint32_t i = 0; i < m_nFields; ++i) {
            const ConvField& f = m_fields[i];
            if (f.nFrom < 0) {
                std::memcpy(pTo + f.nTo, &SubsetVertexConverter::kDefaultColour, 4);
            } else if (bInside) {
                std::memcpy(pTo + f.nTo, pFrom + f.nFrom, f.nCopy);
                if (f.nCopy < f.nBytes)
                    std::memset(pTo + f.nTo + f.nCopy, 0, f.nBytes - f.nCopy);
            } else {
                stream.ReadElement(v, {f.nFrom, f.nCopy}, pTo + f.nTo, f.nBytes);
            }
        }
    }

private:
    void Push(const ConvField& field)
    {
        if (m_nFields > 0) {
            ConvField& last = m_fields[m_nFields - 1];
            // Joins only with the field added just before, so the order of Add calls decides how
            // much merges. Position at 0 and normal at 12 on both sides become one copy of 24
            // bytes. A short last field cannot be extended, as its zero tail lies between the two.
            if (last.nFrom >= 0 && field.nFrom >= 0 && last.nCopy == last.nBytes
                && last.nTo + last.nBytes == field.nTo && uint32_t(last.nFrom) + last.nCopy == uint32_t(field.nFrom)) {
                last.nCopy += field.nCopy;
                last.nBytes += field.nBytes;
                return;
            }
        }
        m_fields[m_nFields++] = field;
    }

    // Convert adds at most 14 fields: six single ones and eight texture sets. Push does not check
    // the limit, so more kinds of field may need a larger array.
    ConvField m_fields[16];
    uint32_t m_nFields = 0;
};

} // namespace

SubsetVertexConverter::TargetLayout SubsetVertexConverter::LayoutOf(const VERTEXDECLARATION& decl)
{
    TargetLayout t;
    t.dwStride = GetStreamStride(decl, 0);
    t.nPosition = FindElementOffset(decl, kConvUsagePosition, 0);
    t.nNormal = FindElementOffset(decl, kConvUsageNormal, 0);
    t.nColour0 = FindElementOffset(decl, kConvUsageColour, 0);
    t.nColour1 = FindElementOffset(decl, kConvUsageColour, 1);
    t.nBlendIndices = FindElementOffset(decl, kConvUsageBlendIndices, 0);
    t.nBlendWeight = FindElementOffset(decl, kConvUsageBlendWeight, 0);
    t.nTangent = FindElementOffset(decl, kConvUsageTangent, 0);
    t.nBinormal = FindElementOffset(decl, kConvUsageBinormal, 0);
    for (int i = 0; i < 8; ++i)
        t.aTexCoord[i] = FindElementOffset(decl, kConvUsageTexCoord, uint8_t(i));
    const int32_t type = GetElementType(decl, kConvUsageBlendWeight, 0, 0);
    t.nWeights = type >= 0 && type <= 3 ? uint32_t(type) + 1 : 0;
    return t;
}

StringA SubsetVertexConverter::Validate(const XSubset& subset, uint32_t nWeightsUsed)
{
    if (subset.m_aStreams.IsEmpty())
        return "it has no vertex stream";
    for (const XVertexStream& stream : subset.m_aStreams) {
        // Proves count times stride for each stream first, in 64 bits so the product cannot wrap;
        // the reads further down depend on it.
        if (uint64_t(subset.m_nVertexCount) * stream.m_wStride > stream.m_aData.GetSize())
            return FormatString("stream \"%s\" is shorter than %u vertices", stream.m_sName.c_str(),
                                subset.m_nVertexCount);
        for (const VertexElement& e : stream.m_aDeclaration)
            if (uint32_t(e.Offset) + VERTEXDECLARATION::TypeSize(e.Type) > stream.m_wStride)
                return FormatString("an element of stream \"%s\" lies past its stride", stream.m_sName.c_str());
    }
    const XVertexStream& first = subset.m_aStreams[0];
    const ConvSourceLayout source = ConvSourceLayoutOf(first);
    if (!source.position.IsPresent())
        return "it has no positions";
    for (uint32_t index : subset.m_aIndices)
        if (index >= subset.m_nVertexCount)
            return FormatString("index %u is past its %u vertices", index, subset.m_nVertexCount);
    if (nWeightsUsed > 0 && source.blendIndices.IsPresent()) {
        // Checks as many indices as Convert packs, one more than there are weights but at most 4:
        // 2 weights use 3 indices, 3 and 4 weights use 4.
        const uint32_t nBones = std::min(nWeightsUsed + 1, 4u);
        for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
            uint8_t pIndices[4];
            first.ReadElement(v, source.blendIndices, pIndices, sizeof pIndices);
            for (uint32_t b = 0; b < nBones; ++b)
                if (pIndices[b] >= subset.m_aBoneNames.GetSize())
                    return FormatString("bone index %u is past its %u bones", pIndices[b],
                                        subset.m_aBoneNames.GetSize());
        }
    }
    return StringA();
}

void SubsetVertexConverter::Convert(const XSubset& subset, const TargetLayout& t, bool bSkin, std::vector<uint8_t>& out,
                                    AABB* pBounds, bool* pBoundsValid)
{
    const XVertexStream& stream = subset.m_aStreams[0];
    const ConvSourceLayout s = ConvSourceLayoutOf(stream);
    const uint32_t dw = t.dwStride;
    const uint32_t nVertices = subset.m_nVertexCount;
    // Every field is read by its declared size: a short one is zero-filled.
    ConvPlan plan;
    plan.Add(t.nPosition, dw, s.position, sizeof(float3));
    plan.Add(t.nNormal, dw, s.normal, 12);
    plan.Add(t.nColour1, dw, s.colour1, 4);
    plan.Add(t.nTangent, dw, s.tangent, 12);
    plan.Add(t.nBinormal, dw, s.binormal, 12);
    if (s.colour0.IsPresent())
        plan.Add(t.nColour0, dw, s.colour0, 4);
    else
        plan.AddDefaultColour(t.nColour0, dw);
    for (uint32_t i = 0; i < s.nTexCoords; ++i)
        plan.Add(t.aTexCoord[i], dw, s.aTexCoord[i], 8);
    const bool bInside = plan.InsideData(stream, nVertices);
    const size_t nOutBytes = size_t(nVertices) * dw;
    // Stream data may be longer than the vertices need, so the block copy ends at nOutBytes.
    if (bInside && plan.IsStraightCopy(stream, dw)) {
        out.assign(stream.m_aData.GetData(), stream.m_aData.GetData() + nOutBytes);
    } else {
        out.assign(nOutBytes, 0);
        for (uint32_t v = 0; v < nVertices; ++v)
            plan.Write(out.data() + size_t(v) * dw, stream, v, bInside);
    }
    if (pBounds) {
        // Reads the source positions, so the box does not depend on the target having a position
        // field.
        for (uint32_t v = 0; v < nVertices; ++v) {
            float3 position;
            stream.ReadElement(v, s.position, &position, sizeof position);
            // An invalid box is replaced by the first position rather than grown, or its old
            // corners would stay in it. The flag belongs to the caller, so a box can grow over
            // several calls.
            if (!*pBoundsValid)
                *pBounds = AABB(position, position);
            pBounds->AddPoint(position);
            *pBoundsValid = true;
        }
    }
    const bool bBlend = bSkin && t.IsSkinned() && s.blendIndices.IsPresent();
    // bBlend implies that nBlendIndices is not negative, so it must be tested before the cast.
    if (!bBlend || uint32_t(t.nBlendIndices) + 4 > dw)
        return;
    // The smaller count wins: 4 source weights and 2 target ones copy 8 bytes.
    const uint32_t nWeights = std::min(t.nWeights, s.nWeights);
    ConvPlan weights;
    weights.Add(t.nBlendWeight, dw, s.blendWeight, nWeights * uint32_t(sizeof(float)));
    for (uint32_t v = 0; v < nVertices; ++v) {
        uint8_t* pTo = out.data() + size_t(v) * dw;
        // Indices 0, 1, 2 go to bytes 2, 1, 0 and index 3 to byte 3:
        // the order in which a colour-typed element hands them over.
        static constexpr int kIndexByte[4] = {2, 1, 0, 3};
        uint8_t indices[4];
        stream.ReadElement(v, s.blendIndices, indices, sizeof indices);
        uint8_t packed[4] = {0, 0, 0, 0};
        // Indices past the used ones stay 0: with 2 weights, 5, 7, 9, 4 is packed as bytes 9, 7,
        // 5, 0.
        for (uint32_t b = 0; b <= std::min(t.nWeights, 3u); ++b)
            packed[kIndexByte[b]] = indices[b];
        std::memcpy(pTo + t.nBlendIndices, packed, 4);
        // This plan was not tested with InsideData, so it must go through ReadElement.
        weights.Write(pTo, stream, v, false);
    }
}
