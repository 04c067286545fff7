#pragma once
#include <vector>

namespace Net {

class NetSyncObject;
class NetSystem;

// The replicas on this machine: distinct pointers in sorted order, kept by
// the network system they belong to.
class NetObjectList {
public:
    explicit NetObjectList(NetSystem* pOwner = nullptr) : m_pOwner(pOwner) {}
    NetSystem* owner() const noexcept { return m_pOwner; }

    // Adding a present replica does nothing.
    void add(NetSyncObject* pReplica);
    void remove(NetSyncObject* pReplica);
    bool contains(const NetSyncObject* pReplica) const;
    size_t size() const noexcept { return m_list.size(); }
    std::vector<NetSyncObject*>::const_iterator begin() const noexcept { return m_list.begin(); }
    std::vector<NetSyncObject*>::const_iterator end() const noexcept { return m_list.end(); }

private:
    NetSystem* m_pOwner;
    std::vector<NetSyncObject*> m_list;
};

} // namespace Net
