/*
 * Puts the mission record for a joining client on the wire and reads it back under limits. Both
 * directions keep one order: environment, vessel types, islands, icebergs, players, then the
 * optional team lists, each list being a count byte and its entries. The types come before the
 * players because players and bots refer to them by index. Reading fills a separate record that
 * replaces the object only at the end, so a refused packet leaves the object as it was.
 */
#include "net/NetMissionSetup.h"

#include "net/NetMessages.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {

uint8_t Count(size_t n)
{
    // The capped number has to serve as both count byte and loop bound: a list of 300 goes out as
    // 255 entries and the rest is dropped.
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

// Sets why a record is refused and reports the refusal.
bool Refuse(const char*& pszWhy, const char* pszReason)
{
    pszWhy = pszReason;
    return false;
}

bool IsFinitePlace(const float3& v, float fLimit)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= fLimit &&
           std::fabs(v.y) <= fLimit && std::fabs(v.z) <= fLimit;
}

bool ReadPlaced(net::BitStream& s, std::vector<NetMissionSetup::Placed>& list, size_t nMax, const char*& pszWhy)
{
    uint8_t nCount = 0;
    if (!s.Read(nCount))
        return false;
    // Checked before the entries are read, so an excessive count is refused without filling the
    // list.
    if (nCount > nMax)
        return Refuse(pszWhy, "more islands or icebergs than a game has");
    for (uint8_t i = 0; i < nCount; ++i) {
        NetMissionSetup::Placed placed;
        if (!NetWire::readShortString(s, placed.sName) || !Msg::readFloat3(s, placed.vcPosition) ||
            !Msg::readFloat3(s, placed.vcDirection))
            return false;
        if (placed.sName.GetLength() > NetMissionSetup::kMaxNameLength)
            return Refuse(pszWhy, "an island or iceberg name past its bound");
        if (!IsFinitePlace(placed.vcPosition, NetMissionSetup::kMaxCoordinate) ||
            !IsFinitePlace(placed.vcDirection, NetMissionSetup::kMaxCoordinate))
            return Refuse(pszWhy, "an island or iceberg place that is not finite or out of range");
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
    // An empty list succeeds without a read, since data() may then be null.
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
    // No marker announces these lists; the reader goes by its own bTeamLists and the bits left
    // over.
    if (bTeamLists) {
        WriteBytes(s, bots);
        WriteBytes(s, teamPlayers);
    }
}

bool NetMissionSetup::read(net::BitStream& s, const char** ppszWhy)
{
    const char* pszUnused = nullptr;
    // Bound to the caller's pointer or, without one, to a throwaway local, so a reason can be set
    // below without a null test.
    const char*& pszWhy = ppszWhy ? *ppszWhy : pszUnused;
    // Stands for every plain return of false below; Refuse replaces it with a more exact reason.
    pszWhy = "it is cut short";
    NetMissionSetup in;
    // This is not on the wire, so it is carried over here; otherwise the final assignment would
    // lose the object's setting.
    in.bTeamLists = bTeamLists;
    uint8_t nTypes = 0;
    if (!NetWire::openMessage(s, kMsgMission) || !s.Read(in.dwEnvironmentCheck) ||
        !NetWire::readShortString(s, in.sEnvironment) || !s.Read(nTypes))
        return false;
    if (nTypes == 0)
        return Refuse(pszWhy, "no vessel type");
    if (nTypes > kMaxNavalTypes || in.sEnvironment.GetLength() > kMaxNameLength)
        return Refuse(pszWhy, "more vessel types than a game has, or an environment name past its bound");
    for (uint8_t i = 0; i < nTypes; ++i) {
        StringA sType;
        if (!NetWire::readShortString(s, sType))
            return false;
        if (sType.GetLength() > kMaxNameLength)
            return Refuse(pszWhy, "a vessel type name past its bound");
        in.navalTypes.push_back(sType);
    }
    uint8_t nPlayers = 0;
    if (!ReadPlaced(s, in.islands, kMaxIslands, pszWhy) || !ReadPlaced(s, in.icebergs, kMaxIcebergs, pszWhy) ||
        !s.Read(nPlayers))
        return false;
    if (nPlayers > kMaxPlayers)
        return Refuse(pszWhy, "more players than a game has");
    for (uint8_t i = 0; i < nPlayers; ++i) {
        Player player;
        if (!NetWire::readShortString(s, player.sName) || !s.Read(player.nTypeIndex) ||
            !Msg::readInt16(s, player.nFrags) || !Msg::readInt16(s, player.nDeaths))
            return false;
        if (player.sName.GetLength() > kMaxNameLength)
            return Refuse(pszWhy, "a player name past its bound");
        // An unknown type does not refuse the record: with 3 types, indices 0 to 2 stay and
        // anything higher becomes kNoType.
        if (player.nTypeIndex >= in.navalTypes.size())
            player.nTypeIndex = kNoType;
        in.players.push_back(player);
    }
    // A game without separate lists sends none.
    if (in.bTeamLists && s.GetNumberOfUnreadBits() >= 8) {
        // Eight bits are the least a list can take, its count byte. Once that much is left, both
        // lists must be complete or the whole record fails.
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
