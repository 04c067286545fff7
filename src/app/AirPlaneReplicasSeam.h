#pragma once
#include "aircraft/AirPlaneReplicas.h"

namespace Net {
class NetSystem;
}

// A server's aircraft get their replica, built on every client; clients
// build theirs when the server's construction arrives.
class AirPlaneReplicasSeam final : public AirPlaneReplicas {
public:
    explicit AirPlaneReplicasSeam(Net::NetSystem& system) : m_system(system) {}
    void CreateReplica(CAirPlane& airplane, const StringA& sType) override;

private:
    Net::NetSystem& m_system;
};
