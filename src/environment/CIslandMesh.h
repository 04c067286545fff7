#pragma once
#include "environment/IslandVegetationMap.h"
#include "world/CGameObject.h"
#include "world/IslandTriangles.h"

#include <cstdint>
#include <vector>

class IslandDesc;
class XMesh;

// An island's visible terrain, built from its description: the mesh's
// "MAIN" object holds the terrain, whose materials are told apart by the
// first four letters of their names ("main" the blended layers, "bott" the
// sea floor round the island, "foam" a surf strip that is not drawn); an
// optional "TREE" object is one textured polygon that lays the vegetation
// map over the island.
class CIslandMesh : public CGameObject {
public:
    static constexpr const char* kLogSource = "ENVIRONMENT/IslandMesh";
    static constexpr const char* kBlendMaterial = "Environment\\IslandBlend";
    static constexpr const char* kFloorMaterial = "Environment\\IslandFloor";

    // Builds what it can: a missing mesh leaves it empty, a missing texture
    // ends the build at that texture.
    explicit CIslandMesh(const IslandDesc& desc);
    ~CIslandMesh() override;

    // Reads a ".vq" file through the game-data folders and makes it this
    // object's mesh; false when nothing could be read.
    bool LoadGeometry(const StringA& sFileName);
    // What the file's objects say before the mesh is built: the terrain
    // materials' effects, the vegetation map and the terrain's triangles.
    // False when the mesh has no terrain object.
    bool ReadIslandObjects(XMesh& mesh);

    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    // Reads a ".vq" file named (blanks trimmed, ending checked) through the
    // game-data folders; false, said under the log source, when it is not one.
    static bool ReadMeshFile(const StringA& sFileName, XMesh& mesh, const char* pszLogSource);
    // Whether the effect draws the sea's land-depth pass.
    static bool IsDepthPass(const API3DEffect* pEffect);
    // Puts a mesh in the current sea's land-depth list for a main camera.
    static void OfferToLandDepth(const ICamera& camera, CGameObject* pMesh);
    // The first subset whose name starts with the role's four letters in
    // any letter case; -1 when none.
    static int32_t FindSubsetByRole(const ARRAY<GameObjectSubset>& subsets, const char* pszRole);

    void SetTilesAndScales(const float (&afTiles)[4], const float (&afScales)[4]);
    const float (&GetTiles() const)[4] { return m_afTiles; }
    const float (&GetScales() const)[4] { return m_afScales; }

    int32_t GetMainSubset() const noexcept { return m_nMainSubset; }
    int32_t GetFoamSubset() const noexcept { return m_nFoamSubset; }
    int32_t GetFloorSubset() const noexcept { return m_nFloorSubset; }
    bool HasVegetation() const noexcept { return m_bHasVegetation; }
    const StringA& GetVegetationTexture() const noexcept { return m_sVegetationTexture; }
    const IslandVegetationMap& GetVegetationMap() const noexcept { return m_vegetation; }
    // The terrain's triangles for the steering island map, over buffers of
    // their own; empty without a terrain that 16-bit indices can hold.
    std::vector<IslandMeshSubset> BuildTriangleSubsets() const;

private:
    void ReadVegetation(const XMesh& mesh, int32_t nLevel);
    void KeepTerrainTriangles(const XMesh& mesh, int32_t nLevel);
    // False when a texture file is missing: the build ends there.
    bool LoadTextures(const IslandDesc& desc);
    void SetSubsetParameters(int32_t nSubset, const float* pTiles, const float* pScales, uint32_t nCount);

    int32_t m_nMainSubset = -1;
    int32_t m_nFoamSubset = -1;
    int32_t m_nFloorSubset = -1;
    bool m_bHasVegetation = false;
    StringA m_sVegetationTexture;
    IslandVegetationMap m_vegetation;
    float m_afTiles[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_afScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The terrain's positions and triangle corners as read.
    std::vector<float3> m_terrainPositions;
    std::vector<uint16_t> m_terrainIndices;
};
