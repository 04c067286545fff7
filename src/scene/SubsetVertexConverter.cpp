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
    while (l.nTexCoords < 8
           && (l.aTexCoord[l.nTexCoords] = s.FindElement(kConvUsageTexCoord, uint8_t(l.nTexCoords))).IsPresent())
        ++l.nTexCoords;
    for (const VertexElement& e : s.m_aDeclaration)
        if (e.Usage == kConvUsageBlendWeight && e.UsageIndex == 0 && e.Type <= 3)
            l.nWeights = e.Type + 1u;
    return l;
}

// Vertex v's field into the target vertex, when the material has the field
// and the whole of it fits the target's stride.
void ConvCopy(uint8_t* pTo, int nTo, uint32_t dwStride, const XVertexStream& from, uint32_t v,
              const XVertexStream::Span& field, uint32_t nBytes)
{
    if (nTo >= 0 && field.IsPresent() && uint32_t(nTo) + nBytes <= dwStride)
        from.ReadElement(v, field, pTo + nTo, nBytes);
}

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
    out.assign(size_t(subset.m_nVertexCount) * t.dwStride, 0);
    const bool bBlend = bSkin && t.IsSkinned() && s.blendIndices.IsPresent();
    const uint32_t nWeights = std::min(t.nWeights, s.nWeights);
    const uint32_t dw = t.dwStride;
    for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
        uint8_t* pTo = out.data() + size_t(v) * dw;
        // Every field is read by its declared size: a short one is zero-filled.
        float3 position;
        stream.ReadElement(v, s.position, &position, sizeof position);
        if (t.nPosition >= 0 && uint32_t(t.nPosition) + sizeof position <= dw)
            std::memcpy(pTo + t.nPosition, &position, sizeof position);
        if (pBounds) {
            if (!*pBoundsValid)
                *pBounds = AABB(position, position);
            pBounds->AddPoint(position);
            *pBoundsValid = true;
        }
        ConvCopy(pTo, t.nNormal, dw, stream, v, s.normal, 12);
        ConvCopy(pTo, t.nColour1, dw, stream, v, s.colour1, 4);
        ConvCopy(pTo, t.nTangent, dw, stream, v, s.tangent, 12);
        ConvCopy(pTo, t.nBinormal, dw, stream, v, s.binormal, 12);
        if (t.nColour0 >= 0 && uint32_t(t.nColour0) + 4 <= dw) {
            if (s.colour0.IsPresent())
                stream.ReadElement(v, s.colour0, pTo + t.nColour0, 4);
            else
                std::memcpy(pTo + t.nColour0, &kDefaultColour, 4);
        }
        for (uint32_t i = 0; i < s.nTexCoords; ++i)
            ConvCopy(pTo, t.aTexCoord[i], dw, stream, v, s.aTexCoord[i], 8);
        if (bBlend && uint32_t(t.nBlendIndices) + 4 <= dw) {
            // Indices 0, 1, 2 go to bytes 2, 1, 0 and index 3 to byte 3:
            // the order in which a colour-typed element hands them over.
            static constexpr int kIndexByte[4] = {2, 1, 0, 3};
            uint8_t indices[4];
            stream.ReadElement(v, s.blendIndices, indices, sizeof indices);
            uint8_t packed[4] = {0, 0, 0, 0};
            for (uint32_t b = 0; b <= std::min(t.nWeights, 3u); ++b)
                packed[kIndexByte[b]] = indices[b];
            std::memcpy(pTo + t.nBlendIndices, packed, 4);
            ConvCopy(pTo, t.nBlendWeight, dw, stream, v, s.blendWeight, nWeights * uint32_t(sizeof(float)));
        }
    }
}
