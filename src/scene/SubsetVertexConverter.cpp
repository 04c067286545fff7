#include "scene/SubsetVertexConverter.h"

#include "scene/XSubset.h"

#include "render/VERTEXDECLARATION.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kConvUsagePosition = 0, kConvUsageBlendWeight = 1, kConvUsageBlendIndices = 2, kConvUsageNormal = 3,
                  kConvUsageTexCoord = 5, kConvUsageTangent = 6, kConvUsageBinormal = 7, kConvUsageColour = 10;

// Offsets of the fields in the imported first stream.
struct ConvSourceLayout {
    int nPosition, nNormal, nColour0, nColour1, nTangent, nBinormal, nBlendWeight, nBlendIndices;
    int aTexCoord[8];
    uint32_t nTexCoords = 0;
    uint32_t nWeights = 0;
};

ConvSourceLayout ConvSourceLayoutOf(const XVertexStream& s)
{
    ConvSourceLayout l{};
    l.nPosition = s.FindElementOffset(kConvUsagePosition, 0);
    l.nNormal = s.FindElementOffset(kConvUsageNormal, 0);
    l.nColour0 = s.FindElementOffset(kConvUsageColour, 0);
    l.nColour1 = s.FindElementOffset(kConvUsageColour, 1);
    l.nTangent = s.FindElementOffset(kConvUsageTangent, 0);
    l.nBinormal = s.FindElementOffset(kConvUsageBinormal, 0);
    l.nBlendWeight = s.FindElementOffset(kConvUsageBlendWeight, 0);
    l.nBlendIndices = s.FindElementOffset(kConvUsageBlendIndices, 0);
    while (l.nTexCoords < 8 && (l.aTexCoord[l.nTexCoords] = s.FindElementOffset(kConvUsageTexCoord, uint8_t(l.nTexCoords))) >= 0)
        ++l.nTexCoords;
    for (const VertexElement& e : s.m_aDeclaration)
        if (e.Usage == kConvUsageBlendWeight && e.UsageIndex == 0 && e.Type <= 3)
            l.nWeights = e.Type + 1u;
    return l;
}

void ConvCopy(uint8_t* pTo, int nTo, const uint8_t* pFrom, int nFrom, size_t nBytes)
{
    if (nTo >= 0 && nFrom >= 0)
        std::memcpy(pTo + nTo, pFrom + nFrom, nBytes);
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
    if (source.nPosition < 0)
        return "it has no positions";
    for (uint32_t index : subset.m_aIndices)
        if (index >= subset.m_nVertexCount)
            return FormatString("index %u is past its %u vertices", index, subset.m_nVertexCount);
    if (nWeightsUsed > 0 && source.nBlendIndices >= 0) {
        const uint32_t nBones = std::min(nWeightsUsed + 1, 4u);
        for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
            const uint8_t* pIndices = first.m_aData.GetData() + size_t(v) * first.m_wStride + source.nBlendIndices;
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
    const bool bBlend = bSkin && t.IsSkinned() && s.nBlendIndices >= 0;
    const uint32_t nWeights = std::min(t.nWeights, s.nWeights);
    for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
        const uint8_t* pFrom = stream.m_aData.GetData() + size_t(v) * stream.m_wStride;
        uint8_t* pTo = out.data() + size_t(v) * t.dwStride;
        float3 position;
        std::memcpy(&position, pFrom + s.nPosition, sizeof position);
        if (t.nPosition >= 0)
            std::memcpy(pTo + t.nPosition, &position, sizeof position);
        if (pBounds) {
            if (!*pBoundsValid)
                *pBounds = AABB(position, position);
            pBounds->AddPoint(position);
            *pBoundsValid = true;
        }
        ConvCopy(pTo, t.nNormal, pFrom, s.nNormal, 12);
        ConvCopy(pTo, t.nColour1, pFrom, s.nColour1, 4);
        ConvCopy(pTo, t.nTangent, pFrom, s.nTangent, 12);
        ConvCopy(pTo, t.nBinormal, pFrom, s.nBinormal, 12);
        if (t.nColour0 >= 0) {
            if (s.nColour0 >= 0)
                std::memcpy(pTo + t.nColour0, pFrom + s.nColour0, 4);
            else
                std::memcpy(pTo + t.nColour0, &kDefaultColour, 4);
        }
        for (uint32_t i = 0; i < 8; ++i)
            if (t.aTexCoord[i] >= 0 && i < s.nTexCoords)
                std::memcpy(pTo + t.aTexCoord[i], pFrom + s.aTexCoord[i], 8);
        if (bBlend) {
            // Indices 0, 1, 2 go to bytes 2, 1, 0 and index 3 to byte 3:
            // the order in which a colour-typed element hands them over.
            static constexpr int kIndexByte[4] = {2, 1, 0, 3};
            uint8_t packed[4] = {0, 0, 0, 0};
            for (uint32_t b = 0; b <= std::min(t.nWeights, 3u); ++b)
                packed[kIndexByte[b]] = pFrom[s.nBlendIndices + b];
            std::memcpy(pTo + t.nBlendIndices, packed, 4);
            if (s.nBlendWeight >= 0)
                std::memcpy(pTo + t.nBlendWeight, pFrom + s.nBlendWeight, nWeights * sizeof(float));
        }
    }
}
