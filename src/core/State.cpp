/*
 * Builds, walks and frees the tree of nodes that objects write on save and read on load. The child
 * maps own the nodes, while parent pointers are plain back links. Each node keeps its own copy of
 * the direction, so a saved tree must go through SetDirection before RestoreChild can load from
 * it.
 */
#include "core/State.h"

#include <cstring>

namespace SaveLoadSystem {

State::State(int32_t nDirection) : m_nDirection(nDirection) {}

State::~State() {
    // Children are taken apart level by level from a work list, so a deep
    // tree does not recurse once per level through the destructors.
    std::vector<std::unique_ptr<State>> pending;
    for (auto& [key, pChild] : m_children)
        pending.push_back(std::move(pChild));
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<State> pNode = std::move(pending.back());
        pending.pop_back();
        if (!pNode)
            continue;
        for (auto& [key, pChild] : pNode->m_children)
            pending.push_back(std::move(pChild));
        // Emptied before pNode goes out of scope, so its destructor finds no children to walk.
        pNode->m_children.clear();
    }
}

void State::SetDirection(int32_t nDirection) {
    std::vector<State*> pending{this};
    while (!pending.empty()) {
        State* pNode = pending.back();
        pending.pop_back();
        pNode->m_nDirection = nDirection;
        // An entry can be empty, because SetChild accepts a null node.
        for (auto& [key, pChild] : pNode->m_children)
            if (pChild)
                pending.push_back(pChild.get());
    }
}

State* State::GetChild(const StringA& sKey) const {
    const auto it = m_children.find(sKey);
    return it == m_children.end() ? nullptr : it->second.get();
}

bool State::IsSelfOrAncestor(const State* pNode) const noexcept {
    for (const State* p = this; p; p = p->m_pParent)
        if (p == pNode)
            return true;
    return false;
}

bool State::HoldsChild(const State* pNode) const noexcept {
    for (const auto& [key, pChild] : m_children)
        if (pChild.get() == pNode)
            return true;
    return false;
}

bool State::SetChild(const StringA& sKey, State* pChild) {
    if (pChild) {
        if (IsSelfOrAncestor(pChild))
            return false;
        if (pChild->m_pParent && pChild->m_pParent != this)
            return false;
        // Setting the same node under its own key again must stop here: the reset below would
        // delete the node and keep its pointer.
        auto it = m_children.find(sKey);
        if (it != m_children.end() && it->second.get() == pChild)
            return true;
        // Under a second key the node would have two owners in this map.
        if (HoldsChild(pChild))
            return false;
        pChild->m_pParent = this;
    }
    m_children[sKey].reset(pChild);
    return true;
}

bool State::GetLimitTable(const StringA& sKey, void* pOut, size_t nSize) const {
    const auto it = m_limitTables.find(sKey);
    if (it == m_limitTables.end() || it->second.size() != nSize || !pOut)
        return false;
    std::memcpy(pOut, it->second.data(), nSize);
    return true;
}

void State::SetLimitTable(const StringA& sKey, const void* pData, size_t nSize) {
    if (!pData)
        return;
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    m_limitTables[sKey].assign(pBytes, pBytes + nSize);
}

void State::StoreChild(const StringA& sKey, Saveable* pObject) {
    if (!pObject)
        return;
    auto pNode = std::make_unique<State>(m_nDirection);
    // Linked before the transfer, so the object can already reach the parent while it fills the
    // node.
    pNode->m_pParent = this;
    if (!pObject->TransferState(pNode.get()))
        return;
    StringA sStoredKey = sKey;
    pObject->GetSaveKey(sStoredKey);
    m_children[sStoredKey] = std::move(pNode);
}

bool State::RestoreChild(const StringA& sKey, Saveable* pObject) {
    if (!pObject)
        return false;
    // The key is asked for before any state is loaded, so an object must be able to give the key
    // it was saved under without that state.
    StringA sStoredKey = sKey;
    pObject->GetSaveKey(sStoredKey);
    State* pNode = GetChild(sStoredKey);
    if (!pNode)
        return false;
    // The object's own result is dropped; true means only that a node was found.
    pObject->TransferState(pNode);
    return true;
}

} // namespace SaveLoadSystem
