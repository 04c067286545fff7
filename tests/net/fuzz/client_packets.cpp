// Hands random bytes to a joined client of either game as any packet a
// server could send it, stamped or not, with a scene whose clock the game
// time answers set: nothing reads past a packet, the scene's time and the
// match clock stay within what a game has, the players stay within a
// game's count, and nothing but the fixed texts reaches the script.
#include "../NetGameFakes.h"

#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetNames.h"
#include "net/TeamDeathmatch.h"
#include "platform/net/MessageIds.h"
#include "config/FrameValues.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

// The packet as the server sent it: the first byte says whether a stamp
// goes in front, the second how old it is, the rest is the message.
net::Packet PacketOf(const uint8_t* data, size_t size)
{
    net::Packet packet;
    packet.sender = net::Address{0x0100007F, 32123};
    if (size < 2)
        return packet;
    if (data[0] & 1) {
        const uint32_t nStamp = net::GetTime() - (data[1] & 0x3F);
        packet.data.push_back(net::kIdTimestamp);
        packet.data.insert(packet.data.end(), reinterpret_cast<const uint8_t*>(&nStamp),
                           reinterpret_cast<const uint8_t*>(&nStamp) + 4);
    }
    packet.data.insert(packet.data.end(), data + 2, data + size);
    return packet;
}

class Scene final : public CRootObject {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program's two games: the free-for-all, and the team game.
    Net::NetGameMode::setFactory([](int nKind, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
        if (nKind != 0)
            return std::make_unique<Net::TeamDeathmatch>(system);
        return std::make_unique<Net::CommonNetMode>(system);
    });
    nettest::FakeHost host;
    host.recording.makeNaval = nullptr;
    Scene scene;
    CurrentFrame().pRoot = &scene;
    const net::Packet packet = PacketOf(data, size);
    for (int nKind : {0, 1}) {
        Net::NetSystem client;
        client.createGameMode(nKind);
        client.addNavalType("elco");
        auto& mode = dynamic_cast<Net::CommonNetMode&>(*client.getGameMode());
        // Three times: what a first packet sets up, a second one may use.
        for (int i = 0; i < 3; ++i)
            client.handlePacket(packet);
        Check(mode.players().size() <= Net::NetMissionSetup::kMaxPlayers);
        const float fTime = scene.Clock().fTime;
        Check(std::isfinite(fTime) && fTime >= Net::NetSystem::kMinGameTime &&
              fTime <= Net::NetSystem::kMaxGameTime + float(Net::NetSystem::kMaxTimeDelayMs) * 0.001f);
    }
    CurrentFrame().pRoot = nullptr;
    Net::NetGameMode::setFactory(nullptr);
    Check(host.recording.onlyFixedTexts());
    for (const auto& [sVariable, sValue] : host.recording.values)
        Check(Net::isSafeWireName(StringA(sValue.c_str(), uint32_t(sValue.size()))));
    return 0;
}
