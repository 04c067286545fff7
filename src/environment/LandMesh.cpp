/*
 * Builds a land from mesh pieces and draws it layer by layer. During construction each piece gives
 * up its bounds, collision surface and search trees, and its subsets are sorted into layers by
 * level or subset name. The subsets of one layer, gathered from all pieces, are then merged into a
 * shared vertex and index buffer, and each piece records its range in them. For each camera,
 * AddToRenderCycle sorts the pieces by distance and queues the visible ones by piece and layer
 * number, with which DrawQueuedItem finds the range to draw. Those numbers index m_aPieces and
 * m_aLayers, so neither may be reordered after Build.
 */
#include "environment/LandMesh.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/UserFolder.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "environment/LandData.h"
#include "platform/os/Files.h"
#include "render/API3DEffect.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "render/TextureLoadParams.h"
#include "scene/SubsetVertexConverter.h"
#include "scene/TangentFrames.h"
#include "scene/XMesh.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace landmesh {

constexpr uint32_t kStaticBuffer = 0x10200000;
constexpr uint32_t kIndex32 = 102;
constexpr uint32_t kTriangleList = 4;
// Frames past this many are not looked for.
constexpr int kMaxSurfFrames = 1024;

bool HoldsWord(const StringA& sUpper, const char* pszWord)
{
    // This finds any substring, so "MIDDLE" holds "MID". The text must already be in upper case.
    return sUpper.Find(StringA(pszWord)) >= 0;
}

// A piece whose land data this game computed at an earlier start is read
// from its copy in the user's cache while the copy is not older than the
// piece; it keeps the piece's own path either way.
bool LoadPiece(XMesh& mesh, const StringA& sFile)
{
    const StringA sSource = CFileSystem::Instance().FindFile(sFile, true);
    const StringA sCopy = GetCacheFilePath(sSource);
    // The copy counts only if it is current, loads, and has both land data and levels; if one of
    // these fails, the piece itself is read.
    if (IsCacheFileCurrent(sCopy, sSource) && mesh.LoadFromFile(sCopy) && mesh.m_LandData.m_bHasLand &&
        !mesh.m_aLevels.IsEmpty()) {
        // The cache path is worked out from m_sPath, so leaving the copy's path here would make a
        // later store go to a copy of the copy.
        mesh.m_sPath = sSource;
        return true;
    }
    // An unsuccessful try may have left parts of the copy in the mesh, so loading starts again
    // from an empty one.
    mesh = XMesh();
    return mesh.LoadFromFile(sFile);
}

// The piece with the land data and collision tree computed for it, written
// whole into the user's cache: the game data is never written.
bool StoreLandCopy(XMesh& mesh)
{
    const StringA sCopy = GetCacheFilePath(mesh.m_sPath);
    // The folder has to exist before the file is written; if it can't be made, the save is not
    // tried.
    return os::CreateFolders(GetFolderOfPath(sCopy, false).View()) && mesh.SaveToFile(sCopy);
}

} // namespace landmesh

CLandMesh::CLandMesh(const ARRAY<StringA>& aMeshFiles, const BuildOptions& options) : m_Options(options)
{
    // These meshes live only as long as the constructor. Whatever the land needs later must be
    // moved or copied out by Build.
    std::vector<std::unique_ptr<XMesh>> meshes;
    meshes.reserve(aMeshFiles.GetSize());
    for (const StringA& sFile : aMeshFiles) {
        meshes.push_back(std::make_unique<XMesh>());
        if (!landmesh::LoadPiece(*meshes.back(), sFile) || meshes.back()->m_aLevels.IsEmpty()) {
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Land piece '%s' has no geometry",
                                   sFile.c_str());
            // The failed piece keeps its slot as a null pointer, so that piece numbers go on
            // matching aMeshFiles.
            meshes.back().reset();
        }
    }
    Build(meshes);
}

CLandMesh::CLandMesh(std::vector<std::unique_ptr<XMesh>> meshes, const BuildOptions& options) : m_Options(options)
{
    Build(meshes);
}

// All pieces are read before a layer is filled, because a layer joins subsets from all of them.
// The layer lists point into the meshes, which must therefore stay alive and unmoved until the
// end. m_Surf has to be ready before FillLayer, which takes the foam's terms from it.
void CLandMesh::Build(std::vector<std::unique_ptr<XMesh>>& meshes)
{
    m_sName = "LandMesh";
    LoadSurfFrames();
    m_Surf.Init(m_Options.surf);
    m_aPieces.resize(meshes.size());
    std::vector<PlacedSubset> layers[kLayerCount];
    for (uint32_t i = 0; i < meshes.size(); ++i)
        if (meshes[i] && !meshes[i]->m_aLevels.IsEmpty())
            ReadPiece(*meshes[i], i, layers);
    for (uint32_t nLayer = 0; nLayer < kLayerCount; ++nLayer)
        FillLayer(nLayer, layers[nLayer]);
    // Both arrays get their room here, so that sorting the pieces for a camera needs no
    // allocation.
    m_aOrder.reserve(m_aPieces.size());
    m_aDistances.resize(m_aPieces.size());
}

CLandMesh::~CLandMesh() = default;

// The order of the tests settles names with more than one word: "Shore_Foam" is foam, and without
// foam it is dropped instead of falling through to Shore. Case doesn't matter, and -1 leaves the
// subset out.
int CLandMesh::ClassifySubset(const StringA& sLayerName, bool bFoam)
{
    StringA sUpper = sLayerName;
    sUpper.MakeUpper();
    if (landmesh::HoldsWord(sUpper, "FOAM"))
        return bFoam ? int(Foam) : -1;
    if (landmesh::HoldsWord(sUpper, "TOP"))
        return Top;
    if (landmesh::HoldsWord(sUpper, "SHORE"))
        return Shore;
    if (landmesh::HoldsWord(sUpper, "MID"))
        return Mid;
    if (landmesh::HoldsWord(sUpper, "BOTTOM"))
        return Bottom;
    return -1;
}

// The low four pass bits choose level 0 and win over the next four, which choose level 1: flags
// 0x11 give 0, 0x20 give 1. With none of the eight set, -1 means nothing is drawn.
int32_t CLandMesh::SelectLevel(const ICamera& camera)
{
    const uint32_t dwFlags = camera.GetPassFlags();
    if (dwFlags & 0xFu)
        return 0;
    return (dwFlags & 0xF0u) ? 1 : -1;
}

uint32_t CLandMesh::SurfFrameAt(float fGameTime, uint32_t nFrames, float fPeriod)
{
    // The negated comparison turns away a NaN period together with zero and negative ones.
    if (nFrames == 0 || !(fPeriod > 0.0f))
        return 0;
    // All frames play once per period. With 10 frames in 2 seconds, time 3.3 gives 16.5, so step
    // 16 and frame 6.
    const double f = std::floor(double(fGameTime) * nFrames / fPeriod);
    if (!std::isfinite(f))
        return 0;
    const double m = std::fmod(f, double(nFrames));
    // fmod keeps the sign, so a negative time is moved up by one round: step -1 of 10 becomes
    // frame 9.
    return uint32_t(m < 0 ? m + nFrames : m) % nFrames;
}

void CLandMesh::LoadSurfFrames()
{
    if (m_Options.sSurfFrames.IsEmpty() || !g_pAPI3D)
        return;
    for (int n = 0; n < landmesh::kMaxSurfFrames; ++n) {
        StringA sName;
        if (!FormatNumberPattern(m_Options.sSurfFrames.c_str(), n, sName, "surf frames"))
            return;
        // The frames must be numbered from 0 without a gap, as the first missing file ends the
        // search.
        if (!CFileSystem::Instance().IsFilePathExist(sName, true))
            return;
        RefPtr<API3DBaseTexture> pFrame;
        g_pAPI3D->GetTexture(pFrame, sName, TextureLoadParams());
        m_aSurfFrames.Add(pFrame);
    }
}

// Takes what outlives the mesh into the piece's slot and enters its subsets in the layer lists.
// The mesh is changed on the way: computed data is put into it for the cache copy, and its trees
// are moved out at the end.
void CLandMesh::ReadPiece(XMesh& mesh, uint32_t nPiece, std::vector<PlacedSubset> (&layers)[kLayerCount])
{
    LandPiece& piece = m_aPieces[nPiece];
    piece.box = mesh.m_Bounds;
    m_Bounds.AddPoint(mesh.m_Bounds.m_vcMin);
    m_Bounds.AddPoint(mesh.m_Bounds.m_vcMax);
    bool bRewrite = false;
    for (XLevel& level : mesh.m_aLevels) {
        // The subsets of a reflection level all go to the Reflect layer whatever their names, and
        // such a level gives no collision surface.
        if (landdata::IsReflectLevelName(level.m_sName)) {
            for (const XSubset& subset : level.m_aSubsets)
                layers[Reflect].push_back({&subset, nPiece});
            continue;
        }
        // Only the first level that isn't a reflection level supplies the collision surface; the
        // later ones find it already set.
        if (!piece.pCollision) {
            if (!level.m_CollisionSurface.m_aCorners.IsEmpty())
                piece.pCollision = std::make_unique<CCollisionSurface>(level.m_CollisionSurface);
            // A stored surface is used only if it has its sphere tree. Otherwise one is built from
            // the level's geometry and stored back in the level, so that the cache copy holds it
            // for the next start.
            if (!piece.pCollision || !piece.pCollision->m_pSphereTree) {
                piece.pCollision = std::make_unique<CCollisionSurface>(level);
                piece.pCollision->Store(level.m_CollisionSurface);
                bRewrite = true;
            }
        }
        for (const XSubset& subset : level.m_aSubsets) {
            const int nLayer = ClassifySubset(subset.m_sName, m_Options.bFoam);
            if (nLayer >= 0)
                layers[nLayer].push_back({&subset, nPiece});
        }
    }
    if (!mesh.m_LandData.m_bHasLand && landdata::BuildLandData(mesh))
        bRewrite = true;
    // Meshes without a path have no place in the cache and are not stored. A failed store is only
    // logged, since the data in memory is complete.
    if (bRewrite && !mesh.m_sPath.IsEmpty() && !landmesh::StoreLandCopy(mesh))
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to store the land data of '%s' in '%s'",
                               mesh.m_sPath.c_str(), GetCacheFilePath(mesh.m_sPath).c_str());
    // The trees are moved out only after the store, otherwise the copy would be written without
    // them.
    piece.pPositionTree = std::move(mesh.m_LandData.m_pFirstTree);
    // If it isn't kept, the second tree goes away with the mesh.
    if (m_Options.bKeepTexCoordTrees)
        piece.pTexCoordTree = std::move(mesh.m_LandData.m_pSecondTree);
}

// Merges the subsets of one layer into shared buffers and notes each one's place in its piece's
// range. An empty list leaves the layer without buffers, and AddToRenderCycle then skips it.
void CLandMesh::FillLayer(uint32_t nLayer, const std::vector<PlacedSubset>& subsets)
{
    LandLayer& layer = m_aLayers[nLayer];
    // The layer's material is that of its last subset; all are converted to it.
    for (const PlacedSubset& placed : subsets)
        if (g_pAPI3D && !placed.pSubset->m_sMaterial.IsEmpty())
            layer.pMaterial = g_pAPI3D->GetMaterial(placed.pSubset->m_sMaterial, nullptr);
    SubsetVertexConverter::TargetLayout target;
    // Without a material declaration the stride stays 0: ranges and totals are still counted
    // below, but no vertices are converted and no buffers made.
    if (layer.pMaterial && layer.pMaterial->m_pDecl)
        target = SubsetVertexConverter::LayoutOf(*layer.pMaterial->m_pDecl);
    layer.dwStride = target.dwStride;
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> converted;
    ARRAY<float3> tangents;
    for (const PlacedSubset& placed : subsets) {
        const XSubset& subset = *placed.pSubset;
        const StringA sFault = SubsetVertexConverter::Validate(subset, 0);
        if (!sFault.IsEmpty() || subset.m_aStreams.IsEmpty()) {
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Land subset '%s' skipped: %s",
                                   subset.m_sName.c_str(), sFault.c_str());
            // The range of a skipped subset is not touched, so a triangle count of zero keeps it
            // from being drawn.
            continue;
        }
        LandLayerRange& range = m_aPieces[placed.nPiece].aRanges[nLayer];
        // The start values are taken before the totals grow. After a first subset of 100 vertices
        // and 50 triangles, the next one starts at vertex 100 and index 150.
        range.dwBaseVertex = layer.nVertices;
        range.dwStartIndex = uint32_t(indices.size());
        range.dwVertexCount = subset.m_nVertexCount;
        range.dwTriangleCount = subset.m_aIndices.GetSize() / 3;
        // Only whole triangles are copied: of 100 indices 99 are taken, making 33 triangles. They
        // keep counting from the subset's own first vertex, and the base vertex is added when
        // drawing.
        const uint32_t nIndices = range.dwTriangleCount * 3;
        indices.insert(indices.end(), subset.m_aIndices.begin(), subset.m_aIndices.begin() + nIndices);
        layer.nVertices += subset.m_nVertexCount;
        layer.nTriangles += range.dwTriangleCount;
        if (target.dwStride == 0)
            continue;
        SubsetVertexConverter::Convert(subset, target, false, converted, nullptr, nullptr);
        const bool bHasTangents = subset.m_aStreams[0].FindElementOffset(XVertexStream::Tangent, 0) >= 0;
        // Tangents are worked out only where the material wants them and the mesh brings none, and
        // are then written over that field of the converted vertices.
        if (target.nTangent >= 0 && !bHasTangents) {
            ComputeSubsetTangents(tangents, subset);
            for (uint32_t v = 0; v < tangents.GetSize() && v < subset.m_nVertexCount; ++v)
                std::memcpy(converted.data() + size_t(v) * target.dwStride + size_t(target.nTangent), &tangents[v],
                            sizeof(float3));
        }
        // This must follow the conversion, because it writes into the converted bytes at the
        // offsets of the target layout.
        if (nLayer == Foam)
            WriteSurfHarmonics(target.nPosition, target.aTexCoord[1], target.dwStride, converted, subset.m_nVertexCount);
        vertices.insert(vertices.end(), converted.begin(), converted.end());
    }
    if (indices.empty() || target.dwStride == 0 || !g_pAPI3D)
        return;
    VertexStreamSlot& slot = *layer.aStreams.AddNew();
    g_pAPI3D->CreateVertexBuffer(slot.pBuffer, uint32_t(vertices.size()), landmesh::kStaticBuffer, vertices.data());
    slot.dwStride = target.dwStride;
    g_pAPI3D->CreateIndexBuffer(layer.pIndexBuffer, landmesh::kIndex32, uint32_t(indices.size()),
                                landmesh::kStaticBuffer, indices.data());
}

// nPosition and nHarmonics are byte offsets within a converted vertex, negative when the material
// has no such element. If the terms don't fit in the stride, the vertices stay as they were
// converted.
void CLandMesh::WriteSurfHarmonics(int nPosition, int nHarmonics, uint32_t dwStride, std::vector<uint8_t>& converted,
                                   uint32_t nVertices) const
{
    // The twelve terms need three four-float sets after the first.
    if (nPosition < 0 || nHarmonics < 0 || uint32_t(nHarmonics) + sizeof(LandSurfHarmonics) > dwStride ||
        uint32_t(nPosition) + sizeof(float3) > dwStride)
        return;
    for (uint32_t v = 0; v < nVertices && size_t(v + 1) * dwStride <= converted.size(); ++v) {
        uint8_t* pVertex = converted.data() + size_t(v) * dwStride;
        float3 vcPosition;
        // The offsets need not be aligned for floats, so the position is copied out and the terms
        // are copied in.
        std::memcpy(&vcPosition, pVertex + nPosition, sizeof(float3));
        const LandSurfHarmonics terms = m_Surf.GetVertexHarmonics(vcPosition.x, vcPosition.z);
        std::memcpy(pVertex + nHarmonics, terms.Data(), sizeof(LandSurfHarmonics));
    }
}

// ---- drawing ----------------------------------------------------------------

int32_t CLandMesh::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;   // the camera's passes choose the level
    // A camera whose passes don't concern the land, or one without a render list, gets -1 and
    // nothing is queued; otherwise the result is 0, even if no piece was visible.
    const int32_t nLevel = SelectLevel(camera);
    RenderList* pList = camera.GetRenderList();
    if (nLevel < 0 || !pList)
        return -1;
    // Only the main pass records a piece's visibility, so a reflection camera can't overwrite what
    // the main view found.
    const bool bMainPass = (camera.GetPassFlags() & 0xFu) != 0;
    const bool bUnder = camera.IsUnderWater();
    // Nearest piece first, for early depth rejection; equal ones keep their order.
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    m_aOrder.resize(m_aPieces.size());
    std::iota(m_aOrder.begin(), m_aOrder.end(), 0u);
    for (size_t i = 0; i < m_aPieces.size(); ++i) {
        const AABB& box = m_aPieces[i].box;
        const float dx = (box.m_vcMin.x + box.m_vcMax.x) * 0.5f - vcOrigin.x;
        const float dz = (box.m_vcMin.z + box.m_vcMax.z) * 0.5f - vcOrigin.z;
        // Height is left out, and the square serves as well as the distance itself, since only the
        // order matters.
        m_aDistances[i] = dx * dx + dz * dz;
    }
    // Insertion sort: stable, and without the buffer a library sort may take.
    for (size_t i = 1; i < m_aOrder.size(); ++i) {
        const uint32_t nPiece = m_aOrder[i];
        size_t j = i;
        // The strict comparison stops at equal distances, which keeps ties in piece order:
        // distances {9, 4, 4} give the order 1, 2, 0.
        for (; j > 0 && m_aDistances[m_aOrder[j - 1]] > m_aDistances[nPiece]; --j)
            m_aOrder[j] = m_aOrder[j - 1];
        m_aOrder[j] = nPiece;
    }
    // The foam's frame is put in place before the queueing below, where the layer's textures are
    // handed on. The slot is added once and then reused.
    if (!m_aSurfFrames.IsEmpty()) {
        TextureRefArray& foamTextures = m_aLayers[Foam].aTextures;
        if (foamTextures.IsEmpty())
            foamTextures.AddNew();
        foamTextures[0] = m_aSurfFrames[SurfFrameAt(CurrentFrame().fGameTime, m_aSurfFrames.GetSize(),
                                                     m_Options.fSurfPeriod)];
    }
    for (const uint32_t nPiece : m_aOrder) {
        LandPiece& piece = m_aPieces[nPiece];
        const bool bVisible = camera.IsBoxVisibleRelative(piece.box, m_mxWorld) >= 0;
        if (bMainPass)
            piece.bVisible = bVisible ? 1 : 0;
        if (!bVisible)
            continue;
        // The ranges rest on the order of the layer numbers: the main pass draws from Top up to
        // but not including Reflect, the other pass from Reflect to the end. A new layer must be
        // put on the right side of Reflect.
        const uint32_t nFirst = nLevel == 0 ? uint32_t(Top) : uint32_t(Reflect);
        const uint32_t nEnd = nLevel == 0 ? uint32_t(Reflect) : uint32_t(kLayerCount);
        for (uint32_t nLayer = nFirst; nLayer < nEnd; ++nLayer) {
            // Under water the Top and Shore layers are left out; above it, only Bottom is.
            if (bUnder ? (nLayer == Top || nLayer == Shore) : nLayer == Bottom)
                continue;
            const LandLayer& layer = m_aLayers[nLayer];
            if (piece.aRanges[nLayer].dwTriangleCount == 0 || !layer.pIndexBuffer)
                continue;
            // Seen from under water, the Mid layer is drawn with Bottom's material if there is
            // one; the buffers and textures are still those of Mid.
            const RefPtr<API3DMaterial>& pMaterial =
                (bUnder && nLayer == Mid && m_aLayers[Bottom].pMaterial) ? m_aLayers[Bottom].pMaterial : layer.pMaterial;
            SubmitDraw(*pList, pMaterial, 0, layer.aTextures, layer.aStreams, layer.pIndexBuffer, this,
                       CRootObject::Current(), nPiece, nLayer);
        }
    }
    return 0;
}

void CLandMesh::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwPiece, uint32_t dwLayer)
{
    // The numbers come from the queue and are used as indices below, so both are checked against
    // the arrays first.
    if (!pEffect || !g_pAPI3D || dwPiece >= m_aPieces.size() || dwLayer >= kLayerCount)
        return;
    SetWorldTransform(m_mxWorld);
    // The time half of the surf: the per-vertex half was written into the buffer by
    // WriteSurfHarmonics, so the waves move without the vertices being touched again.
    if (dwLayer == Foam) {
        const LandSurfHarmonics terms = m_Surf.GetTimeHarmonics(CurrentFrame().fGameTime);
        pEffect->SetValueBySemantic("SS_HARMONICS", terms.Data(), 12);
    }
    // Under water these values are not set, as the Mid layer then usually carries Bottom's
    // material.
    if (dwLayer == Mid && !camera.IsUnderWater() && g_pAPI3D->GetShaderModel() >= 20) {
        static const char* const s_apszSpecular[5] = {"SS_SPECULARWEIGHT", "SS_SPECULARPOWER", "SS_SPECULARBOTTOM",
                                                      "SS_SPECULARTOP", "SS_DARKNESSFACTOR"};
        // Names and values are paired by position, so this table must keep the order of
        // m_afSpecular.
        for (int i = 0; i < 5; ++i)
            pEffect->SetValueBySemantic(s_apszSpecular[i], &m_afSpecular[i], 1);
    }
    SemanticValues values;
    values.pValues = &m_aLayers[dwLayer].aChannels;
    pEffect->ApplySemanticValues(values);
    const LandLayerRange& range = m_aPieces[dwPiece].aRanges[dwLayer];
    // The base vertex is added to each index, so the lowest index of 0 and the vertex count are
    // relative to it. For a range with base 100, index 5 reads vertex 105 of the layer.
    g_pAPI3D->DrawIndexedPrimitive(landmesh::kTriangleList, int32_t(range.dwBaseVertex), 0, range.dwVertexCount,
                                   range.dwStartIndex, range.dwTriangleCount);
}
