/*
 * Links objects and 16-bit ids both ways: the object stores its manager and id, and the table maps
 * the id back to the object. A change of manager or id first unbinds the old entry and then binds
 * the new one. Both destructors cut the link from their side.
 */
#include "platform/net/NetworkIdManager.h"

namespace net {

NetworkIdObject::~NetworkIdObject()
{
    if (m_pManager)
        m_pManager->Unbind(this, m_id);
}

void NetworkIdObject::SetNetworkIDManager(NetworkIdManager* pManager)
{
    if (pManager == m_pManager)
        return;
    if (m_pManager)
        m_pManager->Unbind(this, m_id);
    m_pManager = pManager;
    if (!pManager)
        return;
    // The authority replaces whatever id the object had; elsewhere a kept id is bound in the new
    // table.
    if (pManager->IsNetworkIDAuthority())
        m_id = pManager->NextFreeId();
    if (m_id != kUnassignedNetworkId)
        pManager->Bind(this, m_id);
}

void NetworkIdObject::SetNetworkID(NetworkId id)
{
    if (m_pManager)
        m_pManager->Unbind(this, m_id);
    m_id = id;
    if (m_pManager && id != kUnassignedNetworkId)
        m_pManager->Bind(this, id);
}

NetworkIdManager::~NetworkIdManager()
{
    // Objects outliving the table forget it rather than reach into it.
    for (auto& [id, pObject] : m_objects) {
        (void)id;
        pObject->m_pManager = nullptr;
    }
}

NetworkIdObject* NetworkIdManager::GetObjectFromId(NetworkId id) const
{
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

NetworkId NetworkIdManager::NextFreeId()
{
    // The counter wraps from 65535 to 0, so 65536 tries visit each value once and a full table
    // ends the search.
    for (uint32_t nTries = 0; nTries < 0x10000; ++nTries) {
        const NetworkId id = m_nextId++;
        if (id != kUnassignedNetworkId && !m_objects.count(id))
            return id;
    }
    return kUnassignedNetworkId;
}

void NetworkIdManager::Bind(NetworkIdObject* pObject, NetworkId id)
{
    auto& pSlot = m_objects[id];
    if (pSlot && pSlot != pObject) {
        // The wire gave the id to another object: the old holder loses it.
        pSlot->m_id = kUnassignedNetworkId;
    }
    pSlot = pObject;
}

void NetworkIdManager::Unbind(NetworkIdObject* pObject, NetworkId id)
{
    const auto it = m_objects.find(id);
    // Removes the entry only while this object holds it.
    if (it != m_objects.end() && it->second == pObject)
        m_objects.erase(it);
}

} // namespace net
