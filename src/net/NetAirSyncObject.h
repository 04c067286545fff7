#pragma once
#include "aircraft/SAirNetSync.h"
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "net/NetComponentSyncObject.h"
#include "net/NetSyncObject.h"

#include <sigc++/connection.h>

#include <memory>
#include <vector>

class CAirPlane;

namespace Net {

// The replica of an aircraft. The server flies it and streams the four
// vectors of its flight state; a client's copy hands each state to the
// aircraft's own network input, which moves it smoothly. Beyond the state it
// carries one event (a part of the server's aircraft destroyed) and the
// events of the aircraft's guns. The replica goes with its aircraft.
class NetAirSyncObject final : public NetSyncObject {
public:
    static constexpr uint8_t kConstructionKind = 1;
    static constexpr uint8_t kPartDestroyed = 8;
    static constexpr uint32_t kIntervalRing = 8;
    static constexpr uint32_t kSpeedRing = 256;
    static constexpr uint32_t kMaxTypeChars = 255;
    // The part's name travels in a field of this many bytes, zero ended.
    static constexpr size_t kPartNameBytes = 64;
    // The share of the mean interval a copy blends over.
    static constexpr float kBlendShare = 0.8f;
    static constexpr float kMaxCoordinate = 1.0e6f;
    static constexpr float kMaxSpeed = 1.0e4f;

    // sType is the aircraft's type (its folder under AIRPLANES).
    NetAirSyncObject(CAirPlane& airplane, const StringA& sType);
    ~NetAirSyncObject() override;
    // Made in the list's system; the server has it built on every client
    // and sends the aircraft's state from then on.
    static NetAirSyncObject* Create(NetObjectList& list, CAirPlane& airplane, const StringA& sType);

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;
    net::ReplicaResult Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t nLastSendTime,
                                 net::Priority& priority, net::Reliability& reliability, uint32_t nCurrentTime,
                                 const net::Address& to, uint32_t& nFlags) override;
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                   const net::Address& from) override;
    // The same read at now (ms of the network clock).
    net::ReplicaResult DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp,
                                     uint32_t nLastDeserializeTime,
                                     const net::Address& from = net::Address::Unassigned());
    void ReceiveMessage(net::BitStream& in, const net::Address& sender) override;
    bool IsParentNetworkCopy() const override;

    // On the server: every client's copy loses the part of that name. Only
    // names of 1 to 63 characters travel.
    bool SendPartDestroyed(const StringA& sPart);
    // On a copy: it flies by its own simulation from now on, and every part
    // of that name is destroyed.
    void DestroyParts(const StringA& sPart);

    void addComponent(std::unique_ptr<NetComponentSyncObject> pComponent);
    size_t GetComponentCount() const noexcept { return m_components.size(); }
    NetComponentSyncObject* GetComponent(size_t n) const
    {
        return n < m_components.size() ? m_components[n].get() : nullptr;
    }
    CAirPlane* GetAirPlane() const noexcept { return m_pAirPlane; }
    const StringA& GetType() const noexcept { return m_sType; }
    const RunningAverage& GetIntervals() const noexcept { return m_intervals; }
    const RunningAverage& GetSpeeds() const noexcept { return m_speeds; }
    // The last state handed to the aircraft.
    const SAirSnapshot& GetLastSnapshot() const noexcept { return m_last; }

protected:
    // Only the server breaks parts; an aircraft a player owns takes his
    // orders for its guns.
    const char* RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const override;

private:
    void ForgetAirPlane();

    CAirPlane* m_pAirPlane;
    StringA m_sType;
    sigc::connection m_release;
    sigc::connection m_partBroken;
    std::vector<std::unique_ptr<NetComponentSyncObject>> m_components;
    RunningAverage m_intervals;
    RunningAverage m_speeds;
    RunningAverage m_spare;
    SAirSnapshot m_last;
};

} // namespace Net
