#include "net/NetMissionSetup.h"

#include "net/NetMessages.h"

#include <algorithm>

namespace Net {

namespace {

uint8_t Count(size_t n)
{
    return uint8_t(std::min<size_t>(n, 255));
}

void WritePlaced(net::BitStream& s, const std::vector<NetMissionSetup::Placed>& list)
{
    s.Write(Count(list.size()));
    for (size_t i = 0; i < Count(list.size()); ++i) {
        NetWire::writeShortString(s, list[i].sName);
        Msg::writeFloat3(s, list[i].vcPosition);
        Msg::writeFloat3(s, list[i].vcDirection);
    }
}

bool ReadPlaced(net::BitStream& s, std::vector<NetMissionSetup::Placed>& list)
{
    uint8_t nCount = 0;
    if (!s.Read(nCount))
        return false;
    for (uint8_t i = 0; i < nCount; ++i) {
        NetMissionSetup::Placed placed;
        if (!NetWire::readShortString(s, placed.sName) || !Msg::readFloat3(s, placed.vcPosition) ||
            !Msg::readFloat3(s, placed.vcDirection))
            return false;
        list.push_back(placed);
    }
    return true;
}

void WriteBytes(net::BitStream& s, const std::vector<uint8_t>& list)
{
    s.Write(Count(list.size()));
    for (size_t i = 0; i < Count(list.size()); ++i)
        s.Write(list[i]);
}

bool ReadBytes(net::BitStream& s, std::vector<uint8_t>& list)
{
    uint8_t nCount = 0;
    if (!s.Read(nCount))
        return false;
    list.resize(nCount);
    return nCount == 0 || s.ReadBytes(list.data(), nCount);
}

} // namespace

void NetMissionSetup::write(net::BitStream& s) const
{
    NetWire::beginMessage(s, kMsgMission, false, 0);
    s.Write(dwEnvironmentCheck);
    NetWire::writeShortString(s, sEnvironment);
    s.Write(Count(navalTypes.size()));
    for (size_t i = 0; i < Count(navalTypes.size()); ++i)
        NetWire::writeShortString(s, navalTypes[i]);
    WritePlaced(s, islands);
    WritePlaced(s, icebergs);
    s.Write(Count(players.size()));
    for (size_t i = 0; i < Count(players.size()); ++i) {
        NetWire::writeShortString(s, players[i].sName);
        s.Write(players[i].nTypeIndex);
        Msg::writeInt16(s, players[i].nFrags);
        Msg::writeInt16(s, players[i].nDeaths);
    }
    if (bTeamLists) {
        WriteBytes(s, bots);
        WriteBytes(s, teamPlayers);
    }
}

bool NetMissionSetup::read(net::BitStream& s)
{
    NetMissionSetup in;
    in.bTeamLists = bTeamLists;
    uint8_t nTypes = 0;
    if (!NetWire::openMessage(s, kMsgMission) || !s.Read(in.dwEnvironmentCheck) ||
        !NetWire::readShortString(s, in.sEnvironment) || !s.Read(nTypes) || nTypes == 0)
        return false;
    for (uint8_t i = 0; i < nTypes; ++i) {
        StringA sType;
        if (!NetWire::readShortString(s, sType))
            return false;
        in.navalTypes.push_back(sType);
    }
    uint8_t nPlayers = 0;
    if (!ReadPlaced(s, in.islands) || !ReadPlaced(s, in.icebergs) || !s.Read(nPlayers))
        return false;
    for (uint8_t i = 0; i < nPlayers; ++i) {
        Player player;
        if (!NetWire::readShortString(s, player.sName) || !s.Read(player.nTypeIndex) ||
            !Msg::readInt16(s, player.nFrags) || !Msg::readInt16(s, player.nDeaths))
            return false;
        if (player.nTypeIndex >= in.navalTypes.size())
            player.nTypeIndex = kNoType;
        in.players.push_back(player);
    }
    // A game without separate lists sends none.
    if (in.bTeamLists && s.GetNumberOfUnreadBits() >= 8) {
        if (!ReadBytes(s, in.bots) || !ReadBytes(s, in.teamPlayers))
            return false;
        for (uint8_t& nIndex : in.bots)
            if (nIndex >= in.navalTypes.size())
                nIndex = kNoType;
    }
    *this = std::move(in);
    return true;
}

} // namespace Net
