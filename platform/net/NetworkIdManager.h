#pragma once
#include <cstdint>
#include <unordered_map>

namespace net {

using NetworkId = uint16_t;
constexpr NetworkId kUnassignedNetworkId = 0xFFFF;

class NetworkIdManager;

// An object with an id that is the same on every machine. On the authority
// the id is handed out when the object joins a manager; elsewhere it is set
// from the wire. The parent is whatever the object serves.
class NetworkIdObject {
public:
    NetworkIdObject() = default;
    NetworkIdObject(const NetworkIdObject&) = delete;
    NetworkIdObject& operator=(const NetworkIdObject&) = delete;
    virtual ~NetworkIdObject();

    virtual void SetNetworkIDManager(NetworkIdManager* pManager);
    virtual NetworkIdManager* GetNetworkIDManager() const { return m_pManager; }
    virtual NetworkId GetNetworkID() const { return m_id; }
    // Binds the object to an id from the wire (replacing whoever held it).
    virtual void SetNetworkID(NetworkId id);
    virtual void SetParent(void* pParent) { m_pParent = pParent; }
    virtual void* GetParent() const { return m_pParent; }
    virtual bool RequiresSetParent() const { return false; }

private:
    friend class NetworkIdManager;
    NetworkIdManager* m_pManager = nullptr;
    NetworkId m_id = kUnassignedNetworkId;
    void* m_pParent = nullptr;
};

// The id table of one peer: 16-bit ids, handed out in turn by the authority
// (skipping ids in use and the unassigned value).
class NetworkIdManager {
public:
    ~NetworkIdManager();

    void SetIsNetworkIDAuthority(bool bAuthority) noexcept { m_bAuthority = bAuthority; }
    bool IsNetworkIDAuthority() const noexcept { return m_bAuthority; }
    // The object with the id, or null.
    NetworkIdObject* GetObjectFromId(NetworkId id) const;
    size_t GetObjectCount() const noexcept { return m_objects.size(); }

private:
    friend class NetworkIdObject;
    NetworkId NextFreeId();
    void Bind(NetworkIdObject* pObject, NetworkId id);
    void Unbind(NetworkIdObject* pObject, NetworkId id);

    bool m_bAuthority = false;
    NetworkId m_nextId = 0;
    std::unordered_map<NetworkId, NetworkIdObject*> m_objects;
};

} // namespace net
