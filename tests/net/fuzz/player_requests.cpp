// Floods a server with a client's requests of random bytes: respawns, names,
// latencies, sides, self-destructions, joins and vessel types, from a known
// player at the death limit, a known player below it and a stranger. Only
// known players below the limit ever get a vessel, only types of the game's
// list are kept, and nothing but the fixed texts reaches the script.
#include "../NetGameFakes.h"

#include "net/NetNames.h"
#include "net/NetWire.h"
#include "net/TeamDeathmatch.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

constexpr uint8_t kIds[] = {Net::kMsgRespawn, Net::kMsgPlayerName, Net::kMsgPlayerValues, Net::kMsgTeam,
                            Net::kMsgSelfDestruction, Net::kMsgJoin, Net::kMsgNextVessel};
const net::Address kLimited{0x0100007F, 4000};
const net::Address kPlayer{0x0100007F, 4001};
const net::Address kStranger{0x0200007F, 4002};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool bTeam = size > 0 && (data[0] & 1);
    Net::NetGameMode::setFactory([bTeam](int, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
        if (bTeam)
            return std::make_unique<Net::TeamDeathmatch>(system);
        return std::make_unique<nettest::CountingMode>(system);
    });
    nettest::FakeHost host;
    {
        Net::NetSystem server;
        server.createGameMode(bTeam ? 1 : 0);
        server.addNavalType("elco");
        server.addNavalType("Submarine");
        auto& mode = *static_cast<Net::CommonNetMode*>(server.getGameMode());
        mode.settings().maxDeaths = 2;
        mode.addPlayer(kLimited);
        mode.addPlayer(kPlayer);
        mode.players()[0].nDeaths = 2;

        size_t i = size > 0 ? 1 : 0;
        while (i + 2 <= size) {
            const uint8_t nId = kIds[data[i] % std::size(kIds)];
            const net::Address& sender = (data[i] >> 4) % 3 == 0 ? kLimited : (data[i] >> 4) % 3 == 1 ? kPlayer : kStranger;
            const size_t nLength = std::min<size_t>(data[i + 1] % 48, size - i - 2);
            net::Packet packet;
            packet.sender = sender;
            packet.data.push_back(nId);
            packet.data.insert(packet.data.end(), data + i + 2, data + i + 2 + nLength);
            server.getGameMode()->handleServerPacket(packet);
            mode.processJoinQueue();
            i += 2 + nLength;
        }
        for (int n = 0; n < 4; ++n)
            mode.processJoinQueue();

        for (const Net::NetPlayer& player : mode.players()) {
            Check(server.getNavalTypeIndex(player.sNavalType) >= 0);
            Check(player.address != kStranger);
            if (player.address == kLimited)
                Check(player.pNaval == nullptr);
        }
        mode.stop();
    }
    Check(host.recording.onlyFixedTexts());
    for (const auto& [sVariable, sValue] : host.recording.values)
        Check(Net::isSafeWireName(StringA(sValue.c_str(), uint32_t(sValue.size()))));
    Net::NetGameMode::setFactory(nullptr);
    return 0;
}
