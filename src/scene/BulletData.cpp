/*
 * Reads the settings of a bullet's mark and turns the mesh they name into one vertex list and one
 * index list for drawing. Load drops the previous result, reads the mesh and lets BuildMarkMesh
 * join up to two subsets, then adds the scaled bounds, the emitter matrix and the graphics
 * buffers. Both parts share the arrays, so the counts kept beside them tell where the second part
 * starts. Load works from the mesh name and scale that Transfer handles, so these must be set
 * before it runs.
 */
#include "scene/BulletData.h"

#include "scene/XMesh.h"

#include "render/CAPID3D.h"

#include "edax/RecordField.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kBulletDataLog = "BulletData.cpp";
// 16-bit indices: one index value stays free as the empty mark.
constexpr uint32_t kMaxPartVertices = 0xFFFF;

// The part's vertices as mark vertices, scaled; false when the stream lacks
// positions or its data is short.
bool AppendPart(const XSubset& part, float fScale, ARRAY<BulletData::MARKVERTEX>& out)
{
    if (part.m_aStreams.IsEmpty())
        return false;
    const XVertexStream& stream = part.m_aStreams[0];
    const uint32_t dwStride = stream.m_wStride;
    const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
    const int nNormal = stream.FindElementOffset(XVertexStream::Normal, 0);
    const int nUv = stream.FindElementOffset(XVertexStream::TexCoord, 0);
    // Only the position is required: three floats, 12 bytes in all. The check also keeps a zero
    // stride away from the division below.
    if (dwStride == 0 || nPosition < 0 || uint32_t(nPosition) + 12 > dwStride)
        return false;
    // Whole vertices only: 100 bytes at a stride of 32 give 3, and the last 4 bytes are ignored.
    const uint32_t nCount = stream.m_aData.GetSize() / dwStride;
    if (nCount > kMaxPartVertices)
        return false;
    const uint8_t* pData = stream.m_aData.GetData();
    // Copies a field only if the stream has it and it fits in the stride, and otherwise leaves the
    // target alone, so missing texture coordinates stay 0.
    auto read = [&](uint32_t i, int nOffset, uint32_t nFloats, float* pOut) {
        if (nOffset >= 0 && uint32_t(nOffset) + nFloats * 4 <= dwStride)
            std::memcpy(pOut, pData + size_t(i) * dwStride + uint32_t(nOffset), nFloats * 4);
    };
    for (uint32_t i = 0; i < nCount; ++i) {
        BulletData::MARKVERTEX& v = *out.AddNew();
        read(i, nPosition, 3, &v.vPosition.x);
        read(i, nNormal, 3, &v.vNormal.x);
        float uv[2] = {0.0f, 0.0f};
        read(i, nUv, 2, uv);
        v.vPosition = v.vPosition * fScale;
        v.u = uv[0];
        v.v = uv[1];
    }
    return true;
}

// Gives the unscaled height that BuildMarkMesh orders the parts by. A part that cannot be read
// counts as 0, which leaves the order as it is.
float FirstVertexY(const XSubset& part)
{
    if (part.m_aStreams.IsEmpty())
        return 0.0f;
    const XVertexStream& stream = part.m_aStreams[0];
    const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
    if (nPosition < 0 || uint32_t(nPosition) + 12 > stream.m_aData.GetSize())
        return 0.0f;
    float y = 0.0f;
    std::memcpy(&y, stream.m_aData.GetData() + nPosition + 4, 4);
    return y;
}

} // namespace

void BulletData::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, vcTexCoords0, "vcTexCoords0");
    RecordField(ar, vcTexCoords1, "vcTexCoords1");
    RecordField(ar, fNumFrames, "fNumFrames");
    RecordField(ar, fPeriod, "fPeriod");
    RecordField(ar, sEmitterName, "sEmitterName");
    RecordField(ar, sMeshName, "sMeshName", EDAX_F_FILENAME);
    RecordField(ar, fMeshScale, "fMeshScale");
}

// m_mxEmitter is not reset here; Load does that itself.
void BulletData::ClearMarkMesh()
{
    m_Bounds = AABB::Empty();
    m_aVertices.SetSize(0);
    m_aIndices.SetSize(0);
    m_pVertexBuffer = nullptr;
    m_pIndexBuffer = nullptr;
    m_bTwoParts = 0;
    m_nFirstIndexCount = 0;
    m_nFirstVertexCount = 0;
    m_nSecondTriangleCount = 0;
}

void BulletData::Load()
{
    m_mxEmitter = float4x3::Identity();
    // Clearing comes before every early return, so a second Load never keeps the mesh of the
    // first.
    ClearMarkMesh();
    if (sMeshName.IsEmpty())
        return;
    // A scale of 0 would collapse the mesh to a point, so it counts as unset, and the field itself
    // becomes 1.
    if (fMeshScale == 0.0f)
        fMeshScale = 1.0f;
    XMesh mesh;
    if (!mesh.LoadFromFile(sMeshName))
        return;
    if (!BuildMarkMesh(mesh, fMeshScale)) {
        Logger::Instance().Log(Logger::Error, kBulletDataLog, __LINE__, "Decals: mark mesh %s is unusable; no mark mesh",
                               sMeshName.c_str());
        // BuildMarkMesh can fail after it has filled part of the arrays.
        ClearMarkMesh();
        return;
    }
    m_Bounds = AABB(mesh.m_Bounds.m_vcMin * fMeshScale, mesh.m_Bounds.m_vcMax * fMeshScale);
    // If no node has this name, the matrix stays the identity set above.
    FindLocator(mesh, StringA("Ln_Emitter"), m_mxEmitter);
    // Without a graphics interface the arrays are still filled and HasMarkMesh is still true, but
    // both buffers stay null.
    if (g_pAPI3D) {
        g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, m_aVertices.GetSize() * sizeof(MARKVERTEX),
                                     CAPID3D::kQuadAccessClass, m_aVertices.GetData());
        g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, m_aIndices.GetSize(),
                                    CAPID3D::kQuadAccessClass, m_aIndices.GetData());
    }
}

// Appends to the arrays, so they must be empty on entry. Levels after the first and subsets after
// the second are not used.
bool BulletData::BuildMarkMesh(const XMesh& mesh, float fScale)
{
    if (mesh.m_aLevels.IsEmpty() || mesh.m_aLevels[0].m_aSubsets.IsEmpty())
        return false;
    const ARRAY<XSubset>& subsets = mesh.m_aLevels[0].m_aSubsets;
    const XSubset* pFirst = &subsets[0];
    const XSubset* pSecond = subsets.GetSize() >= 2 ? &subsets[1] : nullptr;
    // The second subset goes first when it begins below y = 0: with first vertices at 0.5 and -0.2
    // the two are swapped.
    if (pSecond && FirstVertexY(*pSecond) < 0.0f)
        std::swap(pFirst, pSecond);
    if (!AppendPart(*pFirst, fScale, m_aVertices))
        return false;
    // This count is the base of the second part: with 40 vertices before it, its index 3 means
    // vertex 43 of the buffer.
    m_nFirstVertexCount = m_aVertices.GetSize();
    if (pSecond && !AppendPart(*pSecond, fScale, m_aVertices))
        return false;
    // Each part's indices count from its own first vertex; an index past its
    // part's vertices would draw from the wrong part or past the buffer.
    auto appendIndices = [&](const XSubset& part, uint32_t nVertices) {
        for (uint32_t i : part.m_aIndices) {
            if (i >= nVertices)
                return false;
            // The cast loses nothing, since AppendPart allows at most 65535 vertices in a part.
            m_aIndices.Add(uint16_t(i));
        }
        return true;
    };
    if (!appendIndices(*pFirst, m_nFirstVertexCount))
        return false;
    m_nFirstIndexCount = m_aIndices.GetSize();
    if (pSecond) {
        if (!appendIndices(*pSecond, m_aVertices.GetSize() - m_nFirstVertexCount))
            return false;
        m_bTwoParts = 1;
        m_nSecondTriangleCount = (m_aIndices.GetSize() - m_nFirstIndexCount) / 3;
    }
    // The first part needs at least one triangle; the second may be empty.
    return m_nFirstIndexCount >= 3;
}

namespace {

// Looks at key 0 of each animation in turn. mxOut is written only on a match, so a caller's
// default survives a miss.
bool FindInKeys(const ARRAY<XAnimation>& animations, const StringA& sNode, float4x3& mxOut)
{
    for (const XAnimation& animation : animations) {
        if (animation.m_aKeys.IsEmpty())
            continue;
        for (const XTransform& transform : animation.m_aKeys[0].m_aTransforms) {
            if (!(transform.m_sName == sNode))
                continue;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    mxOut.m[r][c] = transform.m_mxTransform.m[r][c];
            return true;
        }
    }
    return false;
}

} // namespace

bool BulletData::FindLocator(const XMesh& mesh, const StringA& sNode, float4x3& mxOut)
{
    return FindInKeys(mesh.m_aAnimations, sNode, mxOut);
}
