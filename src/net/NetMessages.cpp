/*
 * Writes and reads the game's messages field by field, each reader mirroring its writer's order
 * and widths. A message opens with its id through NetWire and the fields follow untagged, so a
 * change on one side needs the same change on the other. Where there are several fields, the
 * reader gathers them in locals and copies them out once all reads have succeeded. Some ids serve
 * both a request and its answer, so the caller has to know from the direction which reader fits.
 */
#include "net/NetMessages.h"

#include <algorithm>
#include <cmath>

namespace Net::Msg {

namespace {

void Begin(net::BitStream& s, uint8_t nId)
{
    NetWire::beginMessage(s, nId, false, 0);
}

bool Open(net::BitStream& s, uint8_t nId, uint32_t* pStamp = nullptr)
{
    return NetWire::openMessage(s, nId, pStamp);
}

template <class... T>
bool ReadAll(net::BitStream& s, T&... values)
{
    // The fold stops at the first failed read, when earlier values may already be overwritten;
    // callers pass locals for that reason.
    return (s.Read(values) && ...);
}

} // namespace

void writeFloat3(net::BitStream& s, const float3& v)
{
    s.Write(v.x);
    s.Write(v.y);
    s.Write(v.z);
}

bool readFloat3(net::BitStream& s, float3& v)
{
    float x = 0, y = 0, z = 0;
    if (!ReadAll(s, x, y, z))
        return false;
    v = float3{x, y, z};
    return true;
}

void writeInt16(net::BitStream& s, int32_t n)
{
    // Only the low 16 bits travel and the reader takes them as signed: -1 goes out as 65535 and
    // comes back as -1, but 40000 would come back as -25536. Keep values within -32768 to 32767.
    s.Write(uint16_t(uint32_t(n) & 0xFFFF));
}

bool readInt16(net::BitStream& s, int32_t& n)
{
    int16_t value = 0;
    if (!s.Read(value))
        return false;
    n = value;
    return true;
}

void writeReplicaEvent(net::BitStream& s, uint32_t nTime, net::NetworkId id, uint8_t nKind)
{
    NetWire::beginMessage(s, kMsgReplicaEvent, true, nTime);
    s.Write(id);
    s.Write(nKind);
}

bool readReplicaEvent(net::BitStream& s, uint32_t& nTime, net::NetworkId& id, uint8_t& nKind)
{
    uint32_t nStamp = 0;
    net::NetworkId nId = 0;
    uint8_t nK = 0;
    if (!NetWire::openMessage(s, kMsgReplicaEvent, &nStamp, true) || !ReadAll(s, nId, nK))
        return false;
    // The kind's own fields are still unread in the stream at this point, for the event's handler
    // to take.
    nTime = nStamp;
    id = nId;
    nKind = nK;
    return true;
}

void writeTimeRequest(net::BitStream& s)
{
    Begin(s, kMsgGameTime);
}

bool readTimeRequest(net::BitStream& s)
{
    return Open(s, kMsgGameTime);
}

void writeTimeAnswer(net::BitStream& s, uint32_t nTime, float fGameTime)
{
    NetWire::beginMessage(s, kMsgGameTime, true, nTime);
    s.Write(fGameTime);
}

bool readTimeAnswer(net::BitStream& s, uint32_t& nStamp, float& fGameTime)
{
    uint32_t nS = 0;
    float fTime = 0;
    if (!Open(s, kMsgGameTime, &nS) || !s.Read(fTime))
        return false;
    nStamp = nS;
    fGameTime = fTime;
    return true;
}

void writeRespawnRequest(net::BitStream& s)
{
    Begin(s, kMsgRespawn);
}

bool readRespawnRequest(net::BitStream& s)
{
    return Open(s, kMsgRespawn);
}

void writeRespawnAnswer(net::BitStream& s, net::NetworkId id)
{
    Begin(s, kMsgRespawn);
    s.Write(id);
}

bool readRespawnAnswer(net::BitStream& s, net::NetworkId& id)
{
    net::NetworkId nId = 0;
    if (!Open(s, kMsgRespawn) || !s.Read(nId))
        return false;
    id = nId;
    return true;
}

void writeNameRequest(net::BitStream& s, const StringA& sName)
{
    Begin(s, kMsgPlayerName);
    NetWire::writeShortString(s, sName);
}

bool readNameRequest(net::BitStream& s, StringA& sName)
{
    return Open(s, kMsgPlayerName) && NetWire::readShortString(s, sName);
}

void writeNameChange(net::BitStream& s, const StringA& sOld, const StringA& sNew)
{
    Begin(s, kMsgPlayerName);
    NetWire::writeShortString(s, sOld);
    NetWire::writeShortString(s, sNew);
}

bool readNameChange(net::BitStream& s, StringA& sOld, StringA& sNew)
{
    StringA sA, sB;
    if (!Open(s, kMsgPlayerName) || !NetWire::readShortString(s, sA) || !NetWire::readShortString(s, sB))
        return false;
    sOld = sA;
    sNew = sB;
    return true;
}

void writeLatencyReport(net::BitStream& s, float fMilliseconds)
{
    // The finite test comes first because clamp lets NaN through and rounding NaN gives no usable
    // integer. NaN and infinities become 0, 70000 becomes 65535, and 41.6 is sent as 42.
    const float fClamped = std::isfinite(fMilliseconds) ? std::clamp(fMilliseconds, 0.0f, 65535.0f) : 0.0f;
    Begin(s, kMsgPlayerValues);
    s.Write(uint16_t(std::lround(fClamped)));
}

bool readLatencyReport(net::BitStream& s, uint16_t& nLatency)
{
    uint16_t n = 0;
    // A bare 16-bit value, not the 32-bit flags that open the server's forms of this message, so
    // this reader suits only a client's report.
    if (!Open(s, kMsgPlayerValues) || !s.Read(n))
        return false;
    nLatency = n;
    return true;
}

void writeMatchClock(net::BitStream& s, uint32_t nTime, uint32_t nElapsed)
{
    NetWire::beginMessage(s, kMsgPlayerValues, true, nTime);
    s.Write(uint32_t(PlayerValues::kMatchClock));
    s.Write(nElapsed);
}

void writeLatencyList(net::BitStream& s, const std::vector<PlayerValues::Latency>& list)
{
    Begin(s, kMsgPlayerValues);
    s.Write(uint32_t(PlayerValues::kLatencyList));
    // The count is one byte, so entries past the 255th are dropped. The loop must use the same
    // capped count or the reader would lose its place.
    const size_t nCount = std::min<size_t>(list.size(), 255);
    s.Write(uint8_t(nCount));
    for (size_t i = 0; i < nCount; ++i) {
        NetWire::writeShortString(s, list[i].sName);
        s.Write(list[i].nLatency);
    }
}

void writePlayerStats(net::BitStream& s, uint32_t dwFlags, const StringA& sName, int32_t nFrags, int32_t nDeaths)
{
    Begin(s, kMsgPlayerValues);
    // Pass only kFrags, kDeaths or both: the name is written regardless, but the reader takes it
    // only with one of these set, and other flags would make it expect fields not written here.
    s.Write(dwFlags);
    NetWire::writeShortString(s, sName);
    if (dwFlags & PlayerValues::kFrags)
        writeInt16(s, nFrags);
    if (dwFlags & PlayerValues::kDeaths)
        writeInt16(s, nDeaths);
}

bool readPlayerValues(net::BitStream& s, PlayerValues& values)
{
    // Starts from defaults, so fields whose flag is missing come out zero or empty instead of
    // keeping the caller's old values. Flags 6, for instance, give a name, frags and deaths but no
    // latencies.
    PlayerValues read;
    if (!Open(s, kMsgPlayerValues, &read.nStamp) || !s.Read(read.dwFlags))
        return false;
    // The blocks are tested in wire order: clock, latency list, then the name with frags and
    // deaths. Moving one would misread a message that combines them.
    if ((read.dwFlags & PlayerValues::kMatchClock) && !s.Read(read.nElapsed))
        return false;
    if (read.dwFlags & PlayerValues::kLatencyList) {
        uint8_t nCount = 0;
        if (!s.Read(nCount))
            return false;
        for (uint8_t i = 0; i < nCount; ++i) {
            PlayerValues::Latency entry;
            if (!NetWire::readShortString(s, entry.sName) || !s.Read(entry.nLatency))
                return false;
            read.latencies.push_back(entry);
        }
    }
    if (read.dwFlags & (PlayerValues::kFrags | PlayerValues::kDeaths)) {
        if (!NetWire::readShortString(s, read.sName))
            return false;
        if ((read.dwFlags & PlayerValues::kFrags) && !readInt16(s, read.nFrags))
            return false;
        if ((read.dwFlags & PlayerValues::kDeaths) && !readInt16(s, read.nDeaths))
            return false;
    }
    values = read;
    return true;
}

void writeTeam(net::BitStream& s, uint32_t nSide)
{
    Begin(s, kMsgTeam);
    s.Write(nSide);
}

bool readTeam(net::BitStream& s, uint32_t& nSide)
{
    uint32_t n = 0;
    if (!Open(s, kMsgTeam) || !s.Read(n))
        return false;
    nSide = n;
    return true;
}

void writeSelfDestructionRequest(net::BitStream& s)
{
    Begin(s, kMsgSelfDestruction);
}

bool readSelfDestructionRequest(net::BitStream& s)
{
    return Open(s, kMsgSelfDestruction);
}

void writeSelfDestruction(net::BitStream& s, const net::Address& player)
{
    Begin(s, kMsgSelfDestruction);
    s.Write(player.ip);
    s.Write(player.port);
}

bool readSelfDestruction(net::BitStream& s, net::Address& player)
{
    net::Address read;
    if (!Open(s, kMsgSelfDestruction) || !ReadAll(s, read.ip, read.port))
        return false;
    player = read;
    return true;
}

void writeMatchOver(net::BitStream& s, bool bWinner)
{
    Begin(s, kMsgMatchOver);
    s.WriteBit(bWinner);
}

bool readMatchOver(net::BitStream& s, bool& bWinner)
{
    bool b = false;
    if (!Open(s, kMsgMatchOver) || !s.ReadBit(b))
        return false;
    bWinner = b;
    return true;
}

void writeRespawnRefused(net::BitStream& s)
{
    Begin(s, kMsgRespawnRefused);
}

bool readRespawnRefused(net::BitStream& s)
{
    return Open(s, kMsgRespawnRefused);
}

void writeHudText(net::BitStream& s, const HudText& text)
{
    Begin(s, kMsgHudText);
    s.Write(text.nKind);
    NetWire::writeShortString(s, text.sText);
    // A list line has no duration or place, so the three floats are left out, and the reader skips
    // them by the same test.
    if (text.nKind != HudText::kListLine) {
        s.Write(text.fTime);
        s.Write(text.fX);
        s.Write(text.fY);
    }
}

bool readHudText(net::BitStream& s, HudText& text)
{
    HudText read;
    if (!Open(s, kMsgHudText) || !s.Read(read.nKind) || !NetWire::readShortString(s, read.sText))
        return false;
    if (read.nKind != HudText::kListLine) {
        // Taken into locals so that a message breaking off after the time keeps all three defaults
        // instead of a mixture. Failing here still counts as a successful read.
        float fTime = 0, fX = 0, fY = 0;
        if (ReadAll(s, fTime, fX, fY)) {
            read.fTime = fTime;
            read.fX = fX;
            read.fY = fY;
        }
    }
    text = read;
    return true;
}

bool isShowable(const HudText& text)
{
    // The bounds are inclusive: a place of -100 or 200 passes, while 200.5, NaN or an infinity
    // does not. readHudText does not apply this test, so it is up to the caller.
    const auto inPlace = [](float f) { return std::isfinite(f) && f >= HudText::kMinPlace && f <= HudText::kMaxPlace; };
    return std::isfinite(text.fTime) && text.fTime >= 0.0f && text.fTime <= HudText::kMaxTime && inPlace(text.fX) &&
           inPlace(text.fY);
}

void writeJoin(net::BitStream& s, const StringA& sName, const StringA& sVesselType)
{
    Begin(s, kMsgJoin);
    // Both fields are short strings, so swapping them on one side only would still read without an
    // error.
    NetWire::writeShortString(s, sName);
    NetWire::writeShortString(s, sVesselType);
}

bool readJoin(net::BitStream& s, StringA& sName, StringA& sVesselType)
{
    StringA sA, sB;
    if (!Open(s, kMsgJoin) || !NetWire::readShortString(s, sA) || !NetWire::readShortString(s, sB))
        return false;
    sName = sA;
    sVesselType = sB;
    return true;
}

void writeCamera(net::BitStream& s, const float3& vcPosition)
{
    Begin(s, kMsgCamera);
    writeFloat3(s, vcPosition);
}

bool readCamera(net::BitStream& s, float3& vcPosition)
{
    return Open(s, kMsgCamera) && readFloat3(s, vcPosition);
}

void writeNextVessel(net::BitStream& s, const StringA& sVesselType)
{
    Begin(s, kMsgNextVessel);
    NetWire::writeShortString(s, sVesselType);
}

bool readNextVessel(net::BitStream& s, StringA& sVesselType)
{
    return Open(s, kMsgNextVessel) && NetWire::readShortString(s, sVesselType);
}

} // namespace Net::Msg
