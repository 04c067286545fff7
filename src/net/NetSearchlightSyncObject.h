#pragma once
#include "core/Vector.h"
#include "net/NetComponentSyncObject.h"
#include "weapons/CSearchlightObject.h"

#include <sigc++/connection.h>

namespace Net {

// A searchlight of a replicated vessel: the server streams where it points;
// the player who works it sends his own aim instead, and switching it on or
// off goes from that player to the server and on to everybody else.
class NetSearchlightSyncObject final : public NetComponentSyncObject, public ISearchlightSyncObject {
public:
    enum EventKind : uint8_t { kAim = 16, kSwitch = 21 };

    NetSearchlightSyncObject(NetSyncObject& owner, uint8_t nIndex, CSearchlightObject& light);
    ~NetSearchlightSyncObject() override;

    void Serialize(net::BitStream& out, uint32_t nLastSendTime, uint32_t nCurrentTime, const net::Address& to) override;
    void Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                     const net::Address& from) override;
    void HandleEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender, uint32_t nEventTime) override;
    // Its owner may aim it and switch it.
    const char* RefuseEvent(uint8_t nKind, const net::BitStream& in) const override;

    // ---- what the light asks ----
    void SendSwitch(bool bOn) override { sendState(net::Address::Unassigned(), bOn); }
    // The last aim received, which a client's light turns to.
    float3 GetAimPoint() const override { return m_vAim; }
    // Kind 21: a client tells the server; the server tells every client
    // but the one given.
    void sendState(const net::Address& exclude, bool bOn);

    CSearchlightObject* GetLight() const noexcept { return m_pLight; }

private:
    bool IsClient() const;
    void SendAim();

    CSearchlightObject* m_pLight;
    sigc::connection m_release;
    float3 m_vAim{};
};

} // namespace Net
