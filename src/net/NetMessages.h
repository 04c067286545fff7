#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "net/NetWire.h"
#include "platform/net/Address.h"
#include "platform/net/NetworkIdManager.h"

#include <vector>

namespace Net {

// A HUD text (message 94): kind 1 goes to the message list; any other kind
// shows the text at (x, y) percent of the screen for fTime seconds.
struct HudText {
    static constexpr uint8_t kListLine = 1;
    // What a server may ask: a time of up to an hour, a place a little
    // beyond the screen at most.
    static constexpr float kMaxTime = 3600.0f;
    static constexpr float kMinPlace = -100.0f;
    static constexpr float kMaxPlace = 200.0f;
    uint8_t nKind = 0;
    StringA sText;
    float fTime = 15.0f;
    float fX = 50.0f;
    float fY = 20.0f;
};

// The player values of message 86, in the order a reader applies them.
struct PlayerValues {
    enum Flags : uint32_t { kMatchClock = 1, kFrags = 2, kDeaths = 4, kLatencyList = 8 };
    // A match clock past a week is no match's.
    static constexpr uint32_t kMaxElapsedMs = 7u * 24u * 3600u * 1000u;
    struct Latency {
        StringA sName;
        uint16_t nLatency = 0;
    };
    uint32_t nStamp = 0;
    uint32_t dwFlags = 0;
    uint32_t nElapsed = 0;
    std::vector<Latency> latencies;
    StringA sName;
    int32_t nFrags = 0;
    int32_t nDeaths = 0;
};

// Writers and readers of the game's messages. Every reader takes the whole
// packet, accepts a stamp in front (82 requires one) and reports false at
// the first field it cannot read, leaving its outputs untouched.
namespace Msg {

// 82: the envelope of an event for one replica; the kind's fields follow.
void writeReplicaEvent(net::BitStream& s, uint32_t nTime, net::NetworkId id, uint8_t nKind);
bool readReplicaEvent(net::BitStream& s, uint32_t& nTime, net::NetworkId& id, uint8_t& nKind);

// 83: the request (id only) and the stamped answer with the game time.
void writeTimeRequest(net::BitStream& s);
bool readTimeRequest(net::BitStream& s);
void writeTimeAnswer(net::BitStream& s, uint32_t nTime, float fGameTime);
bool readTimeAnswer(net::BitStream& s, uint32_t& nStamp, float& fGameTime);

// 84: the respawn request and the answer naming the vessel's replica.
void writeRespawnRequest(net::BitStream& s);
bool readRespawnRequest(net::BitStream& s);
void writeRespawnAnswer(net::BitStream& s, net::NetworkId id);
bool readRespawnAnswer(net::BitStream& s, net::NetworkId& id);

// 85: a new name (client) and the change told to all (server).
void writeNameRequest(net::BitStream& s, const StringA& sName);
bool readNameRequest(net::BitStream& s, StringA& sName);
void writeNameChange(net::BitStream& s, const StringA& sOld, const StringA& sNew);
bool readNameChange(net::BitStream& s, StringA& sOld, StringA& sNew);

// 86: the client's latency report, and the server's three forms.
void writeLatencyReport(net::BitStream& s, float fMilliseconds);
bool readLatencyReport(net::BitStream& s, uint16_t& nLatency);
void writeMatchClock(net::BitStream& s, uint32_t nTime, uint32_t nElapsed);
void writeLatencyList(net::BitStream& s, const std::vector<PlayerValues::Latency>& list);
void writePlayerStats(net::BitStream& s, uint32_t dwFlags, const StringA& sName, int32_t nFrags, int32_t nDeaths);
bool readPlayerValues(net::BitStream& s, PlayerValues& values);

// 87: the team side (16 or 32), both ways.
void writeTeam(net::BitStream& s, uint32_t nSide);
bool readTeam(net::BitStream& s, uint32_t& nSide);

// 88: the request (id only) and the server's word naming the player.
void writeSelfDestructionRequest(net::BitStream& s);
bool readSelfDestructionRequest(net::BitStream& s);
void writeSelfDestruction(net::BitStream& s, const net::Address& player);
bool readSelfDestruction(net::BitStream& s, net::Address& player);

// 92, 93, 94.
void writeMatchOver(net::BitStream& s, bool bWinner);
bool readMatchOver(net::BitStream& s, bool& bWinner);
void writeRespawnRefused(net::BitStream& s);
bool readRespawnRefused(net::BitStream& s);
void writeHudText(net::BitStream& s, const HudText& text);
// Trailing time and place may be missing: the defaults stay.
bool readHudText(net::BitStream& s, HudText& text);
// A time and place that can be shown: finite and within the bounds.
bool isShowable(const HudText& text);

// 96, 97, 98: the client's join, camera and next vessel.
void writeJoin(net::BitStream& s, const StringA& sName, const StringA& sVesselType);
bool readJoin(net::BitStream& s, StringA& sName, StringA& sVesselType);
void writeCamera(net::BitStream& s, const float3& vcPosition);
bool readCamera(net::BitStream& s, float3& vcPosition);
void writeNextVessel(net::BitStream& s, const StringA& sVesselType);
bool readNextVessel(net::BitStream& s, StringA& sVesselType);

// The search request's data (one byte 90).
constexpr uint8_t kSearchRequest = kMsgSearchRequest;

// Field helpers shared with the mission record.
void writeFloat3(net::BitStream& s, const float3& v);
bool readFloat3(net::BitStream& s, float3& v);
void writeInt16(net::BitStream& s, int32_t n);
bool readInt16(net::BitStream& s, int32_t& n);

} // namespace Msg
} // namespace Net
