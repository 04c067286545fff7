#pragma once
// The items a person carries (a cap, tools, a parachute canopy): each a game
// object of its own on the item's mesh, hung on a node of the person's
// active body and hung again on the new body after every switch. The list
// owns the objects, except one given up through EraseAt.
#include "core/StringA.h"

#include <cstdint>
#include <vector>

class CAbstract3DObject;
class CGameObject;
class CHumanMesh;
class CHumanObject;
struct HUMAN_STUFF;

struct STUFF_ITEM {
    StringA name;
    // Owned; null when the item's mesh could not be had.
    CGameObject* pObject = nullptr;
    StringA locator;
    // The locator's node in the body active when the item was added (-1:
    // none, or no body then); kept for every later body.
    int32_t nLocatorNode = -1;
    int32_t animatable = 0;
    int32_t visible = 1;
    // Mesh kinds the item hangs on (2 main body, 4 low-poly, 8 first person).
    uint32_t flags = 0;
};

class CStuffList {
public:
    CStuffList() = default;
    ~CStuffList();
    CStuffList(const CStuffList&) = delete;
    CStuffList& operator=(const CStuffList&) = delete;

    void SetOwner(CHumanObject* pOwner) noexcept { m_pOwner = pOwner; }
    CHumanObject* GetOwner() const noexcept { return m_pOwner; }

    void Add(const HUMAN_STUFF& stuff);
    // Shows the item: it hangs on the active body when that body's kind is one of its kinds.
    void Reattach(uint32_t dwIndex);
    // Every item of the kind that has an object, shown or not, onto the mesh.
    void AttachAll(uint32_t dwKind, CHumanMesh& mesh);
    // Exact, case-sensitive; -1 when none.
    int32_t FindIndexByName(const StringA& sName) const;
    CGameObject* FindObjectByName(const StringA& sName) const;
    CGameObject* GetObject(uint32_t dwIndex) const;
    int32_t IsVisible(uint32_t dwIndex) const;
    // Drops the item without touching its object: the caller takes it over.
    void EraseAt(uint32_t dwIndex);
    // Detaches and releases every object, then empties the list.
    void ReleaseAll();

    uint32_t GetCount() const noexcept { return uint32_t(m_items.size()); }
    const STUFF_ITEM& GetItem(uint32_t dwIndex) const { return m_items[dwIndex]; }

private:
    CHumanMesh* ActiveMesh() const;
    static void Attach(const STUFF_ITEM& item, CHumanMesh& mesh);

    std::vector<STUFF_ITEM> m_items;
    CHumanObject* m_pOwner = nullptr;
};
