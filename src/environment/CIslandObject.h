#pragma once
#include "core/StringA.h"
#include "environment/IslandDesc.h"
#include "world/CAbstractInteractiveObject.h"

#include <sigc++/connection.h>

#include <memory>

class CCompositeInteractiveObject;
class CIslandMesh;
class IslandTrees;
class ItemFactoryTable;
struct ProjectileHitReport;

// A fixed piece of land in a mission's sea: its textured terrain, an
// optional shore base standing on it and a static body that ships run
// aground on and shells hit. A large landmass stays out of the world's
// island list and is known to the environment instead.
class CIslandObject : public CAbstractInteractiveObject {
public:
    static constexpr const char* kLogSource = "ENVIRONMENT/Island";
    static constexpr const char* kBaseClass = "island_base";
    // The land's collision group.
    static constexpr int kLandGroup = 12;
    // What the ground is looked for under a point: land and shore bases.
    static constexpr uint32_t kGroundMask = (1u << 12) | (1u << 25);
    static constexpr float kGroundProbeHeight = 500.0f;
    static constexpr float kGroundProbeLength = 600.0f;
    static constexpr float kNoGround = -1.0f;

    CIslandObject();
    ~CIslandObject() override;
    CIslandObject(const CIslandObject&) = delete;
    CIslandObject& operator=(const CIslandObject&) = delete;

    // The shore bases an island file may name: the library that builds
    // them registers "island_base" here.
    static ItemFactoryTable& BaseItems();

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    void OnAttached(CAbstract3DObject* pParent) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    AABB GetPhysicsBounds() const override;
    // On the sea plane: the height given is ignored.
    void SetPosition(const float3& p) override;
    void SetDirection(const float3& d) override;
    void SetRelation(int32_t nRelation) override;
    float GetBoundingRadius() const override { return m_fIslandRadius; }
    float GetMaxPhysicalSpeed() const override { return 0.0f; }

    // What a shell or a contact reported on the island's ground: bullets
    // damage the base, contacts reach it as events; nothing without a base.
    void OnPhysicsHit(const ProjectileHitReport& report);
    float GetMaxHeight() const;
    // The land's height under (x, z) of the island's own plane; -1 over water.
    float GetGroundHeight(float x, float z) const;

    IslandDesc& GetDesc() noexcept { return m_desc; }
    CIslandMesh* GetIslandMesh() const noexcept { return m_pMesh; }
    CCompositeInteractiveObject* GetBase() const noexcept { return m_pBase; }
    bool IsLargeLand() const noexcept { return m_bLargeLand; }
    float GetTreesPatchSize() const noexcept { return m_fTreesPatchSize; }
    const StringA& GetTreeLayerTexture(int n) const { return m_sTreeLayerTex[n]; }
    IslandTrees* GetTreeLayer() const noexcept { return m_pTrees.get(); }
    // The forests of a mesh with a vegetation map, when a patch size is set.
    void CreateTreeLayer();

private:
    // Poses every actor of the island and of its base at the island's place.
    void PoseActors();

    IslandDesc m_desc;
    CIslandMesh* m_pMesh = nullptr;
    StringA m_sVegetationMeshName;
    CCompositeInteractiveObject* m_pBase = nullptr;
    float m_fIslandRadius = 0.0f;
    StringA m_sPhysHeightfield;
    bool m_bLargeLand = false;
    float m_fTreesPatchSize = 0.0f;
    StringA m_sTreeLayerTex[3];
    std::unique_ptr<IslandTrees> m_pTrees;
    sigc::connection m_hitConnection;
    bool m_bListed = false;
};
