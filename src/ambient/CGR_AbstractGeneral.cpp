/*
 * Moves groups of members about and draws the members in batches by mesh. Each member is listed
 * twice, in its group for updating and in a mesh entry for drawing, and points back to both.
 * Update runs the groups and drops empty ones; AddToRenderCycle drops empty entries and queues the
 * subsets of the rest; DrawQueuedItem then draws one subset for each awake member of an entry.
 * Members may leave or spawn groups during an update, which shapes the loops here.
 */
#include "ambient/CGR_AbstractGeneral.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CGR_Ancestor.h"
#include "config/ICamera.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <cmath>

namespace {

float3 PointAt(const float3& p, float fAngle, float fDistance)
{
    // Angle 0 points along +z and pi/2 along +x; the height of p is kept.
    return {p.x + std::sin(fAngle) * fDistance, p.y, p.z + std::cos(fAngle) * fDistance};
}

template <class T>
bool EraseOne(std::vector<T*>& list, T* pItem)
{
    // Removes the first match only and keeps the order of the rest.
    const auto it = std::find(list.begin(), list.end(), pItem);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

const char CGR_AbstractGeneral::TYPEID[] = "CGR_AbstractGeneral::TYPEID";

CGR_AbstractGeneral::CGR_AbstractGeneral()
{
    m_pTypeId = TYPEID;
}

CGR_AbstractGeneral::~CGR_AbstractGeneral()
{
    ClearAll();
}

void CGR_AbstractGeneral::ClearAll()
{
    for (const std::unique_ptr<Group>& pGroup : m_groups) {
        std::vector<CGR_Ancestor*> members;
        // The list is emptied before any member is destroyed, so a member leaving its group on the
        // way out cannot disturb this loop.
        members.swap(pGroup->members);
        for (CGR_Ancestor* pMember : members) {
            DetachFromMeshEntry(pMember->m_pMeshEntry, pMember);
            pMember->m_pGroup = nullptr;
            pMember->Destroy();
        }
    }
    // Groups and entries outlive the loop above, which still reaches into them.
    m_groups.clear();
    m_entries.clear();
    // Gives back the references that GetMesh collected, after the entries that point at the meshes
    // are gone.
    for (CSceneObject* pMesh : m_meshCache)
        UnrefSceneObject(pMesh);
    m_meshCache.clear();
}

// ---- group operations --------------------------------------------------------

bool CGR_AbstractGeneral::AddMember(Group* pGroup, CGR_Ancestor* pMember)
{
    if (!pGroup || !pMember)
        return false;
    // Nothing here takes the member out of an earlier group; the caller must do that first, or two
    // groups will update it.
    pGroup->members.push_back(pMember);
    pMember->m_pGroup = pGroup;
    return true;
}

bool CGR_AbstractGeneral::RemoveMember(Group* pGroup, CGR_Ancestor* pMember)
{
    return pGroup && EraseOne(pGroup->members, pMember);
}

bool CGR_AbstractGeneral::AttachToMeshEntry(MeshEntry* pEntry, CGR_Ancestor* pMember)
{
    if (!pEntry || !pMember)
        return false;
    pEntry->members.push_back(pMember);
    // Set before the reset, so the entry is in place when the member is asked for its mesh.
    pMember->m_pMeshEntry = pEntry;
    ResetAnimation(*pMember);
    return true;
}

void CGR_AbstractGeneral::DetachFromMeshEntry(MeshEntry* pEntry, CGR_Ancestor* pMember)
{
    if (pEntry)
        EraseOne(pEntry->members, pMember);
}

void CGR_AbstractGeneral::StartMigration(Group& group)
{
    // A group already on its way keeps its target.
    if (group.mode == kMigrating)
        return;
    group.mode = kMigrating;
    // Lies between the minimum and the migration radius: a minimum of 10, a radius of 50 and a
    // draw of 0.5 give 30. It is measured from the centre, not the present target, so repeated
    // migrations do not drift away.
    const float fDistance = kMinMigration + ambient::RandUnit() * (group.migrationRadius - kMinMigration);
    group.target = PointAt(group.centre, ambient::RandAngle(), fDistance);
    // A member may leave while it is told; walk a copy.
    const std::vector<CGR_Ancestor*> members = group.members;
    for (CGR_Ancestor* pMember : members)
        pMember->StartMigration();
}

void CGR_AbstractGeneral::CheckArrival(Group& group, const float3& vcPosition)
{
    if (group.mode != kMigrating)
        return;
    const float dx = vcPosition.x - group.target.x;
    const float dz = vcPosition.z - group.target.z;
    // The first member to come within the patrol radius settles the whole group; height does not
    // count.
    if (!(std::sqrt(dx * dx + dz * dz) < group.patrolRadius))
        return;
    group.mode = kSettled;
    // Walks the list itself, not a copy, so EndMigration must not add or remove members of this
    // group.
    for (CGR_Ancestor* pMember : group.members)
        pMember->EndMigration();
}

float3 CGR_AbstractGeneral::RandomPointNearTarget(const Group& group)
{
    // The distance is drawn evenly, not by area, so points gather towards the target.
    const float fDistance = ambient::RandUnit() * group.patrolRadius;
    return PointAt(group.target, ambient::RandAngle(), fDistance);
}

float3 CGR_AbstractGeneral::FindSpawnPoint(const Group& group, float fClearance)
{
    // The budget is shared by all tries, which makes the loop end: a rejected candidate costs at
    // least one unit, so a budget of N allows at most N rejections. An empty group takes the first
    // candidate.
    int nBudget = kSpawnConflictBudget;
    for (;;) {
        const float fDistance = ambient::RandUnit() * group.patrolRadius;
        const float3 vcCandidate = PointAt(group.target, ambient::RandAngle(), fDistance);
        bool bConflict = false;
        for (const CGR_Ancestor* pMember : group.members) {
            if (!(Length(pMember->m_vcPosition - vcCandidate) < pMember->m_fRadius + fClearance))
                continue;
            // Each conflicting member spends one unit; a spent budget lets
            // the candidate stand.
            if (nBudget > 0) {
                --nBudget;
                bConflict = true;
            }
        }
        if (!bConflict)
            return vcCandidate;
    }
}

void CGR_AbstractGeneral::ResetAnimation(CGR_Ancestor& member)
{
    if (const CSceneObject* pMesh = member.GetMesh())
        pMesh->SampleAnimation(0, member.m_aNodeTransforms, 0.0f, nullptr);
    // The bones start as a copy of the node transforms, so a member drawn before its first update
    // already has a pose.
    member.m_aBoneMatrices = member.m_aNodeTransforms;
    member.m_nState = CGR_Ancestor::kNormal;
    member.m_bAsleep = false;
    member.m_mxDraw = float4x3::Identity();
}

// ---- lookup and the mesh cache -----------------------------------------------

CGR_AbstractGeneral::Group* CGR_AbstractGeneral::FindGroup(const StringA& sName) const
{
    for (const std::unique_ptr<Group>& pGroup : m_groups)
        if (pGroup->name == sName)
            return pGroup.get();
    return nullptr;
}

CGR_AbstractGeneral::MeshEntry* CGR_AbstractGeneral::FindMeshEntry(const StringA& sPath) const
{
    for (const std::unique_ptr<MeshEntry>& pEntry : m_entries)
        if (pEntry->path == sPath)
            return pEntry.get();
    return nullptr;
}

CGR_AbstractGeneral::Group& CGR_AbstractGeneral::AddGroup(const StringA& sName, const float3& vcPosition,
                                                           float fPatrol, float fMigration)
{
    // Names are not checked for duplicates; FindGroup would return the earlier group of the two.
    auto pGroup = std::make_unique<Group>();
    pGroup->name = sName;
    pGroup->owner = this;
    pGroup->target = vcPosition;
    pGroup->centre = vcPosition;
    pGroup->patrolRadius = fPatrol;
    pGroup->migrationRadius = fMigration;
    m_groups.push_back(std::move(pGroup));
    // Groups are held by pointer, so this reference survives growth of the list, but not the
    // removal of the group once it is empty.
    return *m_groups.back();
}

CGR_AbstractGeneral::MeshEntry& CGR_AbstractGeneral::AddMeshEntry(const StringA& sPath, CSceneObject* pMesh)
{
    auto pEntry = std::make_unique<MeshEntry>();
    pEntry->path = sPath;
    pEntry->owner = this;
    pEntry->mesh = pMesh;
    m_entries.push_back(std::move(pEntry));
    return *m_entries.back();
}

CSceneObject* CGR_AbstractGeneral::GetMesh(const StringA& sPath)
{
    for (CSceneObject* pMesh : m_meshCache)
        if (pMesh->m_sName == sPath)
            return pMesh;
    CSceneObject* pMesh = GetSceneObject(sPath.c_str());
    if (!pMesh)
        return nullptr;
    // The loop above compares this name, so it must be the path as asked for. The cache keeps the
    // reference until ClearAll; a failed load is not remembered and is tried again on the next
    // call.
    pMesh->m_sName = sPath;
    m_meshCache.push_back(pMesh);
    return pMesh;
}

// ---- the frame -----------------------------------------------------------------

bool CGR_AbstractGeneral::Update(const float4x3& mParentWorld)
{
    CAbstract3DObject::Update(mParentWorld);
    const CRootObject* pRoot = CRootObject::Current();
    const bool bPaused = pRoot && pRoot->IsPaused();
    const float fStep = CGR_Ancestor::FrameStep();
    // Members may spawn groups (fragments) and leave while this runs.
    for (size_t i = 0; i < m_groups.size();) {
        // Indexing stays valid when a spawned group makes the list grow, and the group itself does
        // not move, as the list holds pointers.
        Group& group = *m_groups[i];
        UpdateGroup(group, fStep, bPaused);
        // After an erase the next group slides into slot i, so the index stays. Empty groups are
        // kept while paused.
        if (!bPaused && group.members.empty())
            m_groups.erase(m_groups.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    return true;
}

void CGR_AbstractGeneral::UpdateGroup(Group& group, float fStep, bool bPaused)
{
    if (bPaused)
        return;
    if (group.mode == kSettled) {
        group.wanderTimer += fStep;
        if (group.wanderTimer > kWanderPeriod) {
            group.wanderTimer = 0.0f;
            // About one wander period in five picks a new target. Unlike StartMigration, the group
            // stays settled, its members are not told and the distance may be as small as 0.
            if (os::Random::Next() % 5 == 1) {
                const float fDistance = ambient::RandUnit() * group.migrationRadius;
                group.target = PointAt(group.centre, ambient::RandAngle(), fDistance);
            }
        }
    }
    for (size_t i = 0; i < group.members.size();) {
        CGR_Ancestor* pMember = group.members[i];
        pMember->Update(m_mxWorld);
        // A member that left during its update has let the next one slide into slot i, so the
        // index moves on only if the same member is still there. The pointer is just compared,
        // never followed, as the member may be gone.
        if (i < group.members.size() && group.members[i] == pMember)
            ++i;
    }
}

int32_t CGR_AbstractGeneral::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    CAbstract3DObject::AddToRenderCycle(camera, nVisibility, nLod);
    RenderList* pList = camera.GetRenderList();
    const bool bDraws = pList && (camera.GetPassFlags() & 0xFu) != 0;
    for (size_t i = 0; i < m_entries.size();) {
        // Pruning happens in every pass, even one that draws nothing. An erase shifts only later
        // entries, so indices already submitted in this call stay right.
        if (m_entries[i]->members.empty()) {
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (bDraws)
            SubmitEntry(*pList, uint32_t(i));
        ++i;
    }
    return nVisibility;
}

void CGR_AbstractGeneral::SubmitEntry(RenderList& list, uint32_t dwEntry)
{
    const CSceneObject* pMesh = m_entries[dwEntry]->mesh;
    if (!pMesh)
        return;
    const int nLevel = pMesh->m_iMainDetailLevel;
    // A detail level outside the mesh's list draws nothing.
    if (nLevel < 0 || uint32_t(nLevel) >= pMesh->m_aLevels.GetSize())
        return;
    for (const uint32_t dwSubset : pMesh->m_aLevels[uint32_t(nLevel)].m_aSubsets) {
        if (dwSubset >= pMesh->m_aSubsets.GetSize())
            continue;
        const SceneObjectSubset& subset = pMesh->m_aSubsets[dwSubset];
        // The entry and subset indices travel with the queued item and come back to DrawQueuedItem
        // as dwWord and dwSubset.
        SubmitDraw(list, subset.m_pMaterial, 0, subset.m_aTextures, subset.m_aStreams, subset.m_pIndexBuffer, this,
                   CRootObject::Current(), dwEntry, dwSubset);
    }
}

void CGR_AbstractGeneral::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    CAbstract3DObject::DrawQueuedItem(camera, pEffect, dwWord, dwSubset);
    // The indices are checked again, because the entries may have changed since the item was
    // queued.
    if (!pEffect || !g_pAPI3D || dwWord >= m_entries.size())
        return;
    const MeshEntry& entry = *m_entries[dwWord];
    if (!entry.mesh || dwSubset >= entry.mesh->m_aSubsets.GetSize())
        return;
    const SceneObjectSubset& subset = entry.mesh->m_aSubsets[dwSubset];
    const uint32_t nBones = subset.m_aBoneNodes.GetSize();
    // The palette is shared by all items and only grows here, so it can be longer than this subset
    // needs.
    if (m_aPalette.GetSize() < nBones)
        m_aPalette.SetSize(nBones);
    for (const CGR_Ancestor* pMember : entry.members) {
        if (pMember->m_bAsleep)
            continue;
        const ARRAY<float4x3>& bones = pMember->m_aBoneMatrices;
        for (uint32_t i = 0; i < nBones; ++i) {
            const uint32_t nNode = subset.m_aBoneNodes[i];
            const float4x3& offset =
                i < subset.m_aBoneOffsets.GetSize() ? subset.m_aBoneOffsets[i] : float4x3::Identity();
            // The bone offset applies first, then the node's transform. A missing offset counts as
            // identity and a missing node leaves the offset alone, so lists of different lengths
            // are not overrun.
            m_aPalette[i] = nNode < bones.GetSize() ? offset * bones[nNode] : offset;
        }
        // A rigid subset rides on its node (a gull's wing, a dolphin's tail).
        const uint32_t nNode = uint32_t(std::max(subset.m_nNode, 0));
        // Only a subset without bones takes its node's transform here; a skinned one already has
        // it through the palette and would be moved twice.
        const bool bOnNode = nBones == 0 && nNode < bones.GetSize();
        SetWorldTransform(bOnNode ? bones[nNode] * pMember->m_mxDraw : pMember->m_mxDraw);
        SemanticValues values;
        values.pSkinTransforms = nBones > 0 ? &m_aPalette : nullptr;
        // Has to be applied and drawn before the loop moves on, since the next member refills the
        // same palette.
        pEffect->ApplySemanticValues(values);
        g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), subset.m_nBaseVertex, 0,
                                       uint32_t(subset.m_nVertexCount), uint32_t(subset.m_nFirstIndex),
                                       uint32_t(subset.m_nTriangleCount));
    }
}
