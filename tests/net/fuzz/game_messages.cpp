// Reads random bytes as every game message, as a packet id, as a server's
// description and as a mission record: no reader reads past the packet, and
// a reader that fails leaves its outputs as they were.
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetServerInfo.h"
#include "net/NetWire.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on a broken rule, which libFuzzer reports as a crash along with the input that caused it.
// Unlike assert, it still runs in builds that define NDEBUG.
void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

// A stream keeps its own read position, so each reader gets a new one and starts at the first
// byte, whatever the reader before it consumed.
net::BitStream Over(const uint8_t* data, size_t size)
{
    return net::BitStream(data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t id = Net::NetWire::getPacketId(data, size);
    // Without a first byte the id must be 255. For other inputs the check passes, and the call
    // above only has to return.
    Check(size == 0 ? id == 255 : true);
    {
        net::BitStream s = Over(data, size);
        uint32_t nTime = 0;
        net::NetworkId nId = 0;
        uint8_t nKind = 0;
        // An accepted event is at least 9 bytes: 25, a four-byte time, 82, a two-byte network id
        // and a kind byte. The size is tested first, so data[5] is not touched in a shorter
        // packet.
        if (Net::Msg::readReplicaEvent(s, nTime, nId, nKind))
            Check(size >= 9 && data[0] == 25 && data[5] == 82);
    }
    {
        net::BitStream s = Over(data, size);
        uint32_t nStamp = 0;
        float fTime = 0;
        Net::Msg::readTimeAnswer(s, nStamp, fTime);
        net::BitStream r = Over(data, size);
        net::NetworkId nId = 0;
        Net::Msg::readRespawnAnswer(r, nId);
    }
    {
        // Known values go in first, so a failed read that had already changed one of them shows up
        // below.
        StringA sA = "a", sB = "b";
        net::BitStream s = Over(data, size);
        if (!Net::Msg::readNameChange(s, sA, sB))
            Check(sA == "a" && sB == "b");
        net::BitStream j = Over(data, size);
        Net::Msg::readJoin(j, sA, sB);
        net::BitStream n = Over(data, size);
        Net::Msg::readNextVessel(n, sA);
        net::BitStream q = Over(data, size);
        Net::Msg::readNameRequest(q, sA);
    }
    {
        Net::PlayerValues values;
        net::BitStream s = Over(data, size);
        if (Net::Msg::readPlayerValues(s, values))
            Check(values.latencies.size() <= 255);
        uint16_t nLatency = 0;
        net::BitStream l = Over(data, size);
        Net::Msg::readLatencyReport(l, nLatency);
    }
    {
        uint32_t nSide = 0;
        net::BitStream t = Over(data, size);
        Net::Msg::readTeam(t, nSide);
        net::Address player;
        net::BitStream d = Over(data, size);
        Net::Msg::readSelfDestruction(d, player);
        bool bWinner = false;
        net::BitStream m = Over(data, size);
        Net::Msg::readMatchOver(m, bWinner);
        Net::HudText text;
        net::BitStream h = Over(data, size);
        Net::Msg::readHudText(h, text);
        float3 vc;
        net::BitStream c = Over(data, size);
        Net::Msg::readCamera(c, vc);
        net::BitStream e = Over(data, size);
        Net::Msg::readRespawnRefused(e);
    }
    // bTeamLists is set before the read, so each input is tried both ways.
    for (const bool bTeam : {false, true}) {
        Net::NetMissionSetup setup;
        setup.bTeamLists = bTeam;
        net::BitStream s = Over(data, size);
        if (setup.read(s)) {
            Check(!setup.navalTypes.empty());
            // With three types the indices 0 to 2 and the special 255 pass, while 3 aborts.
            for (const auto& player : setup.players)
                Check(player.nTypeIndex < setup.navalTypes.size() || player.nTypeIndex == 255);
        }
    }
    Net::NetServerInfo info;
    if (info.fromBytes(data, size))
        Check(size == 82 && info.sServerName.GetLength() <= 32);
    return 0;
}
