#pragma once
#include "core/StringA.h"
#include "platform/net/BitStream.h"
#include "platform/net/Packet.h"

#include <cstdint>

namespace Net {

// The game's message ids (the first byte after an optional stamp).
enum GameMessage : uint8_t {
    kMsgReplicaEvent = 82,
    kMsgGameTime = 83,
    kMsgRespawn = 84,
    kMsgPlayerName = 85,
    kMsgPlayerValues = 86,
    kMsgTeam = 87,
    kMsgSelfDestruction = 88,
    kMsgMission = 89,
    kMsgSearchRequest = 90,
    kMsgServerInfoTag = 91,
    kMsgMatchOver = 92,
    kMsgRespawnRefused = 93,
    kMsgHudText = 94,
    kMsgJoin = 96,
    kMsgCamera = 97,
    kMsgNextVessel = 98,
};

// The rules every message follows: the id of a packet, short strings and
// the optional stamp in front.
class NetWire {
public:
    static constexpr uint8_t kNoPacket = 255;
    static constexpr size_t kMaxShortString = 255;

    // 255 for no packet (or a stamped one too short to hold an id), the byte
    // after the stamp when the first is the marker 25, else the first byte.
    static uint8_t getPacketId(const net::Packet* pPacket);
    static uint8_t getPacketId(const uint8_t* pData, size_t nBytes);

    // One length byte and the characters. Texts longer than 255 characters
    // are cut to 255 (logged) so the stream stays readable.
    static void writeShortString(net::BitStream& stream, const StringA& sText);
    // False, with sText untouched, when the length or the characters are
    // missing or a NUL comes before the stated length.
    static bool readShortString(net::BitStream& stream, StringA& sText);

    // Starts a message: marker 25 and the time when stamped, then the id.
    static void beginMessage(net::BitStream& stream, uint8_t nId, bool bStamped, uint32_t nTime);
    // Opens a received message: skips a stamp (giving its time, 0 without
    // one) and checks the id. bStampRequired refuses an unstamped packet.
    static bool openMessage(net::BitStream& stream, uint8_t nId, uint32_t* pStamp = nullptr,
                            bool bStampRequired = false);
};

} // namespace Net
