#pragma once
#include "platform/net/Address.h"
#include "platform/net/BitStream.h"

#include <cstdint>

namespace Net {

class NetSyncObject;

// A gun or searchlight of a replicated vessel or aircraft: it rides in its
// owner's state stream and its events travel as the owner's, kind 14 and up
// followed by the component's index.
class NetComponentSyncObject {
public:
    static constexpr uint8_t kFirstEventKind = 14;

    NetComponentSyncObject(NetSyncObject& owner, uint8_t nIndex) : m_owner(owner), m_nIndex(nIndex) {}
    virtual ~NetComponentSyncObject() = 0;
    NetComponentSyncObject(const NetComponentSyncObject&) = delete;
    NetComponentSyncObject& operator=(const NetComponentSyncObject&) = delete;

    virtual void Serialize(net::BitStream& out, uint32_t nLastSendTime, uint32_t nCurrentTime, const net::Address& to)
    {
        (void)out;
        (void)nLastSendTime;
        (void)nCurrentTime;
        (void)to;
    }
    virtual void Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                             const net::Address& from)
    {
        (void)in;
        (void)nTimestamp;
        (void)nLastDeserializeTime;
        (void)from;
    }
    virtual void HandleEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender, uint32_t nEventTime)
    {
        (void)nKind;
        (void)in;
        (void)sender;
        (void)nEventTime;
    }

    // The per-frame step of a client's copy.
    virtual void Interpolate() {}
    // On the server: why a peer's event of this kind is refused (in stands
    // after the index), or null when the component's owner may send it.
    virtual const char* RefuseEvent(uint8_t nKind, const net::BitStream& in) const
    {
        (void)nKind;
        (void)in;
        return "an unknown component event";
    }
    // The refusal of an event for one of an owner's components: the index
    // names one, the sender owns it and the component takes the kind.
    template <class List>
    static const char* RefusalIn(const List& components, uint8_t nKind, net::BitStream& in, bool bOwner)
    {
        uint8_t nIndex = 0;
        if (!in.Read(nIndex))
            return "a component event without its index";
        if (nIndex >= components.size() || !components[nIndex])
            return "an event for a component that is not there";
        if (!bOwner)
            return "an order for a gun or light the peer does not own";
        return components[nIndex]->RefuseEvent(nKind, in);
    }

    NetSyncObject& GetOwner() const noexcept { return m_owner; }
    uint8_t GetIndex() const noexcept { return m_nIndex; }

protected:
    // The envelope of one of this component's events: the owner's, the kind
    // and the index; the payload follows.
    void BeginEvent(net::BitStream& out, uint8_t nKind) const;

private:
    NetSyncObject& m_owner;
    uint8_t m_nIndex;
};

} // namespace Net
