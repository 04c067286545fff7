/*
 * Derives tangent directions from the positions, normals and first texture set of a subset's first
 * stream. GenerateTangentFrames rewrites the subset: it groups triangle corners into clusters,
 * makes each cluster a new vertex, rebuilds all streams to match and writes a tangent and a
 * binormal into the first. Vertex numbers and counts taken before a successful call are stale
 * afterwards. ComputeSubsetTangents leaves the subset as it is and gathers one tangent per
 * existing vertex in the caller's array.
 */
#include "scene/TangentFrames.h"

#include "scene/XSubset.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kTangentUsagePosition = 0, kTangentUsageNormal = 3, kTangentUsageTexCoord = 5,
                  kTangentUsageTangent = 6, kTangentUsageBinormal = 7;

template <class T>
T TangentRead(const XVertexStream& s, uint32_t v, const XVertexStream::Span& element)
{
    T r;
    s.ReadElement(v, element, &r, sizeof r);
    return r;
}

float3 TangentReadFloat3(const XVertexStream& s, uint32_t v, const XVertexStream::Span& element)
{
    return TangentRead<float3>(s, v, element);
}

float2 TangentReadFloat2(const XVertexStream& s, uint32_t v, const XVertexStream::Span& element)
{
    return TangentRead<float2>(s, v, element);
}

// One split copy of a vertex: the sums of the tangents and binormals of the
// triangle corners it serves.
struct TangentCluster {
    uint32_t nOld;
    float3 tangent;
    float3 binormal;
};

bool TangentCanShare(const float3& a, const float3& b)
{
    // Directions up to 90 degrees apart may share. Mirrored texture mapping gives tangents such as
    // (1,0,0) and (-1,0,0), whose dot product is -1, so they get separate vertices rather than
    // cancelling in the sum.
    const float3 na = Normalize(a), nb = Normalize(b);
    if (na == float3() && nb == float3())
        return true;
    return Dot(na, nb) >= 0.0f;
}

} // namespace

// A false return leaves the subset unchanged: every check comes before the first write.
bool GenerateTangentFrames(XSubset& subset)
{
    if (subset.m_aStreams.IsEmpty())
        return false;
    XVertexStream& first = subset.m_aStreams[0];
    const XVertexStream::Span pos = first.FindElement(kTangentUsagePosition, 0);
    const XVertexStream::Span normal = first.FindElement(kTangentUsageNormal, 0);
    const XVertexStream::Span uv = first.FindElement(kTangentUsageTexCoord, 0);
    const XVertexStream::Span tangentElement = first.FindElement(kTangentUsageTangent, 0);
    const XVertexStream::Span binormalElement = first.FindElement(kTangentUsageBinormal, 0);
    int nTangent = tangentElement.nOffset;
    int nBinormal = binormalElement.nOffset;
    // With only one of the two elements present, the missing one is added and the present one is
    // overwritten, so that both come from the same sums.
    if ((nTangent >= 0 && nBinormal >= 0) || !pos.IsPresent() || !normal.IsPresent() || !uv.IsPresent())
        return false;
    // A frame element already there is written whole below: it must hold three floats.
    if ((tangentElement.IsPresent() && tangentElement.nSize < sizeof(float3))
        || (binormalElement.IsPresent() && binormalElement.nSize < sizeof(float3)))
        return false;
    const uint32_t nVertices = subset.m_nVertexCount;
    // Rounds down to whole triangles, so 8 indices use 6 and the last two are dropped from the
    // subset at the end.
    const uint32_t nCorners = subset.m_aIndices.GetSize() / 3 * 3;
    // Every stream is checked, not just the first, because the rebuild below copies whole vertices
    // out of each with memcpy.
    for (const XVertexStream& stream : subset.m_aStreams)
        if (uint64_t(nVertices) * stream.m_wStride > stream.m_aData.GetSize())
            return false;
    for (uint32_t c = 0; c < nCorners; ++c)
        if (subset.m_aIndices[c] >= nVertices)
            return false;

    // Per corner: the triangle's tangent and binormal; corners of one old
    // vertex join a cluster whose directions agree with theirs.
    std::vector<std::vector<uint32_t>> clustersOf(nVertices);
    std::vector<TangentCluster> clusters;
    std::vector<uint32_t> newIndices(nCorners);
    for (uint32_t c = 0; c < nCorners; c += 3) {
        const uint32_t i[3] = {subset.m_aIndices[c], subset.m_aIndices[c + 1], subset.m_aIndices[c + 2]};
        const float3 p0 = TangentReadFloat3(first, i[0], pos), p1 = TangentReadFloat3(first, i[1], pos),
                     p2 = TangentReadFloat3(first, i[2], pos);
        const float2 t0 = TangentReadFloat2(first, i[0], uv), t1 = TangentReadFloat2(first, i[1], uv),
                     t2 = TangentReadFloat2(first, i[2], uv);
        const float3 e1 = p1 - p0, e2 = p2 - p0;
        const float2 d1 = t1 - t0, d2 = t2 - t0;
        // The reciprocal of the texture edges' determinant; its sign turns the frame for mirrored
        // mapping. With e1 = (1,0,0), e2 = (0,1,0), d1 = (1,0) and d2 = (0,1) the determinant is
        // 1, the tangent e1 and the binormal e2.
        const float r = SafeReciprocal(d1.x * d2.y - d2.x * d1.y);
        const float3 tangent = Normalize((e1 * d2.y - e2 * d1.y) * r);
        const float3 binormal = Normalize((e2 * d1.x - e1 * d2.x) * r);
        for (int k = 0; k < 3; ++k) {
            uint32_t chosen = UINT32_MAX;
            // The first cluster that fits both directions wins, and the test uses its running
            // sums, so the split depends on the order of the triangles.
            for (uint32_t n : clustersOf[i[k]])
                if (TangentCanShare(clusters[n].tangent, tangent) && TangentCanShare(clusters[n].binormal, binormal)) {
                    chosen = n;
                    break;
                }
            if (chosen == UINT32_MAX) {
                chosen = uint32_t(clusters.size());
                clusters.push_back({i[k], {}, {}});
                clustersOf[i[k]].push_back(chosen);
            }
            clusters[chosen].tangent += tangent;
            clusters[chosen].binormal += binormal;
            newIndices[c + k] = chosen;
        }
    }
    // Vertices no triangle uses keep a copy of their own.
    for (uint32_t v = 0; v < nVertices; ++v)
        if (clustersOf[v].empty()) {
            clustersOf[v].push_back(uint32_t(clusters.size()));
            clusters.push_back({v, {}, {}});
        }

    // Saved before AddElement widens the first stream: the old bytes still have to be read with
    // the old stride. A stride of 32 puts the tangent at 32, the binormal at 44 and ends at 56.
    std::vector<uint32_t> oldStrides;
    for (const XVertexStream& stream : subset.m_aStreams)
        oldStrides.push_back(stream.m_wStride);
    if (nTangent < 0) {
        nTangent = first.m_wStride;
        first.AddElement(kTangentUsageTangent, 0, 2, 12);
    }
    if (nBinormal < 0) {
        nBinormal = first.m_wStride;
        first.AddElement(kTangentUsageBinormal, 0, 2, 12);
    }
    // Every stream takes one whole old vertex per new vertex.
    const uint32_t nNew = uint32_t(clusters.size());
    for (uint32_t s = 0; s < subset.m_aStreams.GetSize(); ++s) {
        XVertexStream& stream = subset.m_aStreams[s];
        const uint32_t dwNewStride = stream.m_wStride;
        const uint32_t dwOldStride = oldStrides[s];
        ARRAY<uint8_t> rebuilt;
        rebuilt.SetSize(nNew * dwNewStride, false);
        if (rebuilt.GetSize())
            std::memset(rebuilt.GetData(), 0, rebuilt.GetSize());
        for (uint32_t n = 0; n < nNew; ++n)
            std::memcpy(rebuilt.GetData() + size_t(n) * dwNewStride,
                        stream.m_aData.GetData() + size_t(clusters[n].nOld) * dwOldStride,
                        std::min(dwOldStride, dwNewStride));
        stream.m_aData = std::move(rebuilt);
    }
    for (uint32_t n = 0; n < nNew; ++n) {
        // Removing the part along the normal relies on a unit normal: normal (0,0,1) and sum
        // (3,0,4) leave (3,0,0), normalised to (1,0,0). Tangent and binormal are not made
        // orthogonal to each other.
        const float3 kept = TangentReadFloat3(first, n, normal);
        // Orthogonal to the kept normal.
        const float3 t = Normalize(clusters[n].tangent - kept * Dot(kept, clusters[n].tangent));
        const float3 b = Normalize(clusters[n].binormal - kept * Dot(kept, clusters[n].binormal));
        uint8_t* pVertex = first.m_aData.GetData() + size_t(n) * first.m_wStride;
        std::memcpy(pVertex + nTangent, &t, sizeof t);
        std::memcpy(pVertex + nBinormal, &b, sizeof b);
    }
    subset.m_nVertexCount = nNew;
    subset.m_aIndices.SetSize(nCorners, false);
    std::memcpy(subset.m_aIndices.GetData(), newIndices.data(), nCorners * sizeof(uint32_t));
    return true;
}

void ComputeSubsetTangents(ARRAY<float3>& out, const XSubset& subset)
{
    // Only entries past the old size are zeroed. The size is set before the early returns, so the
    // caller gets an entry per vertex even when an element is missing.
    const uint32_t nOld = out.GetSize();
    out.SetSize(subset.m_nVertexCount, true);
    for (uint32_t i = nOld; i < out.GetSize(); ++i)
        out[i] = float3();
    if (subset.m_aStreams.IsEmpty())
        return;
    const XVertexStream& s = subset.m_aStreams[0];
    const XVertexStream::Span posElement = s.FindElement(kTangentUsagePosition, 0);
    const XVertexStream::Span normalElement = s.FindElement(kTangentUsageNormal, 0);
    const XVertexStream::Span uvElement = s.FindElement(kTangentUsageTexCoord, 0);
    if (!posElement.IsPresent() || !normalElement.IsPresent() || !uvElement.IsPresent())
        return;
    std::vector<float> handedness(subset.m_nVertexCount, 1.0f);
    for (uint32_t c = 0; c + 2 < subset.m_aIndices.GetSize(); c += 3) {
        const uint32_t i0 = subset.m_aIndices[c], i1 = subset.m_aIndices[c + 1], i2 = subset.m_aIndices[c + 2];
        // A triangle with an index out of range is skipped here, where GenerateTangentFrames
        // refuses the whole subset.
        if (i0 >= subset.m_nVertexCount || i1 >= subset.m_nVertexCount || i2 >= subset.m_nVertexCount)
            continue;
        const float3 p0 = TangentReadFloat3(s, i0, posElement), p1 = TangentReadFloat3(s, i1, posElement),
                     p2 = TangentReadFloat3(s, i2, posElement);
        const float3 n0 = TangentReadFloat3(s, i0, normalElement), n1 = TangentReadFloat3(s, i1, normalElement),
                     n2 = TangentReadFloat3(s, i2, normalElement);
        const float2 t0 = TangentReadFloat2(s, i0, uvElement), t1 = TangentReadFloat2(s, i1, uvElement),
                     t2 = TangentReadFloat2(s, i2, uvElement);
        float3 e1 = p0 - p1, e2 = p2 - p1;
        e1 = e1 - n2 * Dot(n2, e1);
        e2 = e2 - n0 * Dot(n0, e2);
        const float du1 = t0.x - t1.x, du2 = t2.x - t1.x, dv1 = t0.y - t1.y, dv2 = t2.y - t1.y;
        // Only the sign of the texture determinant is used. With du1 = 1, dv1 = 0, du2 = 0 and dv2
        // = -1 it is negative, and the two minus signs leave the tangent along e1.
        const float sgn = du1 * dv2 < dv1 * du2 ? -1.0f : 1.0f;
        float3 tangent = (e1 * dv2 - e2 * dv1) * sgn;
        const float fLengthSq = LengthSq(tangent);
        tangent = fLengthSq >= 1e-9f ? tangent * std::sqrt(fLengthSq) : float3(0, 0, 1);
        const float3 binormal = (e2 * du1 - e1 * du2) * sgn;
        const float3 normal = Normalize(n0 + n1 + n2);
        // Records on which side of the plane through normal and tangent the binormal lies; a
        // product of zero counts as -1.
        const float h = Dot(Cross(normal, tangent), binormal) <= 0.0f ? -1.0f : 1.0f;
        for (uint32_t v : {i0, i1, i2}) {
            out[v] += tangent;
            handedness[v] = h;
        }
    }
    for (uint32_t v = 0; v < subset.m_nVertexCount; ++v)
        out[v] = Normalize(out[v] * handedness[v]);
}
