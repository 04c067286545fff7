/*
 * Builds an iceberg's mesh from its description and hands the ice shader its tile and scale values
 * at draw time. The constructor works in a fixed order: it copies the values, reads the mesh,
 * finds the main subset, then puts the material and textures on it. A failed step ends the build,
 * and m_nMainSubset stays negative unless the subset was found. DrawQueuedItem uses that index to
 * pick the one subset whose channels it manages. Reading the file, finding the subset and
 * recognising the depth pass are shared with CIslandMesh.
 */
#include "environment/CIcebergMesh.h"

#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "environment/CIslandMesh.h"
#include "environment/IcebergDesc.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/XMesh.h"

namespace icebergmesh {

constexpr const char* kIceEffect = "\\Environment\\Iceberg";

bool IsGameDataFile(const StringA& sName)
{
    return !sName.IsEmpty() && CFileSystem::Instance().IsFilePathExist(sName, true);
}

// Emptying the values first keeps the channel at exactly two entries however often it is refilled.
void SetChannel(NamedFloatArray& channel, const char* pszName, const float (&afValues)[2])
{
    channel.m_sName = pszName;
    channel.m_Values.SetSize(0);
    channel.m_Values.Add(afValues[0]);
    channel.m_Values.Add(afValues[1]);
}

} // namespace icebergmesh

CIcebergMesh::CIcebergMesh(const IcebergDesc& desc)
{
    using namespace icebergmesh;
    // Done before any early return, so the getters report the description's values even when no
    // mesh loads.
    SetTilesAndScales(desc);
    if (!IsGameDataFile(desc.mesh_name)) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "iceberg mesh '%s' not found",
                               desc.mesh_name.c_str());
        return;
    }
    if (!LoadGeometry(desc.mesh_name))
        return;
    m_nMainSubset = CIslandMesh::FindSubsetByRole(m_aSubsets, "main");
    if (m_nMainSubset < 0) {
        // Nothing to put the ice on: draw nothing rather than a bare mesh.
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "iceberg mesh '%s' has no main subset",
                               desc.mesh_name.c_str());
        SetMesh(nullptr);
        return;
    }
    if (g_pAPI3D)
        m_aSubsets[uint32_t(m_nMainSubset)].m_pMaterial = g_pAPI3D->GetMaterial(kMaterial, nullptr);
    LoadTextures(desc);
}

// Needs a valid m_nMainSubset: the index is cast to unsigned, so -1 would point far outside the
// array.
void CIcebergMesh::LoadTextures(const IcebergDesc& desc)
{
    GameObjectSubset& main = m_aSubsets[uint32_t(m_nMainSubset)];
    main.m_aTextures.SetSize(0);
    // The order here fixes each texture's index. Stopping at a missing file, instead of skipping
    // it, keeps later ones from sliding down: without top_tex the array holds main_tex alone.
    for (const StringA* pName : {&desc.main_tex, &desc.top_tex, &desc.nmap_tex, &desc.nmap_top}) {
        if (!icebergmesh::IsGameDataFile(*pName))
            return;
        RefPtr<API3DBaseTexture> pTexture;
        if (g_pAPI3D)
            g_pAPI3D->GetTexture(pTexture, *pName, TextureLoadParams());
        main.m_aTextures.Add(pTexture);
    }
}

void CIcebergMesh::SetTilesAndScales(const IcebergDesc& desc)
{
    m_afTiles[0] = desc.main_tex_tile;
    m_afTiles[1] = desc.top_tex_tile;
    m_afScales[0] = desc.main_tex_scale;
    m_afScales[1] = desc.top_tex_scale;
}

bool CIcebergMesh::LoadGeometry(const StringA& sFileName)
{
    XMesh mesh;
    if (!CIslandMesh::ReadMeshFile(sFileName, mesh, kLogSource))
        return false;
    // Must come before Create, which builds the scene object from this mesh. The result is not
    // needed, since the constructor looks for the main subset itself.
    MarkIceMaterial(mesh);
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    if (!pObject)
        return false;
    SetMesh(pObject);
    return true;
}

bool CIcebergMesh::MarkIceMaterial(XMesh& mesh)
{
    // The first level with "MAIN" in its name decides the result; later levels are not tried.
    for (XLevel& level : mesh.m_aLevels) {
        if (level.m_sName.Find(StringA("MAIN")) < 0)
            continue;
        for (XSubset& subset : level.m_aSubsets) {
            StringA sLower = subset.m_sName;
            sLower.MakeLower();
            if (sLower.StartsWith("main")) {
                subset.m_sMaterial = icebergmesh::kIceEffect;
                return true;
            }
        }
        return false;
    }
    return false;
}

void CIcebergMesh::SetMainParameters()
{
    // Callers check m_nMainSubset first, as it is used here as an index without a test.
    ARRAY<NamedFloatArray>& channels = m_aSubsets[uint32_t(m_nMainSubset)].m_aChannels;
    // Every main-camera draw comes here: reuse the two channels once made.
    if (channels.GetSize() != 2) {
        channels.SetSize(0);
        channels.AddNew();
        channels.AddNew();
    }
    icebergmesh::SetChannel(channels[0], "ICE_TILE", m_afTiles);
    icebergmesh::SetChannel(channels[1], "ICE_SCALE", m_afScales);
}

void CIcebergMesh::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset)
{
    // The depth pass is drawn with no channels. The next ordinary draw then finds a count of 0
    // instead of 2 and makes both again.
    if ((camera.GetPassFlags() & 0xF) != 0 && m_nMainSubset >= 0 && int32_t(dwSubset) == m_nMainSubset) {
        if (CIslandMesh::IsDepthPass(pEffect))
            m_aSubsets[dwSubset].m_aChannels.SetSize(0);
        else
            SetMainParameters();
    }
    CGameObject::DrawQueuedItem(camera, pEffect, dwParam1, dwSubset);
}
