/*
 * Spawns groups of ambient members and holds the single manager that keeps them. Templates read
 * from XML and callers at run time, such as breaking debris, both enter through SpawnGroup, which
 * checks the input, finds or adds the mesh entry and the named group, and passes them to Spawn.
 * Spawn chooses a maker by kind, and each new member is joined to both the group and the mesh
 * entry. s_pInstance is the shared state: Instance creates the manager on demand, and Release and
 * the destructor clear the pointer.
 */
#include "ambient/CGR_GeneralManager.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CGR_Dolphin.h"
#include "ambient/CGR_FloaThings.h"
#include "ambient/CGR_Fragment.h"
#include "ambient/CGR_Gull.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kGroupsLog = "AMBIENT/Groups";

CGR_GeneralManager* s_pInstance = nullptr;

bool IsFinite(float f) noexcept
{
    return std::isfinite(f);
}

} // namespace

const char CGR_GeneralManager::TYPEID[] = "CGR_GeneralManager::TYPEID";

// ---- the description -----------------------------------------------------------

void CGR_GeneralManager::GarbageUnit::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, type, "type");
    RecordField(ar, mesh, "mesh");
    RecordField(ar, max_count, "max_count");
    RecordField(ar, min_count, "min_count");
}

void CGR_GeneralManager::GarbageCan::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, type, "type");
    RecordField(ar, unit, "unit");
    RecordField(ar, rad, "rad");
}

void CGR_GeneralManager::GroupTemplate::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, type, "type");
    RecordField(ar, name, "name");
    RecordField(ar, mesh, "mesh");
    RecordField(ar, pos, "pos");
    RecordField(ar, count, "count");
    RecordField(ar, patrol_rad, "patrol_rad");
    RecordField(ar, migration_rad, "migration_rad");
    RecordField(ar, some_param, "some_param");
}

// Loading a template also spawns it at once, so the base call has to come first: the spawn uses
// the fields that it fills.
void CGR_GeneralManager::GroupTemplate::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // A fragments template names no burst: its pieces start at rest.
    SpawnParam param;
    // Only a FLOAT group reads the sub-kind; for the other kinds this text has no effect.
    param.sSubKind = some_param;
    SpawnGroup(pos, count, patrol_rad, migration_rad, param, type, name, mesh);
}

void CGR_GeneralManager::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, can, "can");
    RecordField(ar, group, "group");
}

void CGR_GeneralManager::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The cans' meshes are tried here so that a missing one shows up in the log at load time. It
    // is only a warning, and loading goes on.
    for (const GarbageCan& garbageCan : can)
        for (const GarbageUnit& unit : garbageCan.unit)
            if (!GetMesh(StringA(kMeshFolder) + unit.mesh))
                Logger::Instance().Log(Logger::Warning, kGroupsLog, __LINE__, "Can mesh '%s' cannot be loaded",
                                       unit.mesh.c_str());
}

// ---- the single manager -------------------------------------------------------------

CGR_GeneralManager::CGR_GeneralManager()
{
    m_pTypeId = TYPEID;
}

CGR_GeneralManager::~CGR_GeneralManager()
{
    // The test keeps the end of some other manager object from clearing the pointer to the current
    // one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

// The manager is attached to the root only at the moment of its creation; if there is no current
// root then, this method does not attach it on later calls.
CGR_GeneralManager& CGR_GeneralManager::Instance()
{
    if (!s_pInstance) {
        s_pInstance = new CGR_GeneralManager;
        if (CRootObject* pRoot = CRootObject::Current())
            pRoot->AttachChild(s_pInstance);
        s_pInstance->m_mxWorld = float4x3::Identity();
    }
    return *s_pInstance;
}

// Unlike Instance it creates nothing, so callers must expect null before the first spawn and after
// Release.
CGR_GeneralManager* CGR_GeneralManager::Find() noexcept
{
    return s_pInstance;
}

void CGR_GeneralManager::Release()
{
    ClearAll();
    // Cleared before the base Release, so that Instance cannot hand out a released manager; the
    // next call to it makes a new one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
    CAbstract3DObject::Release();
}

// ---- spawning -------------------------------------------------------------------------

void CGR_GeneralManager::SpawnGroup(const float3& vcPosition, int nCount, float fPatrolRad, float fMigrationRad,
                                    const SpawnParam& param, const StringA& sKind, const StringA& sName,
                                    const StringA& sMesh)
{
    // Returns nothing, so a void caller can log the reason and leave in a single return statement.
    const auto refuse = [&](const char* pszWhy) {
        Logger::Instance().Log(Logger::Error, kGroupsLog, __LINE__, "Group '%s' of kind '%s' is not spawned: %s",
                               sName.c_str(), sKind.c_str(), pszWhy);
    };
    if (sName.IsEmpty())
        return refuse("it has no name");
    // Non-finite numbers are stopped here because they would otherwise pass into the positions and
    // velocities of the new members.
    if (!ambient::IsFinite(vcPosition) || !IsFinite(fPatrolRad) || !IsFinite(fMigrationRad) ||
        !ambient::IsFinite(param.vcBurst) || !IsFinite(param.fSpread))
        return refuse("a position, radius or burst is not a number");
    // The manager is first touched after the checks above, so a call refused by them does not
    // create it.
    CGR_GeneralManager& manager = Instance();
    const StringA sPath = StringA(kMeshFolder) + sMesh;
    // Entries are looked up by full path, so a mesh is loaded for its first group and then shared
    // by later ones.
    MeshEntry* pEntry = manager.FindMeshEntry(sPath);
    if (!pEntry) {
        // With an empty mesh name the path would be just the folder, so no load is tried and the
        // group is refused.
        CSceneObject* pMesh = sMesh.IsEmpty() ? nullptr : manager.GetMesh(sPath);
        if (!pMesh)
            return refuse("its mesh cannot be loaded");
        pEntry = &manager.AddMeshEntry(sPath, pMesh);
    }
    // A group that already exists keeps its own place and radii; the position and radii passed in
    // are used only when it is added.
    Group* pGroup = manager.FindGroup(sName);
    if (!pGroup)
        pGroup = &manager.AddGroup(sName, vcPosition, fPatrolRad, fMigrationRad);
    if (nCount > kMaxSpawnCount) {
        Logger::Instance().Log(Logger::Warning, kGroupsLog, __LINE__, "Group '%s' asks for %d members; %d spawned",
                               sName.c_str(), nCount, kMaxSpawnCount);
        nCount = kMaxSpawnCount;
    }
    manager.Spawn(vcPosition, nCount, param, sKind, *pGroup, *pEntry);
}

void CGR_GeneralManager::Spawn(const float3& vcPosition, int nCount, const SpawnParam& param, const StringA& sKind,
                               Group& target, MeshEntry& entry)
{
    // A count of zero or less still leaves the group and the mesh entry in place, only without new
    // members. A kind that matches none of the names below spawns nothing either.
    if (nCount <= 0)
        return;
    if (sKind == "FLOAT")
        SpawnFloating(vcPosition, nCount, param.sSubKind, target, entry);
    else if (sKind == "FRAGMENTS")
        SpawnFragments(vcPosition, nCount, param, target, entry);
    else if (sKind == "GULLS")
        SpawnLiving(nCount, true, target, entry);
    else if (sKind == "DOLPHINS")
        SpawnLiving(nCount, false, target, entry);
}

void CGR_GeneralManager::Join(CGR_Ancestor* pMember, Group& target, MeshEntry& entry)
{
    AddMember(&target, pMember);
    AttachToMeshEntry(&entry, pMember);
}

void CGR_GeneralManager::SpawnFloating(const float3& vcPosition, int nCount, const StringA& sSubKind, Group& target,
                                       MeshEntry& entry)
{
    CGR_FloaThings::SpawnRecord record;
    for (int i = 0; i < nCount; ++i) {
        float fClearance = 0.0f;
        // Called again for each member, so that heading, buoyancy and the other random values
        // differ within a group even though the record is reused.
        if (CGR_FloaThings::ApplySubKind(record, sSubKind, fClearance)) {
            record.position = FindSpawnPoint(target, fClearance);
            // Replaces the height of the found point with one up to 10 below the given position:
            // from height 0 a draw of 0.25 gives -7.5.
            record.position.y = vcPosition.y - 10.0f + ambient::RandUnit() * 10.0f;
        }
        auto* pThing = new CGR_FloaThings;
        pThing->Create(record);
        Join(pThing, target, entry);
    }
}

void CGR_GeneralManager::SpawnFragments(const float3& vcPosition, int nCount, const SpawnParam& param,
                                        Group& target, MeshEntry& entry)
{
    const float s = param.fSpread;
    // Gives a value around zero within s on either side: for s = 5 a draw of 0.75 gives -5 + 7.5 =
    // 2.5. The same range serves both the velocity and the spin, and a spread of 0 adds nothing.
    const auto spread = [s] { return -s + ambient::RandUnit() * 2.0f * s; };
    for (int i = 0; i < nCount; ++i) {
        CGR_Fragment::SpawnRecord record;
        // The pieces all start at the same point; only their random velocities drive them apart.
        record.position = vcPosition;
        record.velocity.x = param.vcBurst.x + spread();
        record.velocity.y = param.vcBurst.y + spread();
        record.velocity.z = param.vcBurst.z + spread();
        record.angularVelocity.x = spread();
        record.angularVelocity.y = spread();
        record.angularVelocity.z = spread();
        auto* pFragment = new CGR_Fragment;
        pFragment->Create(record);
        Join(pFragment, target, entry);
    }
}

void CGR_GeneralManager::SpawnLiving(int nCount, bool bGulls, Group& target, MeshEntry& entry)
{
    for (int i = 0; i < nCount; ++i) {
        const float fHeading = ambient::RandAngle();
        float3 vcAt = FindSpawnPoint(target, 0.5f);
        CGR_Ancestor* pMember = nullptr;
        if (bGulls) {
            // Gulls start between 15 and 70 high; a draw of 0.5 gives 42.5.
            vcAt.y = 15.0f + ambient::RandUnit() * 55.0f;
            auto* pGull = new CGR_Gull;
            pGull->Create({vcAt, fHeading, 100.0f, 0.3f});
            pMember = pGull;
        } else {
            // Dolphins start 3 to 5 below zero, inside the band from kShallowest (1.5) to kDeepest
            // (7).
            vcAt.y = -3.0f - ambient::RandUnit() * 2.0f;
            auto* pDolphin = new CGR_Dolphin;
            pDolphin->Create({vcAt, fHeading, 100.0f, 0.8f});
            pMember = pDolphin;
        }
        Join(pMember, target, entry);
        // Comes after Join, so the member already belongs to its group when its behaviour is
        // reset.
        pMember->ResetBehaviour();
    }
}
