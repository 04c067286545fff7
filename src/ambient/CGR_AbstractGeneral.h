#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "world/CAbstract3DObject.h"

#include <memory>
#include <vector>

class CGR_Ancestor;
class CSceneObject;
class RenderList;

// The ambient groups' live state: named groups of members that wander and
// migrate together, and the mesh entries that draw every member of one mesh
// in one queued draw per subset. Members are updated by their group and
// drawn by their entry; they are not children in the scene graph.
class CGR_AbstractGeneral : public CAbstract3DObject {
public:
    static const char TYPEID[];

    // A group settles (0) around its target or migrates (1) to a new one.
    enum Mode { kSettled = 0, kMigrating = 1 };
    static constexpr float kWanderPeriod = 40.0f;
    static constexpr float kMinMigration = 300.0f;
    static constexpr int kSpawnConflictBudget = 500;

    struct Group {
        StringA name;
        CGR_AbstractGeneral* owner = nullptr;
        std::vector<CGR_Ancestor*> members;
        int mode = kSettled;
        float3 target;
        float3 centre;
        float patrolRadius = 0.0f;
        float migrationRadius = 0.0f;
        float wanderTimer = 0.0f;
    };

    struct MeshEntry {
        StringA path;
        CGR_AbstractGeneral* owner = nullptr;
        CSceneObject* mesh = nullptr;
        std::vector<CGR_Ancestor*> members;
    };

    CGR_AbstractGeneral();
    ~CGR_AbstractGeneral() override;

    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    // Group operations the members rely on.
    static bool AddMember(Group* pGroup, CGR_Ancestor* pMember);
    static bool RemoveMember(Group* pGroup, CGR_Ancestor* pMember);
    static bool AttachToMeshEntry(MeshEntry* pEntry, CGR_Ancestor* pMember);
    static void DetachFromMeshEntry(MeshEntry* pEntry, CGR_Ancestor* pMember);
    static void StartMigration(Group& group);
    static void CheckArrival(Group& group, const float3& vcPosition);
    static float3 RandomPointNearTarget(const Group& group);
    // A point near the target that keeps the clearance from the members
    // until the conflict budget is spent.
    static float3 FindSpawnPoint(const Group& group, float fClearance);
    static void ResetAnimation(CGR_Ancestor& member);

    Group* FindGroup(const StringA& sName) const;
    MeshEntry* FindMeshEntry(const StringA& sPath) const;
    // The cached mesh of the path, loading it on first use; null (not
    // cached) when it cannot be loaded.
    CSceneObject* GetMesh(const StringA& sPath);

    uint32_t GetGroupCount() const noexcept { return uint32_t(m_groups.size()); }
    Group& GetGroup(uint32_t n) const { return *m_groups[n]; }
    uint32_t GetMeshEntryCount() const noexcept { return uint32_t(m_entries.size()); }
    MeshEntry& GetMeshEntry(uint32_t n) const { return *m_entries[n]; }
    uint32_t GetCachedMeshCount() const noexcept { return uint32_t(m_meshCache.size()); }

protected:
    Group& AddGroup(const StringA& sName, const float3& vcPosition, float fPatrol, float fMigration);
    MeshEntry& AddMeshEntry(const StringA& sPath, CSceneObject* pMesh);
    // Destroys every group with its members, the entries and the cache.
    void ClearAll();

private:
    void UpdateGroup(Group& group, float fStep, bool bPaused);
    void SubmitEntry(RenderList& list, uint32_t dwEntry);

    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<MeshEntry>> m_entries;
    std::vector<CSceneObject*> m_meshCache;
    // One bone palette reused by every draw; it only grows.
    ARRAY<float4x3> m_aPalette;
};
