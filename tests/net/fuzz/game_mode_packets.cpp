// Hands random bytes to a joining client as its mission record and to both
// halves of the free-for-all rules as any packet: nothing reads past the
// packet, and the only texts that reach the script are the fixed ones, with
// nothing but plain names as their values.
#include "../NetGameFakes.h"

#include "net/NetNames.h"
#include "net/NetWire.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

net::Packet PacketOf(const uint8_t* data, size_t size, uint8_t nId)
{
    net::Packet packet;
    packet.sender = net::Address{0x0100007F, 4000};
    packet.data.push_back(nId);
    packet.data.insert(packet.data.end(), data, data + size);
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nettest::CommonModeFactory factory;
    nettest::FakeHost host;
    host.recording.makeNaval = nullptr;
    Net::NetSystem client;
    client.createGameMode(0);
    client.addNavalType("elco");
    // The first byte picks the message; the mission record goes as it is.
    const uint8_t nId = size > 0 ? data[0] : Net::kMsgMission;
    client.handlePacket(PacketOf(data + (size > 0), size - (size > 0), Net::kMsgMission));
    client.handlePacket(PacketOf(data + (size > 0), size - (size > 0), nId));

    Net::NetSystem server;
    server.createGameMode(0);
    server.addNavalType("elco");
    Net::CommonNetMode& mode = nettest::CommonModeOf(server);
    mode.addPlayer(net::Address{0x0100007F, 4000});
    mode.handleServerPacket(PacketOf(data + (size > 0), size - (size > 0), nId));
    for (const Net::NetPlayer& player : mode.players()) {
        Check(server.getNavalTypeIndex(player.sNavalType) >= 0);
        Check(player.sName.GetLength() <= Net::kMaxPlayerNameLength + 10);
    }

    Check(host.recording.onlyFixedTexts());
    for (const auto& [sVariable, sValue] : host.recording.values)
        Check(Net::isSafeWireName(StringA(sValue.c_str(), uint32_t(sValue.size()))));
    return 0;
}
