/*
 * Runs the client's side of a network game: it dispatches what the server sends, keeps the game
 * clock near the server's and sends the tick's reports. The system takes what it needs from a
 * packet first, then the game mode gets it, except for a mission record that could not be read.
 * Refused messages only raise a flag, and actOnRefusals leaves the game later, outside the
 * handling of the packet. Objects made ahead of the server are matched in the tick with
 * constructions stored in the session.
 */
#include "net/NetSystem.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetSyncObject.h"
#include "platform/net/MessageIds.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {
constexpr const char* kNetClientLog = "NET\\NetSystemClient";
}

void NetSystem::refuseMessage(const net::Address& from, const char* pszWhat)
{
    // A server counts what it refuses of a peer in one place, its guard,
    // which cuts the peer off past its limit.
    if (m_role == kServer) {
        m_guard.refuse(from, pszWhat);
        return;
    }
    // The count comes first in the condition, so it is kept whatever the role; only a client turns
    // a true result into leaving.
    if (m_refusals.refuse(from, pszWhat, net::GetTime()) && m_role == kClient)
        m_bLeaveBrokenServer = true;
}

void NetSystem::refuseServerMessage(const char* pszWhat)
{
    // Index 0 is the client's single connection, the server. Without a peer the refusal still
    // counts, under the unassigned address.
    refuseMessage(m_pPeer ? m_pPeer->GetSystemAddressFromIndex(0) : net::Address::Unassigned(), pszWhat);
}

void NetSystem::actOnRefusals()
{
    if (!m_bLeaveBrokenServer)
        return;
    // Cleared before leaving, so the flag cannot carry over into the next game. The role is tested
    // again because the game may have been left since the flag was set.
    m_bLeaveBrokenServer = false;
    if (m_role == kClient)
        leaveBrokenServer("it keeps sending messages no game sends");
}

void NetSystem::leaveBrokenServer(const char* pszWhy)
{
    Logger::Instance().Log(Logger::Error, kNetClientLog, __LINE__, "The server's game is left: %s", pszWhy);
    signalNotice.emit(Gui::Dictionary::Instance().Translate(kBrokenServerNotice));
    leaveGame(true);
}

void NetSystem::sendToServer(const net::BitStream& stream)
{
    // Needs a live peer. The closing false addresses the server alone instead of broadcasting.
    m_pPeer->Send(stream, net::Priority::High, net::Reliability::Reliable, 0, m_pPeer->GetSystemAddressFromIndex(0),
                  false);
}

void NetSystem::handlePacket(const net::Packet& packet)
{
    const uint8_t id = NetWire::getPacketId(&packet);
    switch (id) {
    case net::kIdDisconnectionNotification:
    case net::kIdConnectionLost: {
        const StringA sKey = id == net::kIdDisconnectionNotification ? "Server disconnected" : "Connection lost";
        // The reason byte is optional, so the length is checked before it is read. It only shapes
        // the log line; the player's notice depends on the packet id.
        if (packet.Length() >= 2)
            Logger::Instance().Log(Logger::Warning, "NET\\NetSystemClient", __LINE__,
                                   "The server closed the connection: %s",
                                   packet.data[1] == uint8_t(net::CloseReason::Flood)
                                       ? "this client sent more messages than a player sends"
                                       : "this client sent messages the server refuses");
        signalNotice.emit(Gui::Dictionary::Instance().Translate(sKey));
        leaveGame(true);
        break;
    }
    case kMsgGameTime:
        readGameTime(packet);
        break;
    case kMsgMission:
        if (!readMissionEnvironment(packet)) {
            // One unreadable record is enough to leave, without the count refuseMessage keeps, and
            // the return keeps the packet from the game mode.
            leaveBrokenServer("its mission record cannot be read or is beyond the game's bounds");
            return;
        }
        break;
    default:
        break;
    }
    // Tested after the switch, since a lost connection has gone through leaveGame by now.
    if (m_pGameMode)
        m_pGameMode->handlePacket(packet);
}

void NetSystem::readGameTime(const net::Packet& packet)
{
    // Only a stamped answer says when the server's time was taken.
    if (packet.data.empty() || packet.data[0] != net::kIdTimestamp)
        return;
    net::BitStream stream(packet.data.data(), packet.data.size());
    uint32_t nStamp = 0;
    float fGameTime = 0.0f;
    if (!Msg::readTimeAnswer(stream, nStamp, fGameTime))
        return;
    // Checked before anything is stored, so a refused time leaves the last good answer in place.
    if (!isGameTime(fGameTime)) {
        refuseServerMessage("a game time that is not finite or out of range");
        return;
    }
    m_bHasGameTime = true;
    m_nGameTimeStamp = nStamp;
    m_fServerGameTime = fGameTime;
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->SetGameTime(syncedGameTime(fGameTime, nStamp, net::GetTime()));
}

float NetSystem::syncedGameTime(float fServerTime, uint32_t nStamp, uint32_t now)
{
    // Signed: a stamp a little ahead of this clock is no delay, not four
    // billion milliseconds of one; nor is an answer ever older than a few
    // seconds, whatever the stamp says.
    const int32_t nDelay = std::clamp<int32_t>(int32_t(now - nStamp), 0, int32_t(kMaxTimeDelayMs));
    // With a stamp of 1000 and a clock of 1250, 0.25 s is added; a stamp of 1300 gives -50, which
    // is clamped to 0.
    return fServerTime + float(nDelay) * 0.001f;
}

bool NetSystem::isGameTime(float fSeconds)
{
    return std::isfinite(fSeconds) && fSeconds >= kMinGameTime && fSeconds <= kMaxGameTime;
}

bool NetSystem::readMissionEnvironment(const net::Packet& packet)
{
    NetMissionSetup setup;
    // Must be set before read(), which cannot tell from the game mode itself whether team lists
    // apply.
    setup.bTeamLists = m_pGameMode && m_pGameMode->rules().nGameMode != 0;
    net::BitStream stream(packet.data.data(), packet.data.size());
    const char* pszWhy = nullptr;
    if (!setup.read(stream, &pszWhy)) {
        Logger::Instance().Log(Logger::Error, kNetClientLog, __LINE__, "The server's mission record is refused: %s",
                               pszWhy);
        return false;
    }
    // Stored before the signal, so its handlers already find the new vessel types in the session.
    if (m_pSession)
        m_pSession->navalTypes() = setup.navalTypes;
    signalMissionSetup.emit(setup);
    return true;
}

void NetSystem::handleReplicaMessage(const net::Packet& packet)
{
    if (packet.data.empty() || packet.data[0] != net::kIdTimestamp || !m_pIds)
        return;
    net::BitStream stream(packet.data.data(), packet.data.size());
    uint8_t nId = 0;
    net::NetworkId id = net::kUnassignedNetworkId;
    // The 40 bits are the timestamp id and the four-byte stamp. After the two reads the stream
    // stands at the event's own data, where ReceiveMessage goes on.
    if (!stream.IgnoreBits(40) || !stream.Read(nId) || nId != kMsgReplicaEvent || !stream.Read(id))
        return;
    if (auto* pReplica = dynamic_cast<NetSyncObject*>(m_pIds->GetObjectFromId(id)))
        pReplica->ReceiveMessage(stream, packet.sender);
}

void NetSystem::clientTick(uint32_t now)
{
    // Holds when the next request is due, and zero asks at once. The signed difference stays right
    // when the millisecond clock wraps.
    if (m_nTimeRequestTime == 0 || int32_t(now - m_nTimeRequestTime) > 0) {
        net::BitStream request;
        Msg::writeTimeRequest(request);
        m_pPeer->Send(request, net::Priority::High, net::Reliability::Reliable, 0, net::Address::Unassigned(), true);
        m_nTimeRequestTime = now + kTimeRequestInterval;
    }
    const bool bDead = m_pGameMode && m_pGameMode->isLocalPlayerDead();
    // Unlike the request time, this is when the last report left. It moves only on a send, so a
    // camera that comes back is reported without a further wait.
    if (now - m_nCameraReportTime >= kCameraInterval && !bDead) {
        if (const ICamera* pCamera = CurrentFrame().pCamera) {
            net::BitStream report;
            Msg::writeCamera(report, pCamera->GetEyePosition());
            sendToServer(report);
            m_nCameraReportTime = now;
        }
    }
    replayStoredConstruction();
    if (m_pGameMode)
        m_pGameMode->clientStep(now);
}

// Replays at most one construction a call: the creator may change both lists, so the loops are
// left right after it instead of going on with stale iterators.
void NetSystem::replayStoredConstruction()
{
    if (m_pending.empty() || !m_pSession || m_pSession->stored().empty() || !m_pCreator)
        return;
    for (const PendingConstruction& pending : m_pending) {
        const StoredConstruction* pFound = findConstructionStream(pending);
        if (!pFound)
            continue;
        auto& stored = m_pSession->stored();
        // The search gives a const pointer, so the entry is found again by address to get the
        // iterator that erase needs.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (&*it != pFound)
                continue;
            // Taken out first: the creator may store or defer again.
            StoredConstruction replay = std::move(*it);
            stored.erase(it);
            replay.stream.SetReadOffset(0);
            m_pCreator->ReceiveConstruction(replay.stream, replay.nStamp, replay.id, replay.pExisting, replay.sender,
                                            replay.pManager ? *replay.pManager : *m_pReplicas);
            return;
        }
    }
}

} // namespace Net
