/*
 * Builds an island's terrain mesh from its description and keeps processor-side copies of what
 * other systems need from it. While the mesh file is still in its raw form, ReadIslandObjects
 * names the effects, derives the vegetation map and copies the terrain triangles; only then is the
 * scene object created. The constructor next finds the subsets by role and gives them materials,
 * textures and shader channels. The subset indices, -1 when absent, steer later drawing, and
 * BuildTriangleSubsets turns the kept triangles into buffers on request. Several static helpers
 * also serve CIcebergMesh.
 */
#include "environment/CIslandMesh.h"

#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "environment/IslandDesc.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/XMesh.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace islandmesh {

constexpr const char* kBlendEffect = "\\Environment\\IslandBlend";
constexpr const char* kFloorEffect = "\\Environment\\IslandFloor";

// Compares exactly four characters, lowering only the name, so pszRole must be lower case and at
// least four long. "Main_01" matches "main", while "mai" is too short.
bool StartsWithRole(const StringA& sName, const char* pszRole)
{
    if (sName.GetLength() < 4)
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(sName[i])) != pszRole[i])
            return false;
    return true;
}

// Returns the first match, so with two levels containing the text the later one is ignored.
int32_t FindLevelContaining(const XMesh& mesh, const char* pszPart)
{
    for (uint32_t i = 0; i < mesh.m_aLevels.GetSize(); ++i)
        if (mesh.m_aLevels[i].m_sName.Find(StringA(pszPart)) >= 0)
            return int32_t(i);
    return -1;
}

XSubset* FindRoleSubset(XLevel& level, const char* pszRole)
{
    for (XSubset& subset : level.m_aSubsets)
        if (StartsWithRole(subset.m_sName, pszRole))
            return &subset;
    return nullptr;
}

// An empty name counts as missing, so a description that leaves out a texture ends the texture
// loading just as a lost file does.
bool IsGameDataFile(const StringA& sName)
{
    return !sName.IsEmpty() && CFileSystem::Instance().IsFilePathExist(sName, true);
}

} // namespace islandmesh

CIslandMesh::CIslandMesh(const IslandDesc& desc)
{
    using namespace islandmesh;
    // Copied before the file checks, so the getters return the description's values even for an
    // empty island.
    std::copy(std::begin(desc.tex_tile), std::end(desc.tex_tile), m_afTiles);
    std::copy(std::begin(desc.tex_scale), std::end(desc.tex_scale), m_afScales);
    if (!IsGameDataFile(desc.mesh_name)) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "island mesh '%s' not found",
                               desc.mesh_name.c_str());
        return;
    }
    if (!LoadGeometry(desc.mesh_name))
        return;
    // The lookups run on the finished object's subsets, so they must follow LoadGeometry. Only
    // "main" is required; the other two may stay at -1.
    m_nMainSubset = FindSubsetByRole(m_aSubsets, "main");
    m_nFoamSubset = FindSubsetByRole(m_aSubsets, "foam");
    m_nFloorSubset = FindSubsetByRole(m_aSubsets, "bott");
    if (m_nMainSubset < 0) {
        // Without its terrain the mesh cannot be drawn as an island.
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "island mesh '%s' has no terrain subset",
                               desc.mesh_name.c_str());
        SetMesh(nullptr);
        // These indices pointed into the mesh just dropped, so they are cleared with it. The main
        // index is already negative here.
        m_nFoamSubset = m_nFloorSubset = -1;
        return;
    }
    if (g_pAPI3D) {
        m_aSubsets[uint32_t(m_nMainSubset)].m_pMaterial = g_pAPI3D->GetMaterial(kBlendMaterial, nullptr);
        if (m_nFloorSubset >= 0)
            m_aSubsets[uint32_t(m_nFloorSubset)].m_pMaterial = g_pAPI3D->GetMaterial(kFloorMaterial, nullptr);
    }
    if (!LoadTextures(desc))
        return;
    // The terrain takes all four layers. The floor takes only the last value of each array,
    // matching the fourth texture it shares with the terrain.
    SetSubsetParameters(m_nMainSubset, m_afTiles, m_afScales, 4);
    SetSubsetParameters(m_nFloorSubset, m_afTiles + 3, m_afScales + 3, 1);
}

CIslandMesh::~CIslandMesh() = default;

// Needs a valid main subset, while the floor is optional. On failure the textures added so far
// stay in place, and the constructor then leaves without setting the channels.
bool CIslandMesh::LoadTextures(const IslandDesc& desc)
{
    GameObjectSubset& main = m_aSubsets[uint32_t(m_nMainSubset)];
    GameObjectSubset* pFloor = m_nFloorSubset >= 0 ? &m_aSubsets[uint32_t(m_nFloorSubset)] : nullptr;
    main.m_aTextures.SetSize(0);
    if (pFloor)
        pFloor->m_aTextures.SetSize(0);
    // The order gives each texture its index on the main subset: four layers at 0 to 3, then the
    // blend map at 4 and the normal maps at 5 and 6.
    const StringA* const names[] = {&desc.tex_name[0],    &desc.tex_name[1],     &desc.tex_name[2],
                                    &desc.tex_name[3],    &desc.blend_tex_name, &desc.nmap_tex_name,
                                    &desc.nmap_tex1_name};
    for (const StringA* pName : names) {
        if (!islandmesh::IsGameDataFile(*pName))
            return false;
        RefPtr<API3DBaseTexture> pTexture;
        if (g_pAPI3D)
            g_pAPI3D->GetTexture(pTexture, *pName, TextureLoadParams());
        main.m_aTextures.Add(pTexture);
        // Compares addresses, not text, so the floor gets the fourth entry once even if another
        // layer names the same file.
        if (pFloor && pName == &desc.tex_name[3])
            pFloor->m_aTextures.Add(pTexture);
    }
    return true;
}

// Puts nCount tiles and scales in the subset's two channels. A negative index is accepted and does
// nothing, which lets the constructor call this for a floor that may not exist.
void CIslandMesh::SetSubsetParameters(int32_t nSubset, const float* pTiles, const float* pScales, uint32_t nCount)
{
    if (nSubset < 0 || uint32_t(nSubset) >= m_aSubsets.GetSize())
        return;
    ARRAY<NamedFloatArray>& channels = m_aSubsets[uint32_t(nSubset)].m_aChannels;
    // Every main-camera draw comes here: values already in place are only overwritten.
    if (channels.GetSize() == 2 && channels[0].m_sName == "ISL_TILE" && channels[1].m_sName == "ISL_SCALE" &&
        channels[0].m_Values.GetSize() == nCount && channels[1].m_Values.GetSize() == nCount) {
        // Reached only when both names and both lengths already match, so the copy stays within
        // the existing values.
        std::copy(pTiles, pTiles + nCount, &channels[0].m_Values[0]);
        std::copy(pScales, pScales + nCount, &channels[1].m_Values[0]);
        return;
    }
    // Any other layout is rebuilt from nothing, including the empty one left behind by a depth
    // pass.
    channels.SetSize(0);
    NamedFloatArray& tile = *channels.AddNew();
    tile.m_sName = "ISL_TILE";
    NamedFloatArray& scale = *channels.AddNew();
    scale.m_sName = "ISL_SCALE";
    for (uint32_t i = 0; i < nCount; ++i) {
        tile.m_Values.Add(pTiles[i]);
        scale.m_Values.Add(pScales[i]);
    }
}

// Only stores the values. The main subset picks them up at its next main-camera draw outside the
// depth pass.
void CIslandMesh::SetTilesAndScales(const float (&afTiles)[4], const float (&afScales)[4])
{
    std::copy(std::begin(afTiles), std::end(afTiles), m_afTiles);
    std::copy(std::begin(afScales), std::end(afScales), m_afScales);
}

int32_t CIslandMesh::FindSubsetByRole(const ARRAY<GameObjectSubset>& subsets, const char* pszRole)
{
    for (uint32_t i = 0; i < subsets.GetSize(); ++i)
        if (islandmesh::StartsWithRole(subsets[i].m_sName, pszRole))
            return int32_t(i);
    return -1;
}

// The ending is tested on a lowered copy, but the file is opened under the trimmed name in its own
// letter case. " Rock.VQ " therefore passes and is opened as "Rock.VQ".
bool CIslandMesh::ReadMeshFile(const StringA& sFileName, XMesh& mesh, const char* pszLogSource)
{
    StringA sName = sFileName;
    sName.Trim();
    StringA sLower = sName;
    sLower.MakeLower();
    if (!sLower.EndsWith(".vq")) {
        Logger::Instance().Log(Logger::Error, pszLogSource, __LINE__, "'%s' is not a mesh file", sName.c_str());
        return false;
    }
    return mesh.LoadFromFile(sName);
}

// Does nothing without a current sea, without a mesh object, or when the low four pass bits are
// all clear.
void CIslandMesh::OfferToLandDepth(const ICamera& camera, CGameObject* pMesh)
{
    CWaterObject* pSea = CWaterObject::GetCurrent();
    if (pSea && pMesh && (camera.GetPassFlags() & 0xF) != 0)
        pSea->AddLandDepthMesh(pMesh);
}

// The pass is recognised by the name of the effect's current technique, so the answer holds only
// while that technique is selected.
bool CIslandMesh::IsDepthPass(const API3DEffect* pEffect)
{
    return pEffect && pEffect->m_pCurrentTechnique && pEffect->m_pCurrentTechnique->m_Desc.Name == StringA("DepthOut");
}

// A missing MAIN object is logged but does not stop the load. The constructor decides afterwards,
// by looking for a main subset, whether the mesh is kept.
bool CIslandMesh::LoadGeometry(const StringA& sFileName)
{
    XMesh mesh;
    if (!ReadMeshFile(sFileName, mesh, kLogSource))
        return false;
    if (!ReadIslandObjects(mesh))
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "island mesh '%s' has no MAIN object",
                               sFileName.c_str());
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    if (!pObject)
        return false;
    SetMesh(pObject);
    return true;
}

bool CIslandMesh::ReadIslandObjects(XMesh& mesh)
{
    using namespace islandmesh;
    const int32_t nMain = FindLevelContaining(mesh, "MAIN");
    const int32_t nTree = FindLevelContaining(mesh, "TREE");
    // Vegetation is read before the terrain check, so a file with a TREE object but no MAIN still
    // sets the vegetation map.
    if (nTree >= 0)
        ReadVegetation(mesh, nTree);
    if (nMain < 0)
        return false;
    XLevel& terrain = mesh.m_aLevels[uint32_t(nMain)];
    // The effect names must be written before the scene object is created from this mesh.
    if (XSubset* pFloor = FindRoleSubset(terrain, "bott"))
        pFloor->m_sMaterial = kFloorEffect;
    if (XSubset* pMain = FindRoleSubset(terrain, "main"))
        pMain->m_sMaterial = kBlendEffect;
    KeepTerrainTriangles(mesh, nMain);
    return true;
}

void CIslandMesh::ReadVegetation(const XMesh& mesh, int32_t nLevel)
{
    const XLevel& level = mesh.m_aLevels[uint32_t(nLevel)];
    if (level.m_aSubsets.GetSize() == 0 || level.m_aSubsets[0].m_aStreams.GetSize() == 0) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "vegetation object has no polygon");
        return;
    }
    const XSubset& polygon = level.m_aSubsets[0];
    const XVertexStream& stream = polygon.m_aStreams[0];
    // The number of whole vertices the data really holds. A zero stride gives 0 instead of a
    // division by zero, and the corner check below then rejects it.
    const uint32_t nStored = stream.m_wStride ? stream.m_aData.GetSize() / stream.m_wStride : 0;
    const XVertexStream::Span position = stream.FindElement(XVertexStream::Position, 0);
    const XVertexStream::Span texcoord = stream.FindElement(XVertexStream::TexCoord, 0);
    // The smaller of the declared and stored counts is used, so the three reads below cannot run
    // past the data.
    if (std::min(polygon.m_nVertexCount, nStored) < 3 || !position.IsPresent() || !texcoord.IsPresent()) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__,
                               "vegetation polygon needs three corners with positions and texture coordinates");
        return;
    }
    float2 positions[3];
    float2 uvs[3];
    for (uint32_t v = 0; v < 3; ++v) {
        float3 p;
        stream.ReadElement(v, position, &p, sizeof(p));
        stream.ReadElement(v, texcoord, &uvs[v], sizeof(uvs[v]));
        // Height is dropped: the map relates the ground plane's x and z to texture coordinates.
        positions[v] = float2(p.x, p.z);
    }
    // Set only after every check has passed, so a true flag means the map was computed from three
    // real corners. The texture name may still be empty.
    m_bHasVegetation = true;
    m_sVegetationTexture = polygon.m_aTextures.GetSize() ? polygon.m_aTextures[0] : StringA();
    m_vegetation = IslandVegetationMap::FromTriangle(positions, uvs);
}

void CIslandMesh::KeepTerrainTriangles(const XMesh& mesh, int32_t nLevel)
{
    // Cleared first, so an early return leaves no triangles from an earlier read.
    m_terrainPositions.clear();
    m_terrainIndices.clear();
    const XLevel& level = mesh.m_aLevels[uint32_t(nLevel)];
    const XSubset* pMain = nullptr;
    for (const XSubset& subset : level.m_aSubsets)
        if (islandmesh::StartsWithRole(subset.m_sName, "main")) {
            pMain = &subset;
            break;
        }
    if (!pMain || pMain->m_aStreams.GetSize() == 0)
        return;
    const XVertexStream& stream = pMain->m_aStreams[0];
    const XVertexStream::Span position = stream.FindElement(XVertexStream::Position, 0);
    const uint32_t nStored = stream.m_wStride ? stream.m_aData.GetSize() / stream.m_wStride : 0;
    const uint32_t nVertices = std::min(pMain->m_nVertexCount, nStored);
    // Indices are kept in 16 bits: 0x10000 vertices give a highest index of 65535, which just
    // fits. A larger terrain keeps no triangles at all.
    if (!position.IsPresent() || nVertices == 0 || nVertices > 0x10000u)
        return;
    m_terrainPositions.resize(nVertices);
    for (uint32_t v = 0; v < nVertices; ++v)
        stream.ReadElement(v, position, &m_terrainPositions[v], sizeof(float3));
    // Rounds down to whole triangles: 10 indices give 10 / 3 * 3 = 9, and the last one is ignored.
    const uint32_t nCorners = pMain->m_aIndices.GetSize() / 3 * 3;
    for (uint32_t i = 0; i < nCorners; i += 3) {
        const uint32_t* pTriangle = &pMain->m_aIndices[i];
        // A triangle with one bad corner is dropped whole, which keeps the list in groups of
        // three. The check also guarantees that the cast to 16 bits loses nothing.
        if (pTriangle[0] >= nVertices || pTriangle[1] >= nVertices || pTriangle[2] >= nVertices)
            continue;
        for (int k = 0; k < 3; ++k)
            m_terrainIndices.push_back(uint16_t(pTriangle[k]));
    }
}

// Returns at most one subset. The list is empty without a render device, without kept triangles,
// or when either buffer could not be created.
std::vector<IslandMeshSubset> CIslandMesh::BuildTriangleSubsets() const
{
    std::vector<IslandMeshSubset> subsets;
    if (!g_pAPI3D || m_terrainIndices.empty())
        return subsets;
    IslandMeshSubset subset;
    subset.dwStride = sizeof(float3);
    subset.dwVertexBufferBytes = uint32_t(m_terrainPositions.size() * sizeof(float3));
    subset.dwVertexCount = uint32_t(m_terrainPositions.size());
    subset.dwIndexCount = uint32_t(m_terrainIndices.size());
    // The index count is a multiple of three by construction, so 300 indices give exactly 100
    // triangles.
    subset.dwTriangleCount = subset.dwIndexCount / 3;
    g_pAPI3D->CreateVertexBuffer(subset.pVertexBuffer, subset.dwVertexBufferBytes, CAPID3D::kQuadAccessClass,
                                 m_terrainPositions.data());
    g_pAPI3D->CreateIndexBuffer(subset.pIndexBuffer, API3DIndexBuffer::kFormatIndex16, subset.dwIndexCount,
                                CAPID3D::kQuadAccessClass, m_terrainIndices.data());
    if (subset.pVertexBuffer && subset.pIndexBuffer)
        subsets.push_back(std::move(subset));
    return subsets;
}

void CIslandMesh::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    // Foam is skipped in every pass. With no foam the index is -1, which no real subset number
    // equals.
    if (int32_t(dwSubset) == m_nFoamSubset)
        return;
    // Channels are emptied for the depth pass and rebuilt by the next ordinary draw, so the two
    // kinds of pass can alternate freely.
    if ((camera.GetPassFlags() & 0xF) != 0 && int32_t(dwSubset) == m_nMainSubset) {
        if (IsDepthPass(pEffect))
            m_aSubsets[dwSubset].m_aChannels.SetSize(0);
        else
            SetSubsetParameters(m_nMainSubset, m_afTiles, m_afScales, 4);
    }
    CGameObject::DrawQueuedItem(camera, pEffect, dwParam1, dwSubset);
}
