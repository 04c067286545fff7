// The program with one more script function, _common.netForge(), built only
// for the tests: a client's player who cheats. Each call sends the server,
// for every object this client knows, what a player may not send: a state
// with one hit point left, the object's destruction, helm orders, a break,
// smoke, a part broken off, a crew event, and shots, triggers and switches
// of its first guns and lights; then the same for an id nobody holds. It
// answers how many messages left. The server is to refuse them all.
#include "../../net/PeerMessages.h"

#include "app/RunGame.h"
#include "core/Logger.h"
#include "net/NetMessages.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "platform/net/MessageIds.h"
#include "script/PythonInterpreter.h"

#include <boost/python.hpp>

namespace {

using nettest::PeerEvent;
using nettest::PeerRecord;

// What one id is forged with.
std::vector<net::BitStream> Forgeries(net::NetworkId id)
{
    std::vector<net::BitStream> out;
    net::BitStream state = nettest::PeerVesselStateWithOneHitPoint(id);
    out.push_back(state);
    out.push_back(PeerRecord(net::kIdReplicaDestruction, id));
    for (uint8_t nKind : {uint8_t(0), uint8_t(1)}) {
        net::BitStream helm = PeerEvent(id, nKind);
        helm.Write(nKind == 0 ? 1.0f : -1.0f);
        out.push_back(helm);
    }
    net::BitStream split = PeerEvent(id, 2);
    split.Write(uint32_t(1));
    out.push_back(split);
    out.push_back(PeerEvent(id, 3));
    net::BitStream part = PeerEvent(id, 8);
    const char name[64] = "main";
    part.WriteBytes(name, sizeof(name));
    out.push_back(part);
    net::BitStream crew = PeerEvent(id, 9);
    crew.Write(uint32_t(0));
    out.push_back(crew);
    for (uint8_t nIndex = 0; nIndex < 4; ++nIndex) {
        net::BitStream trigger = PeerEvent(id, 20);
        trigger.Write(nIndex);
        trigger.Write(uint8_t(0));
        trigger.Write(uint8_t(0));
        trigger.Write(0.0f);
        out.push_back(trigger);
        net::BitStream light = PeerEvent(id, 21);
        light.Write(nIndex);
        light.WriteBit(true);
        out.push_back(light);
    }
    return out;
}

int NetForge()
{
    Net::NetSystem* pSystem = Net::NetSystem::instance();
    if (!pSystem || !pSystem->isClient() || !pSystem->getPeer())
        return 0;
    net::Host& peer = *pSystem->getPeer();
    const net::Address server = peer.GetSystemAddressFromIndex(0);
    std::vector<net::NetworkId> ids{0x7FFF};
    for (Net::NetSyncObject* pReplica : pSystem->getObjectList())
        if (pReplica->GetNetworkID() != net::kUnassignedNetworkId)
            ids.push_back(pReplica->GetNetworkID());
    int nSent = 0;
    for (net::NetworkId id : ids)
        for (const net::BitStream& message : Forgeries(id))
            nSent += peer.Send(message, net::Priority::High, net::Reliability::Reliable, 0, server, false) ? 1 : 0;
    return nSent;
}

void RegisterForger()
{
    boost::python::def("netForge", &NetForge);
}

} // namespace

int main(int argc, char** argv)
{
    AddPythonModule("_common", &RegisterForger);
    const int nExitCode = RunGame(argc, argv);
    Logger::DestroyInstance();
    return nExitCode;
}
