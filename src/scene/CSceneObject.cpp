/*
 * Turns a loaded mesh into a scene object with a node tree, animations, drawable levels, a detail
 * table and an optional collision surface, and answers lookups on them. Create fixes the order:
 * nodes are numbered, animations read, bind pose matrices computed, levels built with those
 * matrices, and the detail table made last from the finished levels. The node numbers tie these
 * steps together, since they index the matrix arrays. Afterwards callers pick a level by size,
 * find nodes by name, compute world matrices or cast rays.
 */
#include "scene/CSceneObject.h"

#include "scene/CCollisionSurface.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "scene/LevelKinds.h"
#include "scene/XMesh.h"

#include "edax/EdaxArchive.h"

#include "core/FileSystem.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Node lookups on the two human meshes are asked for by name every frame.
std::unordered_map<std::string, int>& SceneObjectNodeMemo()
{
    // Shared by all objects, and entries are never removed, so results outlive the object that
    // asked.
    static std::unordered_map<std::string, int> s_memo;
    return s_memo;
}

bool SceneObjectNameEndsWith(const StringA& sName, const char* pszSuffix)
{
    const uint32_t n = uint32_t(std::strlen(pszSuffix));
    // The length test comes first, because the subtraction would wrap around for a name shorter
    // than the suffix.
    return sName.GetLength() >= n && std::strcmp(sName.c_str() + sName.GetLength() - n, pszSuffix) == 0;
}

// Searches parents before children and ignores case, so the first match in tree order wins.
int FindSceneNodeIndex(const CSceneObject::HIERARCHYNODE& node, const StringA& sName)
{
    if (node.m_sName.CompareNoCase(sName.c_str()) == 0)
        return node.m_nIndex;
    for (const auto& child : node.m_aChildren) {
        const int n = FindSceneNodeIndex(child, sName);
        if (n >= 0)
            return n;
    }
    return -1;
}

const CSceneObject::HIERARCHYNODE* FindSceneNodeByIndex(const CSceneObject::HIERARCHYNODE& node, int nIndex)
{
    if (node.m_nIndex == nIndex)
        return &node;
    for (const auto& child : node.m_aChildren)
        if (const auto* pFound = FindSceneNodeByIndex(child, nIndex))
            return pFound;
    return nullptr;
}

// Writes entries such as "Hand:4;", parents before children. The number is looked up by name, so
// two nodes with the same name both get the number of the first.
void AppendSceneNodeMapCode(const CSceneObject& object, const CSceneObject::HIERARCHYNODE& node, StringA& sCode)
{
    if (!node.m_sName.IsEmpty())
        sCode.AppendFormat("%s:%d;", node.m_sName.c_str(), object.FindNode(node.m_sName));
    for (const auto& child : node.m_aChildren)
        AppendSceneNodeMapCode(object, child, sCode);
}

} // namespace

void CSceneObject::HIERARCHYNODE::ComputeWorldTransforms(const float4x3* pLocals, uint32_t nLocals, float4x3* pWorlds,
                                                         uint32_t nWorlds, const float4x3& parent) const
{
    const float4x3* pParent = &parent;
    // A node whose index is negative or outside either array gets no matrix and passes its
    // parent's on to its children unchanged.
    if (m_nIndex >= 0 && uint32_t(m_nIndex) < nLocals && uint32_t(m_nIndex) < nWorlds) {
        // Locals and worlds may be the same array, as in BuildBindPoseWorlds: a node's local
        // matrix is read here before its slot is overwritten.
        pWorlds[m_nIndex] = pLocals[m_nIndex] * parent;
        pParent = &pWorlds[m_nIndex];
    }
    const float4x3 passed = *pParent;  // the slot may be overwritten by a child sharing the array
    for (const HIERARCHYNODE& child : m_aChildren)
        child.ComputeWorldTransforms(pLocals, nLocals, pWorlds, nWorlds, passed);
}

void CSceneObject::HIERARCHYNODE::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    if (!ar.Has(EDAX_FILL_TREE))
        return;
    for (uint32_t i = 0; i < m_aChildren.GetSize(); ++i)
        m_aChildren[i].InsertIntoTree(ar.m_pTarget, ar.m_hItem, 0xE000 + i, 0);
}

StringA CSceneObject::HIERARCHYNODE::GetEditorCaption() const
{
    return m_sName.IsEmpty() ? StringA("$unnamed") : m_sName;
}

CSceneObject::CSceneObject()
{
    m_Root.m_sName = "root";
    RegisterSceneObject(this);
}

// Defined here, where CCollisionSurface is a complete type, which deleting it through m_pCollision
// needs.
CSceneObject::~CSceneObject() = default;

void CSceneObject::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    if (ar.Has(EDAX_FILL_TREE))
        m_Root.InsertIntoTree(ar.m_pTarget, ar.m_hItem, 0xE000, 0);
}

StringA CSceneObject::GetEditorCaption() const
{
    return FormatString("%s [CSceneObject] (0x%x)", m_sName.IsEmpty() ? "$unnamed" : m_sName.c_str(),
                        unsigned(reinterpret_cast<uintptr_t>(this)));
}

// Numbers the nodes below the root, each one before its own children. Counting from 0, child A
// gets 0, A's child gets 1 and the next child B gets 2.
void CSceneObject::ImportHierarchy(const XHierarchy& source, HIERARCHYNODE& target)
{
    target.m_aChildren.SetSize(source.m_aChildren.GetSize(), false);
    for (uint32_t i = 0; i < source.m_aChildren.GetSize(); ++i) {
        HIERARCHYNODE& child = target.m_aChildren[i];
        child.m_sName = source.m_aChildren[i].m_sName;
        child.m_nIndex = int(m_nNodeCount++);
        ImportHierarchy(source.m_aChildren[i], child);
    }
}

// Leaves the world matrices of the "Default" animation at time 0 in worlds, and the matrices
// before that step in m_aBindPose. Without such an animation m_aBindPose stays empty and every
// node starts from the identity.
void CSceneObject::BuildBindPoseWorlds(ARRAY<float4x3>& worlds)
{
    m_aBindPose.SetSize(0);
    worlds.SetSize(0);
    const int nDefault = FindAnimation("Default");
    if (nDefault >= 0)
        SampleAnimation(nDefault, worlds, 0.0f, nullptr);
    // Every node needs a slot, because ComputeWorldTransforms skips indices past the end.
    while (worlds.GetSize() < m_nNodeCount)
        worlds.Add(float4x3::Identity());
    // The copy has to be taken before the next call, which overwrites worlds in place.
    if (nDefault >= 0)
        m_aBindPose = worlds;
    ComputeWorldTransforms(worlds, worlds);
}

CSceneObject* CSceneObject::Create(XMesh& mesh, SceneObjectBuildInfo* pInfo, bool bAllLevels)
{
    auto* pObject = new CSceneObject;
    pObject->m_sName = mesh.m_sPath;
    pObject->m_sName.Trim();
    ScopedSearchPath searchNextToMesh(pObject->m_sName);
    pObject->m_Root.m_sName = mesh.m_Hierarchy.m_sName;
    pObject->ImportHierarchy(mesh.m_Hierarchy, pObject->m_Root);
    // Has to come before the bind pose, which looks for the "Default" animation.
    pObject->ImportAnimations(mesh);
    ARRAY<float4x3> worlds;
    pObject->BuildBindPoseWorlds(worlds);
    pObject->m_Bounds = mesh.m_Bounds;
    for (XLevel& level : mesh.m_aLevels) {
        StringA sUpper = level.m_sName;
        sUpper.MakeUpper();
        // Names are compared in upper case, so "Coll_1" counts too. With bAllLevels set, collision
        // and TREES levels are imported like any other and no collision surface is made.
        if (!bAllLevels && sUpper.StartsWith("COLL")) {
            pObject->ImportCollisionLevel(mesh, level);
            continue;
        }
        if (!bAllLevels && sUpper.StartsWith("TREES"))
            continue;
        pObject->ImportLevel(mesh, level, sUpper, worlds, pInfo);
    }
    pObject->ImportBlendShapeAnimations(mesh);
    pObject->BuildLodTable();
    return pObject;
}

// Prefers the surface stored with the level. If that gives no tree, the surface is built from the
// triangles and written back into the level, and the mesh is marked as modified.
void CSceneObject::ImportCollisionLevel(XMesh& mesh, XLevel& level)
{
    if (!level.m_CollisionSurface.m_aCorners.IsEmpty())
        m_pCollision = std::make_unique<CCollisionSurface>(level.m_CollisionSurface);
    // Any surface with a tree is kept, including one from an earlier collision level when this
    // level has no stored corners.
    if (m_pCollision && m_pCollision->m_pSphereTree)
        return;
    m_pCollision = std::make_unique<CCollisionSurface>(level);
    m_pCollision->Store(level.m_CollisionSurface);
    mesh.m_bModified = 1;
}

bool CSceneObject::IntersectRay(const float3& start, const float3& dir, RayHit& hit) const
{
    if (!m_pCollision)
        return false;
    ARRAY<CCollisionSurface::RAYHIT> hits;
    if (!m_pCollision->IntersectRay(hits, dir, start))
        return false;
    hit.nTriangle = int(hits[0].nTriangle);
    hit.vPoint = hits[0].vPoint;
    hit.fDistance = hits[0].t;
    // The triangle's first corner speaks for the whole triangle. The name stays empty when the
    // surface has no name for that subset number.
    const uint32_t nSubset = m_pCollision->m_aCorners[hits[0].nTriangle * 3].nSubset;
    hit.sSubset = nSubset < m_pCollision->m_aSubsetNames.GetSize() ? m_pCollision->m_aSubsetNames[nSubset] : StringA();
    // The plane's normal faces the side rays strike (the winding's own cross
    // product points along the ray, into the mesh).
    hit.vNormal = m_pCollision->m_aPlanes[hits[0].nTriangle].vNormal;
    return true;
}

void CSceneObject::ImportLevel(XMesh& mesh, XLevel& level, const StringA& sUpperName, const ARRAY<float4x3>& worlds,
                               SceneObjectBuildInfo* pInfo)
{
    SceneObjectLevel& target = *m_aLevels.AddNew();
    target.m_sName = sUpperName;
    for (const XLodInfo& lod : level.m_aLods)
        target.m_aLods.Add(LodInfo{lod.m_sName, lod.m_sTarget, lod.m_fDistance});
    // Gives a MAIN level without detail entries one of its own; otherwise BuildLodTable would find
    // nothing to list for it.
    if (level.m_aLods.IsEmpty() && level.m_sName == "MAIN")
        target.m_aLods.Add(LodInfo{"GENERAL", "MAIN", 2.0f});
    SceneObjectSubsetBuilder builder(*this, mesh, worlds, pInfo);
    for (uint32_t i = 0; i < level.m_aSubsets.GetSize(); ++i)
        builder.Build(level, i, target);
}

// Sorts the detail entries of all levels into groups by name, then into buckets by kind mask, then
// into steps from the highest threshold down. SelectLevel relies on that order.
void CSceneObject::BuildLodTable()
{
    m_aLodGroups.SetSize(0);
    for (uint32_t nLevel = 0; nLevel < m_aLevels.GetSize(); ++nLevel) {
        for (const LodInfo& entry : m_aLevels[nLevel].m_aLods) {
            LodGroup* pGroup = nullptr;
            for (LodGroup& group : m_aLodGroups)
                if (group.sName.CompareNoCase(entry.sGroup.c_str()) == 0)
                    pGroup = &group;
            if (!pGroup) {
                pGroup = m_aLodGroups.AddNew();
                pGroup->sName = entry.sGroup;
            }
            const uint32_t dwMask = FindLevelKindMask(entry.sKind);
            // An entry whose kind has no mask adds no step, though its group has been made by now.
            if (dwMask == 0xFFFFFFFFu)
                continue;
            LodBucket* pBucket = nullptr;
            // The first bucket that shares a bit with the entry takes it, and the bucket's own
            // mask does not grow.
            for (LodBucket& bucket : pGroup->aBuckets)
                if (!pBucket && (bucket.dwMask & dwMask))
                    pBucket = &bucket;
            if (!pBucket) {
                pBucket = pGroup->aBuckets.AddNew();
                pBucket->dwMask = dwMask;
            }
            uint32_t nAt = 0;
            // Equal thresholds keep level order: with steps 4, 2 and 1, a new 2 goes to index 2,
            // behind the old one, so the earlier level is still chosen.
            while (nAt < pBucket->aSteps.GetSize() && pBucket->aSteps[nAt].fThreshold >= entry.fThreshold)
                ++nAt;
            pBucket->aSteps.Add(LodStep{});
            for (uint32_t k = pBucket->aSteps.GetSize() - 1; k > nAt; --k)
                pBucket->aSteps[k] = pBucket->aSteps[k - 1];
            pBucket->aSteps[nAt] = LodStep{entry.fThreshold, int(nLevel)};
        }
    }
    // With no entries at all, level 0 serves every size from 0 up for the four lowest mask bits.
    if (m_aLodGroups.IsEmpty()) {
        LodGroup& group = *m_aLodGroups.AddNew();
        group.sName = "Default";
        LodBucket& bucket = *group.aBuckets.AddNew();
        bucket.dwMask = 0x0F;
        if (!m_aLevels.IsEmpty())
            bucket.aSteps.Add(LodStep{0.0f, 0});
    }
    // The main detail level is the one with the highest threshold among buckets that share one of
    // the four lowest bits. If no threshold is above 0, m_iMainDetailLevel keeps its value.
    float fBest = 0.0f;
    for (const LodGroup& group : m_aLodGroups)
        for (const LodBucket& bucket : group.aBuckets)
            if (bucket.dwMask & 0x0F)
                for (const LodStep& step : bucket.aSteps)
                    if (step.fThreshold > fBest) {
                        fBest = step.fThreshold;
                        m_iMainDetailLevel = step.nLevel;
                    }
}

// Only the first group is consulted. With steps at 4, 2 and 1, a size of 2.5 picks the step at 2.
// A size of 0.5 reaches none, so the search goes on to the next matching bucket and may end at -1.
int CSceneObject::SelectLevel(float fSize, uint32_t dwMask) const
{
    if (m_aLodGroups.IsEmpty())
        return m_aLevels.IsEmpty() ? -1 : 0;
    for (const LodBucket& bucket : m_aLodGroups[0].aBuckets) {
        if (!(bucket.dwMask & dwMask))
            continue;
        for (const LodStep& step : bucket.aSteps)
            if (fSize >= step.fThreshold)
                return step.nLevel;
    }
    return -1;
}

int CSceneObject::FindNode(const StringA& sName) const
{
    if (sName.IsEmpty())
        return -1;
    const bool bMemo = SceneObjectNameEndsWith(m_sName, "Hands.vq") || SceneObjectNameEndsWith(m_sName, "MegaMan.vq");
    std::string key;
    if (bMemo) {
        // The object's path is part of the key because all objects share the memo. Case counts in
        // the key but not in the search, so "Head" and "head" get separate entries with the same
        // result.
        key = std::string(m_sName.c_str()) + sName.c_str();
        const auto it = SceneObjectNodeMemo().find(key);
        if (it != SceneObjectNodeMemo().end())
            return it->second;
    }
    // The root stands for the object itself: its name finds no node.
    int nFound = -1;
    for (const auto& child : m_Root.m_aChildren) {
        nFound = FindSceneNodeIndex(child, sName);
        if (nFound >= 0)
            break;
    }
    // Misses are remembered as -1 too, so a name that does not exist is searched for only once.
    if (bMemo)
        SceneObjectNodeMemo()[key] = nFound;
    return nFound;
}

StringA CSceneObject::GetNodeName(int nIndex) const
{
    const HIERARCHYNODE* pNode = nIndex < 0 ? nullptr : FindSceneNodeByIndex(m_Root, nIndex);
    return pNode ? pNode->m_sName : StringA();
}

// ImportLevel stores level names in upper case, so sName should be given that way.
int CSceneObject::FindLevel(const StringA& sName) const
{
    for (uint32_t i = 0; i < m_aLevels.GetSize(); ++i)
        if (m_aLevels[i].m_sName == sName)
            return int(i);
    return -1;
}

// Gives a string such as "$Main:-1;Body:0;Arm:1;", with unnamed nodes left out.
StringA CSceneObject::BuildNodeMapCode() const
{
    StringA sCode("$Main:-1;");  // the root stands for the object
    for (const auto& child : m_Root.m_aChildren)
        AppendSceneNodeMapCode(*this, child, sCode);
    return sCode;
}

// worlds must already have its full size, since nothing is added here and nodes beyond either
// array are skipped.
void CSceneObject::ComputeWorldTransforms(const ARRAY<float4x3>& locals, ARRAY<float4x3>& worlds) const
{
    m_Root.ComputeWorldTransforms(locals.GetData(), locals.GetSize(), worlds.GetData(), worlds.GetSize(),
                                  float4x3::Identity());
}
