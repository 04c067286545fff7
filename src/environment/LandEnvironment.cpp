/*
 * Covers the ground around the eye with a square grid of small mesh copies that repeats endlessly
 * as the eye moves. Init lays out the cells and bakes a randomly turned copy of the mesh for each
 * into one vertex and one index buffer. OnCameraMoved shifts cells by whole grid widths to stay
 * near the eye, and asks the land for height, normal and edge distance where a cell has moved.
 * AddToRenderCycle queues a single item for the whole field, and DrawQueuedItem then draws the
 * cells in groups, passing their ground data as effect values. Drawing waits for m_bBuilt, which
 * Init clears and OnCameraMoved sets.
 */
#include "environment/LandEnvironment.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "environment/LandObject.h"
#include "platform/os/Random.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "scene/XMesh.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace landenvironment {

constexpr float kTwoPi = 6.2831855f;

float Sign(float f)
{
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

// Positions of a subset's vertices, or none when its stream does not hold them.
bool ReadPositions(const XSubset& subset, std::vector<float3>& positions, std::vector<float2>& texCoords)
{
    positions.clear();
    texCoords.clear();
    if (subset.m_aStreams.IsEmpty())
        return false;
    const XVertexStream& stream = subset.m_aStreams[0];
    const int nPosition = stream.FindElementOffset(XVertexStream::Position, 0);
    const int nTexCoord = stream.FindElementOffset(XVertexStream::TexCoord, 0);
    const uint32_t dwStride = stream.m_wStride;
    // The stream must hold every vertex, and a position of 12 bytes and a coordinate of 8 must fit
    // inside the stride, since the copies below do no checking of their own. Missing texture
    // coordinates are accepted; a missing position is not.
    if (nPosition < 0 || dwStride == 0 || size_t(subset.m_nVertexCount) * dwStride > stream.m_aData.GetSize() ||
        uint32_t(nPosition) + 12 > dwStride || (nTexCoord >= 0 && uint32_t(nTexCoord) + 8 > dwStride))
        return false;
    for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
        const uint8_t* pVertex = stream.m_aData.GetData() + size_t(v) * dwStride;
        float3 p;
        float2 uv;
        std::memcpy(&p, pVertex + nPosition, sizeof(p));
        if (nTexCoord >= 0)
            std::memcpy(&uv, pVertex + nTexCoord, sizeof(uv));
        positions.push_back(p);
        texCoords.push_back(uv);
    }
    return true;
}

} // namespace landenvironment

CLandEnvironment::CLandEnvironment(const StringA& sName) : CAbstractLandEnvironment(sName, "grass") {}

CLandEnvironment::~CLandEnvironment() = default;

void CLandEnvironment::Transfer(EdaxArchive& ar)
{
    CAbstractLandEnvironment::Transfer(ar);
    MemberField(ar, m_dwDensity, "m_dwDensity");
    MemberField(ar, m_sProbeTexture, "m_sProbeTexture");
    MemberField(ar, m_vcProbeTextureScale, "m_vcProbeTextureScale");
}

float CLandEnvironment::WrapOffset(float fBase, float fEye, float fReach)
{
    // Brings the distance from eye to base into the range -fReach to fReach by whole periods of 2
    // * fReach. For a distance of 130 and a reach of 50, fmod(180, 100) - 50 = 30. fmod keeps the
    // sign of its first argument, so s mirrors the sum for negative distances: -130 gives -30.
    const float d = fBase - fEye;
    const float s = landenvironment::Sign(d);
    // A reach of zero, a negative one or NaN has no period to wrap by, so the distance is returned
    // unchanged.
    if (!(fReach > 0.0f))
        return d;
    return std::fmod(d + s * fReach, 2.0f * fReach) - s * fReach;
}

uint32_t CLandEnvironment::MediumBit(const ICamera& camera)
{
    return camera.IsUnderWater() ? FloorBit : LandBit;
}

void CLandEnvironment::Init()
{
    CAbstractLandEnvironment::Init();
    m_bBuilt = false;
    m_aCells.clear();
    m_aSubsets.clear();
    m_scaledBox = AABB::Empty();
    m_nTriangles = m_nVertices = 0;
    // The grid is square, so the density is cut down to the nearest square and written back: 1000
    // becomes 31 * 31 = 961.
    const uint32_t nSide = uint32_t(std::sqrt(double(m_dwDensity)));
    m_dwDensity = nSide * nSide;
    // The cells of one side span exactly 2 * reach, the period used by WrapOffset, so the repeated
    // grid joins without a gap. A reach of 50 with 10 cells a side gives a step of 10.
    m_fStep = nSide > 0 ? 2.0f * GetReach() / float(nSide) : 0.0f;
    m_aCells.assign(m_dwDensity, LandEnvironmentCell());
    std::unique_ptr<XMesh> pMesh = LoadMesh();
    if (pMesh)
        BuildCells(*pMesh, nSide);
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "%s: %u cells of %u triangles",
                           m_sEnvironmentName.c_str(), m_dwDensity, m_nTriangles);
    // The cells have no ground data yet; nothing is queued until OnCameraMoved has placed them.
    m_bBuilt = false;
    m_bInitialized = true;
}

// Fills the buffers with nSide * nSide copies of level 0, which the mesh must have. Every copy has
// the same number of vertices and triangles, so a cell's place in either buffer follows from its
// number alone.
void CLandEnvironment::BuildCells(const XMesh& mesh, uint32_t nSide)
{
    const XLevel& level = mesh.m_aLevels[0];
    if (!level.m_aSubsets.IsEmpty() && !level.m_aSubsets[0].m_aTextures.IsEmpty())
        LoadTexture(level.m_aSubsets[0].m_aTextures[0]);
    else
        LoadTexture(StringA());
    float4x3 mxScale = float4x3::Identity();
    mxScale.m[0][0] = m_vcScale.x;
    mxScale.m[1][1] = m_vcScale.y;
    mxScale.m[2][2] = m_vcScale.z;
    // The vertices are stored unscaled and the effect receives the scale separately, so the box
    // used for culling has to be scaled here.
    m_scaledBox = TransformAABB(mesh.m_Bounds, mxScale);
    const float3 vcMeshCentre = mesh.m_Bounds.Center();
    // The subsets nearest the mesh centre first; equal keys keep their order.
    struct Source {
        float fKey = 0.0f;
        std::vector<float3> aPositions;
        std::vector<float2> aTexCoords;
        const XSubset* pSubset = nullptr;
    };
    std::vector<Source> sources;
    for (const XSubset& subset : level.m_aSubsets) {
        Source source;
        if (subset.m_nVertexCount == 0 ||
            !landenvironment::ReadPositions(subset, source.aPositions, source.aTexCoords))
            continue;
        AABB box = AABB::Empty();
        for (const float3& p : source.aPositions)
            box.AddPoint(float3(p.x * m_vcScale.x, p.y * m_vcScale.y, p.z * m_vcScale.z));
        const float3 c = box.Center();
        source.fKey = (c.x - vcMeshCentre.x) * (c.x - vcMeshCentre.x) + (c.z - vcMeshCentre.z) * (c.z - vcMeshCentre.z);
        // Points into the mesh, which Init keeps alive until this method has returned.
        source.pSubset = &subset;
        // These totals size both buffers below, so they count just the subsets that were accepted.
        // Whole triangles are counted, matching the index copy further down.
        m_nTriangles += subset.m_aIndices.GetSize() / 3;
        m_nVertices += subset.m_nVertexCount;
        sources.push_back(std::move(source));
    }
    std::stable_sort(sources.begin(), sources.end(),
                     [](const Source& a, const Source& b) { return a.fKey < b.fKey; });
    const uint32_t nCells = uint32_t(m_aCells.size());
    std::vector<float> vertices(size_t(nCells) * m_nVertices * (kVertexStride / 4), 0.0f);
    std::vector<uint32_t> indices(size_t(nCells) * m_nTriangles * 3, 0);
    // The first grid line at or above -reach: a reach of 50 and a step of 10 start at -50, while
    // three cells a side, with a step of 33.3, start at -33.3.
    const float fStart = m_fStep > 0.0f ? m_fStep * std::ceil(-GetReach() / m_fStep) : 0.0f;
    for (uint32_t i = 0; i < nSide; ++i)
        for (uint32_t j = 0; j < nSide; ++j) {
            const uint32_t nCell = i * nSide + j;
            // Each cell takes three random numbers in the order angle, z, x; another order would
            // give another layout from the same sequence.
            const float fAngle = float(os::Random::Next()) * landenvironment::kTwoPi / float(os::Random::kMax);
            const float dz = float(os::Random::Next()) / float(os::Random::kMax) - 0.5f;
            const float dx = float(os::Random::Next()) / float(os::Random::kMax) - 0.5f;
            LandEnvironmentCell& cell = m_aCells[nCell];
            // The shift of up to half a step either way breaks up the regular rows while each cell
            // stays around its own grid point.
            cell.vcBaseOffset = float2(fStart + float(i) * m_fStep + dx * m_fStep,
                                       fStart + float(j) * m_fStep + dz * m_fStep);
            const float c = std::cos(fAngle);
            const float s = std::sin(fAngle);
            float* pVertex = vertices.data() + size_t(nCell) * m_nVertices * (kVertexStride / 4);
            uint32_t* pIndex = indices.data() + size_t(nCell) * m_nTriangles * 3;
            uint32_t nCopied = 0;
            uint32_t nIndices = 0;
            // The list comes out the same for every cell, so it is started afresh each time and
            // the last cell's copy is the one that remains.
            m_aSubsets.clear();
            for (const Source& source : sources) {
                for (size_t v = 0; v < source.aPositions.size(); ++v, pVertex += kVertexStride / 4) {
                    const float3& p = source.aPositions[v];
                    // A turn about the vertical axis, which leaves the height alone: at 90 degrees
                    // the point (1, 0) in x and z goes to (0, 1).
                    pVertex[0] = p.x * c - p.z * s;
                    pVertex[1] = p.y;
                    pVertex[2] = p.x * s + p.z * c;
                    pVertex[3] = source.aTexCoords[v].x;
                    pVertex[4] = source.aTexCoords[v].y;
                    // The cell's place within its draw group. DrawQueuedItem fills m_afInstances
                    // in the same order, so both must use kGroupCells.
                    pVertex[5] = float(nCell % kGroupCells);
                    pVertex[6] = cell.vcBaseOffset.x;
                    pVertex[7] = cell.vcBaseOffset.y;
                }
                const ARRAY<uint32_t>& aIndices = source.pSubset->m_aIndices;
                const uint32_t nSubsetIndices = aIndices.GetSize() / 3 * 3;
                for (uint32_t k = 0; k < nSubsetIndices; ++k)
                    pIndex[nIndices++] = std::min(aIndices[k], source.pSubset->m_nVertexCount - 1) + nCopied;
                nCopied += source.pSubset->m_nVertexCount;
                // The triangle count is a running total: subsets of 10, 15 and 15 triangles are
                // recorded as 10, 25 and 40.
                m_aSubsets.push_back({source.fKey, nIndices / 3});
            }
        }
    if (!g_pAPI3D || vertices.empty() || indices.empty())
        return;
    g_pAPI3D->CreateVertexBuffer(m_pVertexBuffer, uint32_t(vertices.size() * sizeof(float)), kStaticBuffer,
                                 vertices.data());
    g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, kIndex32, uint32_t(indices.size()), kStaticBuffer, indices.data());
}

void CLandEnvironment::OnCameraMoved(const float3& vcEye, ICamera& camera)
{
    m_nRequeried = 0;
    if (!m_bInitialized || !(m_dwVisibilityMask & MediumBit(camera)))
        return;
    const CLandObject* pLand = GetLand();
    const float fReach = GetReach();
    if (!pLand || !pLand->IsNearLand(vcEye, fReach)) {
        // Away from the land the field is marked as not built, which keeps AddToRenderCycle from
        // queueing it.
        m_bBuilt = false;
        return;
    }
    // The image nearest the eye is the base offset moved by whole periods;
    // taken from the base, an unchanged image compares equal exactly.
    const float fPeriod = 2.0f * fReach;
    auto image = [fPeriod, fReach](float fBase, float fEye) {
        // For a base of 10, an eye at 130 and a reach of 50, the wrapped distance is -20 and the
        // plain one -120. The shift of 100 is one period, so the image lies at 110.
        const float fShift = WrapOffset(fBase, fEye, fReach) - (fBase - fEye);
        return fPeriod > 0.0f ? fBase + fPeriod * std::round(fShift / fPeriod) : fBase;
    };
    for (LandEnvironmentCell& cell : m_aCells) {
        const float2 vcPosition(image(cell.vcBaseOffset.x, vcEye.x), image(cell.vcBaseOffset.y, vcEye.z));
        // A cell whose image has not moved keeps its height, normal and box, which saves the
        // ground query for most small eye movements.
        if (vcPosition == cell.vcPosition)
            continue;
        cell.vcPosition = vcPosition;
        ++m_nRequeried;
        float afGround[4];
        const float fEdge = pLand->GetSurfaceAndEdgeDistance(afGround, vcPosition);
        // The ground's up side, whichever way its faces are wound: the effect
        // takes the height back from normal times height.
        const float fUp = afGround[1] < 0.0f ? -1.0f : 1.0f;
        const float3 n(afGround[0] * fUp, afGround[1] * fUp, afGround[2] * fUp);
        cell.vcNormal = n;
        cell.fHeight = afGround[3];
        // The second row is the ground's normal, so the box tilts with the slope; the first row is
        // perpendicular to it and the third is their cross product. On flat ground, with a normal
        // of (0, 1, 0), the rows are (-1, 0, 0), (0, 1, 0) and (0, 0, -1), a half turn about the
        // vertical.
        const float4x3 mxCell({-n.y, n.x, 0.0f}, {n.x, n.y, n.z},
                              {n.x * n.z, n.y * n.z, -n.x * n.x - n.y * n.y},
                              {vcPosition.x, cell.fHeight, vcPosition.y});
        cell.box = TransformAABB(m_scaledBox, mxCell);
        cell.nTriangles = 0;
        for (const SubsetKey& key : m_aSubsets) {
            // The keys rise, so the first one beyond fEdge ends the search. With keys 0, 4, 9,
            // totals 10, 25, 40 and fEdge 5, the cell gets 25 triangles; if the first key is
            // already beyond it, the cell gets none and is not drawn.
            if (key.fKey > fEdge)
                break;
            cell.nTriangles = key.nTriangles;
        }
    }
    m_bBuilt = true;
}

int32_t CLandEnvironment::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    if (!pList || !m_bInitialized || !m_bBuilt || !(m_dwVisibilityMask & MediumBit(camera)) || !m_pVertexBuffer ||
        !m_pIndexBuffer || !m_pMaterial)
        return 0;
    VertexStreamSlot slot;
    slot.pBuffer = m_pVertexBuffer;
    slot.dwStride = kVertexStride;
    // One item stands for all cells; culling and the choice of triangles are left to
    // DrawQueuedItem.
    SubmitDrawStream(*pList, m_pMaterial, m_aTextures, m_pIndexBuffer, this, CRootObject::Current(), 0, 0, 0, slot);
    return 0;
}

void CLandEnvironment::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || m_nVertices == 0)
        return;
    const CLandObject* pLand = GetLand();
    const float2 vcAnchor = pLand ? pLand->GetColorMapAnchor() : float2();
    const float2 vcStep = pLand ? pLand->GetColorMapStep() : float2();
    pEffect->SetValueBySemantic("SS_DISTANCE", &m_vcDistance.x, 3);
    pEffect->SetValueBySemantic("SS_STEP", &m_fStep, 1);
    pEffect->SetValueBySemantic("SS_MESH_SCALE", &m_vcScale.x, 3);
    pEffect->SetValueBySemantic("SS_BLENDTEXPOS", &vcAnchor.x, 2);
    pEffect->SetValueBySemantic("SS_BLENDTEXSCALE", &vcStep.x, 2);
    // The cells are placed by the effect around the eye: the world transform
    // is the identity, and it must be set before the values are applied, or
    // the effect keeps the last drawn object's and the tufts land elsewhere.
    SetWorldTransform(float4x3::Identity());
    pEffect->ApplySemanticValues(SemanticValues{});
    const float3 vcSize = m_scaledBox.Size();
    const float fRadiusSq = 0.25f * (vcSize.x * vcSize.x + vcSize.y * vcSize.y + vcSize.z * vcSize.z);
    const bool bUnder = camera.IsUnderWater();
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    float4x3 mxShift = float4x3::Identity();
    // The cell boxes are in world space while the camera test is relative to the frame's origin,
    // so the origin's x and z are taken off.
    mxShift.m[3][0] = -vcOrigin.x;
    mxShift.m[3][2] = -vcOrigin.z;
    const uint32_t nCells = uint32_t(m_aCells.size());
    for (uint32_t nFirst = 0; nFirst < nCells; nFirst += kGroupCells) {
        // The last group may be smaller: 100 cells in groups of 40 would be drawn as 40, 40 and
        // 20. The whole array is still sent, but no vertex of that group refers to the unused
        // places.
        const uint32_t nGroup = std::min(kGroupCells, nCells - nFirst);
        for (uint32_t m = 0; m < nGroup; ++m) {
            const LandEnvironmentCell& cell = m_aCells[nFirst + m];
            m_afInstances[m * 3 + 0] = cell.vcNormal.x * cell.fHeight;
            m_afInstances[m * 3 + 1] = cell.vcNormal.y * cell.fHeight;
            m_afInstances[m * 3 + 2] = cell.vcNormal.z * cell.fHeight;
        }
        pEffect->SetValueBySemantic("SS_INSTANCEDATA", m_afInstances, kGroupCells * 3);
        // The group's values have to be committed before its draws, as every cell in it reads its
        // normal and height from this one array.
        pEffect->CommitChanges();
        for (uint32_t m = 0; m < nGroup; ++m) {
            const uint32_t nCell = nFirst + m;
            const LandEnvironmentCell& cell = m_aCells[nCell];
            if (cell.nTriangles == 0 || (bUnder && cell.fHeight > fRadiusSq))
                continue;
            if (camera.IsBoxVisibleRelative(cell.box, mxShift) < 0)
                continue;
            // With 50 vertices and 30 triangles per cell, cell 3 starts at vertex 150 and index
            // 270. Since the subsets nearest the centre come first, a smaller triangle count drops
            // the outer ones.
            g_pAPI3D->DrawIndexedPrimitive(kTriangleList, int32_t(nCell * m_nVertices), 0, m_nVertices,
                                           nCell * m_nTriangles * 3, cell.nTriangles);
        }
    }
}
