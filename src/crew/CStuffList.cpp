/*
 * Keeps the objects a person carries hanging on his body. Add makes an object on a shared mesh,
 * looks up its node on the active body and hangs it there if the body's kind fits. AttachAll hangs
 * the items on another body by their remembered nodes. The object pointers are raw and stay the
 * list's own until ReleaseAll or EraseAt.
 */
#include "crew/CStuffList.h"

#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/HumanTypeRecords.h"

#include "core/Logger.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

namespace {
constexpr const char* kStuffLog = "HUMAN/Stuff";
}

CStuffList::~CStuffList()
{
    ReleaseAll();
}

CHumanMesh* CStuffList::ActiveMesh() const
{
    return m_pOwner ? m_pOwner->GetActiveMesh() : nullptr;
}

void CStuffList::Attach(const STUFF_ITEM& item, CHumanMesh& mesh)
{
    if (item.nLocatorNode == -1)
        mesh.AttachChild(item.pObject);
    else
        mesh.AttachChildToLocatorId(item.pObject, item.nLocatorNode);
}

void CStuffList::Add(const HUMAN_STUFF& stuff)
{
    STUFF_ITEM item;
    item.name = stuff.name;
    // An empty name or a failed lookup leaves pObject null. The item is still listed, so its name
    // and index work, and the attaching methods pass over it.
    CSceneObject* pShared = stuff.mesh.IsEmpty() ? nullptr : GetSceneObject(stuff.mesh.c_str());
    if (pShared)
        item.pObject = new CGameObject(pShared);
    else
        Logger::Instance().Log(Logger::Error, kStuffLog, __LINE__,
                               "Item '%s' has no mesh ('%s' cannot be read): it is carried without a body",
                               stuff.name.c_str(), stuff.mesh.c_str());
    item.locator = stuff.locator;
    item.animatable = stuff.animatable;
    item.visible = stuff.visible;
    item.flags = stuff.flags;
    CHumanMesh* pMesh = ActiveMesh();
    if (pMesh)
        item.nLocatorNode = pMesh->FindNode(stuff.locator);
    m_items.push_back(item);
    // The body's kind is a bit tested against the item's mask: flags 6 fit kind 2, since 6 & 2 is
    // 2, but not kind 8, since 6 & 8 is 0.
    if (pMesh && item.pObject && (uint32_t(pMesh->GetKind()) & item.flags) && item.visible)
        Attach(item, *pMesh);
}

void CStuffList::Reattach(uint32_t dwIndex)
{
    if (dwIndex >= m_items.size())
        return;
    STUFF_ITEM& item = m_items[dwIndex];
    // Set before the checks, so the item counts as visible even when it cannot hang on the present
    // body.
    item.visible = 1;
    CHumanMesh* pMesh = ActiveMesh();
    if (pMesh && item.pObject && (uint32_t(pMesh->GetKind()) & item.flags))
        Attach(item, *pMesh);
}

void CStuffList::AttachAll(uint32_t dwKind, CHumanMesh& mesh)
{
    for (const STUFF_ITEM& item : m_items)
        if ((item.flags & dwKind) && item.pObject)
            Attach(item, mesh);
}

int32_t CStuffList::FindIndexByName(const StringA& sName) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == sName)
            return int32_t(i);
    return -1;
}

CGameObject* CStuffList::FindObjectByName(const StringA& sName) const
{
    const int32_t n = FindIndexByName(sName);
    return n < 0 ? nullptr : m_items[size_t(n)].pObject;
}

CGameObject* CStuffList::GetObject(uint32_t dwIndex) const
{
    return dwIndex < m_items.size() ? m_items[dwIndex].pObject : nullptr;
}

int32_t CStuffList::IsVisible(uint32_t dwIndex) const
{
    return dwIndex < m_items.size() ? m_items[dwIndex].visible : 0;
}

void CStuffList::EraseAt(uint32_t dwIndex)
{
    // Items behind the erased one move down by one, so indices held for them go stale.
    if (dwIndex < m_items.size())
        m_items.erase(m_items.begin() + dwIndex);
}

void CStuffList::ReleaseAll()
{
    for (STUFF_ITEM& item : m_items)
        if (item.pObject) {
            // The parent lets go first, or it could keep a pointer to a child that the release has
            // freed.
            if (CAbstract3DObject* pParent = item.pObject->GetParent())
                pParent->DetachChild(item.pObject);
            item.pObject->Release();
            item.pObject = nullptr;
        }
    m_items.clear();
}
