#include "net/TeamDeathmatch.h"

#include "naval/CNavalObject.h"
#include "net/MatchDisplay.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetSystem.h"
#include "platform/os/Random.h"
#include "world/WorldObjectRegistry.h"

namespace Net {

namespace {

constexpr float2 kTeammateTextPlace{50.0f, 20.0f};
constexpr float kTeammateTextSeconds = 10.0f;

std::vector<int32_t> TakeIndices(const int32_t* pIndices, int32_t nCount)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; pIndices && i < nCount && out.size() < TeamDeathmatch::kMaxTypes; ++i)
        out.push_back(pIndices[i]);
    return out;
}

// The side of a message 87; false for any other packet or a cut one.
bool ReadSide(const net::Packet& packet, uint32_t& nSide)
{
    if (NetWire::getPacketId(&packet) != kMsgTeam)
        return false;
    net::BitStream stream(packet.data.data(), packet.data.size());
    return Msg::readTeam(stream, nSide);
}

} // namespace

TeamDeathmatch::TeamDeathmatch(NetSystem& system) : CommonNetMode(system)
{
    m_settings.describe(rules(), uint8_t(getModeKind()));
}

TeamDeathmatch::~TeamDeathmatch() = default;

uint32_t TeamDeathmatch::getSide(const NetPlayer& player) noexcept
{
    if (player.dwFlags & kFirstSide)
        return kFirstSide;
    if (player.dwFlags & kSecondSide)
        return kSecondSide;
    return player.dwFlags & kThirdSide;
}

void TeamDeathmatch::setSide(NetPlayer& player, uint32_t nSide) noexcept
{
    if (nSide != kFirstSide && nSide != kSecondSide && nSide != kThirdSide)
        return;
    player.dwFlags = (player.dwFlags & ~kSideBits) | nSide;
}

StringA TeamDeathmatch::sideName(uint32_t nSide)
{
    static const StringA sFirst = TranslatedFormat("Soviet Russia");
    static const StringA sOther = TranslatedFormat("Germany");
    return nSide == kFirstSide ? sFirst : sOther;
}

const StringA* TeamDeathmatch::typeName(int32_t nIndex) const
{
    const NetSession* pSession = system().getSession();
    if (!pSession || nIndex < 0 || size_t(nIndex) >= pSession->navalTypes().size())
        return nullptr;
    return &pSession->navalTypes()[size_t(nIndex)];
}

bool TeamDeathmatch::checkNavalTypeForSide(NetPlayer& player, bool bForBot)
{
    if (m_botTypes.empty() && m_playerTypes.empty())
        return true;
    const std::vector<int32_t>& list = bForBot ? m_botTypes : m_playerTypes;
    for (int32_t nIndex : list)
        if (const StringA* pName = typeName(nIndex); pName && pName->CompareNoCase(player.sNavalType.c_str()) == 0)
            return true;
    if (!list.empty())
        if (const StringA* pName = typeName(list[size_t(os::Random::Next()) % list.size()]))
            player.sNavalType = *pName;
    return false;
}

StringA TeamDeathmatch::getRandomNavalType(bool bForBot) const
{
    if (m_botTypes.empty())
        return CommonNetMode::getRandomNavalType(bForBot);
    const std::vector<int32_t>& list = bForBot ? m_botTypes : m_playerTypes;
    if (list.empty())
        return CommonNetMode::getRandomNavalType(bForBot);
    const StringA* pName = typeName(list[size_t(os::Random::Next()) % list.size()]);
    return pName ? *pName : CommonNetMode::getRandomNavalType(bForBot);
}

std::vector<int32_t> TeamDeathmatch::getNavalTypeIndices(uint32_t nSide) const
{
    if (m_botTypes.empty() && m_playerTypes.empty())
        return CommonNetMode::getNavalTypeIndices(nSide);
    return nSide == kSecondSide ? m_botTypes : m_playerTypes;
}

void TeamDeathmatch::setSettings(const NetworkSettings& settings)
{
    if (const NetNavalTypeChoice* pChoice = settings.navalTypes) {
        m_botTypes = TakeIndices(pChoice->pBotIndices, pChoice->nBotCount);
        m_playerTypes = TakeIndices(pChoice->pPlayerIndices, pChoice->nPlayerCount);
    }
    CommonNetMode::setSettings(settings);
}

void TeamDeathmatch::writeMissionState(NetMissionSetup& setup, const net::Address& to) const
{
    CommonNetMode::writeMissionState(setup, to);
    setup.bTeamLists = !m_botTypes.empty();
    setup.bots.clear();
    setup.teamPlayers.clear();
    if (!setup.bTeamLists)
        return;
    for (int32_t nIndex : m_botTypes)
        setup.bots.push_back(uint8_t(nIndex));
    for (int32_t nIndex : m_playerTypes)
        setup.teamPlayers.push_back(uint8_t(nIndex));
}

void TeamDeathmatch::readMissionState(const NetMissionSetup& setup)
{
    m_botTypes.clear();
    m_playerTypes.clear();
    // Indices outside the game's list, and any past the longest list, are dropped.
    auto take = [&](const std::vector<uint8_t>& in, std::vector<int32_t>& out) {
        for (uint8_t nIndex : in)
            if (nIndex < setup.navalTypes.size() && out.size() < kMaxTypes)
                out.push_back(nIndex);
    };
    take(setup.bots, m_botTypes);
    take(setup.teamPlayers, m_playerTypes);
    CommonNetMode::readMissionState(setup);
}

bool TeamDeathmatch::isPlayerChanged(const NetPlayer& player) const
{
    return player.dwFlags != 0 && player.dwFlags != kFirstSide && player.dwFlags != kSecondSide &&
           player.dwFlags != kThirdSide;
}

bool TeamDeathmatch::areEnemies(const CNavalObject* pA, const CNavalObject* pB) const
{
    auto* pSelf = const_cast<TeamDeathmatch*>(this);
    const NetPlayer* pFirst = pSelf->findPlayerByNaval(pA);
    const NetPlayer* pSecond = pSelf->findPlayerByNaval(pB);
    return !(pFirst && pSecond && getSide(*pFirst) == getSide(*pSecond));
}

uint32_t TeamDeathmatch::localSide()
{
    const NetPlayer* pOwn = getLocalPlayer();
    return pOwn ? getSide(*pOwn) : 0;
}

void TeamDeathmatch::showBySide(CNavalObject* pNaval, const NetPlayer& player)
{
    if (!pNaval)
        return;
    if (getSide(player) == localSide()) {
        pNaval->SetRelation(RELATION_FRIEND);
        pNaval->SetName(player.sName);
    } else {
        pNaval->SetRelation(RELATION_ENEMY);
        pNaval->SetName(StringA());
    }
}

void TeamDeathmatch::refreshRelations()
{
    const NetPlayer* pOwn = getLocalPlayer();
    for (const NetPlayer& player : m_players)
        if (&player != pOwn && !player.bDead && player.pNaval)
            showBySide(player.pNaval, player);
}

void TeamDeathmatch::attachNaval(CNavalObject* pNaval)
{
    CommonNetMode::attachNaval(pNaval);
    const NetPlayer* pPlayer = findPlayerByNaval(pNaval);
    const NetPlayer* pOwn = getLocalPlayer();
    if (!pPlayer || !pOwn)
        return;
    const uint32_t nOwnSide = getSide(*pOwn);
    if (nOwnSide == 0 || nOwnSide != getSide(*pPlayer)) {
        pNaval->SetRelation(RELATION_ENEMY);
        pNaval->SetName(StringA());
    } else {
        pNaval->SetRelation(RELATION_FRIEND);
        pNaval->SetName(pPlayer->sName);
    }
}

uint32_t TeamDeathmatch::firstSide(bool bBot) const
{
    if (getModeKind() == 2)
        return bBot ? kSecondSide : kFirstSide;
    return os::Random::Next() % 2 ? kSecondSide : kFirstSide;
}

void TeamDeathmatch::giveSide(NetPlayer* pPlayer, bool bBot)
{
    if (pPlayer && getSide(*pPlayer) == 0)
        setSide(*pPlayer, firstSide(bBot));
}

void TeamDeathmatch::spawnLocalNaval(CNavalObject* pNaval)
{
    NetPlayer* pPlayer = m_pLocalNaval ? findPlayerByNaval(m_pLocalNaval) : nullptr;
    if (!pPlayer)
        pPlayer = findPlayerByAddress(kLocalPlaceholder);
    giveSide(pPlayer, false);
    if (pPlayer)
        refreshRelations();
    CommonNetMode::spawnLocalNaval(pNaval);
}

void TeamDeathmatch::spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address)
{
    NetPlayer* pPlayer = findPlayerByNaval(pNaval);
    if (!pPlayer)
        pPlayer = findPlayerByAddress(address);
    giveSide(pPlayer, false);
    CommonNetMode::spawnPlayerNaval(pNaval, address);
    if (pPlayer && localSide() != 0)
        showBySide(pNaval, *pPlayer);
}

void TeamDeathmatch::spawnBotNaval(CNavalObject* pNaval)
{
    NetPlayer* pBot = findPlayerByNaval(pNaval);
    if (pBot) {
        giveSide(pBot, true);
        checkNavalTypeForSide(*pBot, true);
    }
    CommonNetMode::spawnBotNaval(pNaval);
    if (pBot && localSide() != 0)
        showBySide(pNaval, *pBot);
}

void TeamDeathmatch::takeControlOfNaval(CNavalObject* pNaval)
{
    CommonNetMode::takeControlOfNaval(pNaval);
    refreshRelations();
}

bool TeamDeathmatch::scoreKill(NetPlayer& victim, NetPlayer& killer)
{
    ++victim.nDeaths;
    victim.bDead = true;
    victim.dwFlags |= NetPlayer::kDeathsChanged;
    const bool bSameSide = getSide(victim) == getSide(killer);
    const int32_t nFrag = bSameSide ? -1 : 1;
    killer.nFrags += nFrag;
    killer.dwFlags |= NetPlayer::kFragsChanged;
    countInProfile(nFrag);
    signalPlayersChanged.emit();
    // Sinking oneself costs the frag but is no team kill.
    if (!bSameSide || &victim == &killer)
        return true;
    HudText text;
    text.sText = FormatString(TranslatedFormat("You kill TEAMMATE '%s'!").c_str(), victim.sName.c_str());
    text.fTime = kTeammateTextSeconds;
    text.fX = kTeammateTextPlace.x;
    text.fY = kTeammateTextPlace.y;
    sendHudText(killer, text);
    return false;
}

std::vector<size_t> TeamDeathmatch::getWinners() const
{
    const std::vector<size_t> best = CommonNetMode::getWinners();
    if (best.empty())
        return {};
    const uint32_t nSide = getSide(m_players[best.front()]);
    std::vector<size_t> winners;
    for (size_t i = 0; i < m_players.size(); ++i)
        if (getSide(m_players[i]) == nSide)
            winners.push_back(i);
    return winners;
}

void TeamDeathmatch::setNavalType(int32_t nKind, const StringA& sType)
{
    CommonNetMode::setNavalType(nKind, sType);
    if (nKind == 2)
        chooseSide(uint32_t(std::strtoul(sType.c_str(), nullptr, 10)));
}

void TeamDeathmatch::chooseSide(uint32_t nSide)
{
    if (nSide != kFirstSide && nSide != kSecondSide)
        return;
    if (!system().isAuthority()) {
        net::BitStream stream;
        Msg::writeTeam(stream, nSide);
        sendToServer(stream);
        return;
    }
    NetPlayer* pOwn = findPlayerByAddress(kLocalPlaceholder);
    if (!pOwn || getSide(*pOwn) == nSide)
        return;
    checkNavalTypeForSide(*pOwn, false);
    setSide(*pOwn, nSide);
    refreshRelations();
    if (!pOwn->bDead) {
        // Changing side costs the vessel, never a score.
        pOwn->bDead = true;
        if (pOwn->pNaval) {
            pOwn->pNaval->ResetLastAttacker();
            destroyNaval(pOwn->pNaval, kLeaveDamage);
        }
    }
}

void TeamDeathmatch::handleServerPacket(const net::Packet& packet)
{
    CommonNetMode::handleServerPacket(packet);
    uint32_t nSide = 0;
    if (!ReadSide(packet, nSide))
        return;
    NetPlayer* pPlayer = findPlayerByAddress(packet.sender);
    if (!pPlayer || getSide(*pPlayer) == nSide)
        return;
    const uint32_t nBefore = getSide(*pPlayer);
    setSide(*pPlayer, nSide);
    // A side the game does not know is not taken, and not answered.
    if (getSide(*pPlayer) == nBefore)
        return;
    if (!pPlayer->bDead)
        destroyPlayerNaval(*pPlayer, kLeaveDamage);
    checkNavalTypeForSide(*pPlayer, false);
    net::BitStream answer;
    Msg::writeTeam(answer, nSide);
    sendTo(answer, packet.sender);
}

void TeamDeathmatch::handlePacket(const net::Packet& packet)
{
    CommonNetMode::handlePacket(packet);
    uint32_t nSide = 0;
    if (!ReadSide(packet, nSide))
        return;
    if (nSide != kFirstSide && nSide != kSecondSide && nSide != kThirdSide) {
        system().refuseServerMessage("a side the game does not have");
        return;
    }
    if (NetPlayer* pOwn = getLocalPlayer()) {
        setSide(*pOwn, nSide);
        refreshRelations();
    }
}

void TeamDeathmatch::collectPlayerLabels(std::vector<PlayerLabel>& labels)
{
    const NetPlayer* pOwn = getLocalPlayer();
    const uint32_t nSide = localSide();
    for (const NetPlayer& player : m_players)
        if (&player != pOwn && getSide(player) == nSide && !player.bDead && player.pNaval &&
            IsWorldObjectAlive(player.pNaval))
            addLabel(labels, player, kMateLabelColour);
    if (const NetPlayer* pEnemy = playerUnderCrossHair(true))
        addLabel(labels, *pEnemy, kEnemyLabelColour);
}

} // namespace Net
