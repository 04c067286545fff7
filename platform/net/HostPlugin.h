#pragma once
#include "platform/net/Address.h"

namespace net {

class Host;
struct Packet;

// Something that rides on a host: it sees each packet before the program
// does (and may keep it), hears of connections and runs once per Receive.
class HostPlugin {
public:
    virtual ~HostPlugin() = default;
    virtual void OnAttach(Host& host) { (void)host; }
    virtual void OnDetach() {}
    // True when the plugin consumed the packet.
    virtual bool OnReceive(const Packet& packet) { (void)packet; return false; }
    virtual void OnNewConnection(const Address& address) { (void)address; }
    virtual void OnClosedConnection(const Address& address) { (void)address; }
    virtual void Update() {}
};

} // namespace net
