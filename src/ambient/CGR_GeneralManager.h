#pragma once
#include "ambient/CGR_AbstractGeneral.h"
#include "core/List.h"
#include "edax/EdaxStruct.h"

// The one manager of the ambient groups: a child of the scene root current
// at its creation, it reads the group description (spawning each template's
// group as it is read and loading the cans' meshes once) and spawns groups
// of floating debris, fragments, gulls and dolphins. It ends with Release.
class CGR_GeneralManager : public CGR_AbstractGeneral {
public:
    static const char TYPEID[];

    // Meshes and members live under this data folder.
    static constexpr const char* kMeshFolder = "GROUPS/";
    // A description may ask for any count; one spawn makes at most this many.
    static constexpr int kMaxSpawnCount = 1000;

    struct GarbageUnit : EdaxStruct {
        StringA type;
        StringA mesh;
        int max_count = 0;
        int min_count = 0;
        void Transfer(EdaxArchive& ar) override;
    };

    struct GarbageCan : EdaxStruct {
        StringA type;
        LIST<GarbageUnit> unit;
        float rad = 0.0f;
        void Transfer(EdaxArchive& ar) override;
    };

    struct GroupTemplate : EdaxStruct {
        StringA type;
        StringA name;
        StringA mesh;
        float3 pos;
        int count = 0;
        float patrol_rad = 0.0f;
        float migration_rad = 0.0f;
        StringA some_param;
        void Transfer(EdaxArchive& ar) override;
        // Reads the fields, then spawns the group.
        void LoadXml(XmlDocument& doc) override;
    };

    // What a spawn hands the members: the sub-kind of floating debris, or
    // the fragments' burst (base velocity and spread).
    struct SpawnParam {
        StringA sSubKind;
        float3 vcBurst;
        float fSpread = 0.0f;
    };

    // The manager, made on the first call as a child of the current scene root.
    static CGR_GeneralManager& Instance();
    static CGR_GeneralManager* Find() noexcept;

    // Spawns count members of the kind into the named group (made when new)
    // drawn with the mesh under the groups' folder. An empty name or a mesh
    // that cannot be loaded spawns nothing and is logged.
    static void SpawnGroup(const float3& vcPosition, int nCount, float fPatrolRad, float fMigrationRad,
                           const SpawnParam& param, const StringA& sKind, const StringA& sName, const StringA& sMesh);

    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    const LIST<GarbageCan>& GetCans() const noexcept { return can; }
    const LIST<GroupTemplate>& GetTemplates() const noexcept { return group; }

private:
    CGR_GeneralManager();
    ~CGR_GeneralManager() override;

    void Spawn(const float3& vcPosition, int nCount, const SpawnParam& param, const StringA& sKind, Group& group,
               MeshEntry& entry);
    void SpawnFloating(const float3& vcPosition, int nCount, const StringA& sSubKind, Group& group, MeshEntry& entry);
    void SpawnFragments(const float3& vcPosition, int nCount, const SpawnParam& param, Group& group, MeshEntry& entry);
    void SpawnLiving(int nCount, bool bGulls, Group& group, MeshEntry& entry);
    static void Join(CGR_Ancestor* pMember, Group& group, MeshEntry& entry);

    LIST<GarbageCan> can;
    LIST<GroupTemplate> group;
};
