/*
 * Shares scene objects through one process-wide list that pairs each object with a use count.
 * GetSceneObject resolves a name to a path and either takes a use of the registered object or
 * loads the mesh and creates one, which registers itself. UnrefSceneObject only lowers the count;
 * PurgeUnusedSceneObjects later deletes what is no longer used. The list has no lock, so callers
 * must keep its use to one thread at a time.
 */
#include "scene/SceneObjectRegistry.h"

#include "scene/CSceneObject.h"
#include "scene/XMesh.h"

#include "core/FileSystem.h"
#include "core/List.h"

#include <cstring>
#include <memory>

namespace {

struct SceneObjectEntry {
    CSceneObject* pObject = nullptr;
    int nUseCount = 0;
};

// Deleting an object must not find its entry half-removed, so entries are
// unlinked before the object goes. The list is never destroyed: process-wide
// holders (the ammunition types) give their objects back from destructors
// that run after main, also when they were made before the list.
LIST<SceneObjectEntry>& SceneObjectRegistryList()
{
    static LIST<SceneObjectEntry>* const s_pEntries = new LIST<SceneObjectEntry>();
    return *s_pEntries;
}

// Compares addresses without reading the object, so an unknown pointer simply finds nothing.
LIST<SceneObjectEntry>::Node* FindSceneObjectEntry(const CSceneObject* pObject)
{
    for (auto* pNode = SceneObjectRegistryList().GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value.pObject == pObject)
            return pNode;
    return nullptr;
}

constexpr size_t kMaxSceneObjectNameLength = 260;

} // namespace

void RegisterSceneObject(CSceneObject* pObject)
{
    SceneObjectRegistryList().AddTail(SceneObjectEntry{pObject, 1});
}

CSceneObject* GetSceneObject(const char* pszFileName)
{
    // The bounded length check reads at most 261 characters: a name of 260 passes and one of 261
    // is refused.
    if (!pszFileName || !*pszFileName || strnlen(pszFileName, kMaxSceneObjectNameLength + 1) > kMaxSceneObjectNameLength)
        return nullptr;
    StringA sName(pszFileName);
    sName.TrimRight(" \t\n");
    sName.TrimLeft();
    const StringA sPath = CFileSystem::Instance().FindFile(sName, true);
    for (auto* pNode = SceneObjectRegistryList().GetHead(); pNode; pNode = pNode->pNext) {
        if (pNode->value.pObject->m_sName.CompareNoCase(sPath.c_str()) == 0) {
            ++pNode->value.nUseCount;
            return pNode->value.pObject;
        }
    }
    if (sPath.GetLength() < 3 || sPath.Right(3).CompareNoCase(".vq") != 0)
        return nullptr;
    auto pMesh = std::make_unique<XMesh>();
    if (!pMesh->LoadFromFile(sPath))
        return nullptr;
    // The new object already counts one use from its registration, so none is added here.
    return CSceneObject::Create(*pMesh, nullptr, false);
}

void UnrefSceneObject(CSceneObject* pObject)
{
    if (auto* pNode = FindSceneObjectEntry(pObject))
        --pNode->value.nUseCount;
}

void ReleaseSceneObject(CSceneObject* pObject)
{
    auto* pNode = FindSceneObjectEntry(pObject);
    if (!pNode)
        return;
    SceneObjectRegistryList().Erase(pNode);
    delete pObject;
}

void PurgeUnusedSceneObjects()
{
    auto& entries = SceneObjectRegistryList();
    for (auto* pNode = entries.GetHead(); pNode;) {
        auto* pNext = pNode->pNext;
        // Counts below 0, left by surplus UnrefSceneObject calls, are purged as well.
        if (pNode->value.nUseCount <= 0) {
            CSceneObject* pObject = pNode->value.pObject;
            entries.Erase(pNode);
            delete pObject;
        }
        pNode = pNext;
    }
}

void ClearSceneObjectRegistry()
{
    auto& entries = SceneObjectRegistryList();
    // Takes the head afresh on each pass, so no node pointer is kept across a deletion.
    while (auto* pNode = entries.GetHead()) {
        CSceneObject* pObject = pNode->value.pObject;
        entries.Erase(pNode);
        delete pObject;
    }
}

int GetSceneObjectUseCount(const CSceneObject* pObject)
{
    const auto* pNode = FindSceneObjectEntry(pObject);
    return pNode ? pNode->value.nUseCount : -1;
}

uint32_t GetRegisteredSceneObjectCount()
{
    return SceneObjectRegistryList().GetSize();
}
