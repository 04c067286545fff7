// A crew in a network game: the server tells its clients who is created,
// who takes which duty, who runs which command and who dies; a client's
// crew follows and decides nothing itself. The messages and the snapshot
// of the people travel on the vessel's replica.
#include "crew/CCrewManager.h"

#include "crew/CHumanObject.h"
#include "crew/CTeamSlot.h"
#include "crew/CrewDuty.h"
#include "crew/CrewMessages.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"

#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "platform/net/BitStream.h"
#include "weapons/WeaponServices.h"

#include <algorithm>

namespace {

constexpr int kNetLogLevel = Logger::Warning;

// Gives the 16-bit name a duty has in messages and snapshots. Station duties go by their id;
// DutyFromNet turns the value back into a duty on the receiving side.
uint16_t WireDutyId(const CrewDuty* pDuty)
{
    if (!pDuty)
        return CrewNet::kNoDuty;
    // Tested before the id is read, because AddReserveDuty hands out no id. Reserve duties all
    // share one marker, so the receiver can only pick some empty one, not a particular one.
    if (pDuty->m_nKind == CrewDuty::kReserve)
        return CrewNet::kReserveDuty;
    return uint16_t(uint32_t(pDuty->m_nId) & 0xFFFF);
}

// Null both for a man without an order and for one whose order is of another type, so callers need
// a single check.
CrewDuty* DutyOf(const CHumanObject& human) { return dynamic_cast<CrewDuty*>(human.GetOrder()); }

// The other holder of a duty lets it go before it changes hands.
void TakeDutyFromOthers(CrewDuty& duty, const CHumanObject& human)
{
    // The holder's current order is compared as well: if he has already moved on to something
    // else, clearing would take the wrong order from him. If the man named is himself the holder,
    // nothing happens.
    if (CHumanObject* pHolder = duty.m_pHuman; pHolder && pHolder != &human && pHolder->GetOrder() == &duty)
        pHolder->ClearOrder(true);
}

} // namespace

bool CCrewManager::IsNetServer()
{
    const WeaponServices& services = WeaponServices::Get();
    return services.GetNetworkMode() == WeaponServices::kServer && services.IsServerStarted();
}

bool CCrewManager::IsNetClient() { return NavalServices::Get().IsNetworkClient(); }

// A replica set on the crew itself wins over the vessel's. The result may be null, so both CanSend
// and Send check it.
INavalSyncObject* CCrewManager::GetNetReplica() const
{
    if (m_pReplica)
        return m_pReplica;
    CNavalObject* pVessel = GetCrewVessel();
    return pVessel ? pVessel->GetSyncObject() : nullptr;
}

// Gate for the four Send functions below. Outside a started server it is false, so shared code
// such as RunDelayedCommands can call them without asking about the network mode.
bool CCrewManager::CanSend() const
{
    const INavalSyncObject* pReplica = GetNetReplica();
    return pReplica && pReplica->HasNetworkId() && IsNetServer();
}

void CCrewManager::Send(uint8_t nKind, const net::BitStream& payload, bool bToServer) const
{
    if (INavalSyncObject* pReplica = GetNetReplica())
        pReplica->SendCrewMessage(nKind, payload, bToServer);
}

// Takes the next number that no member of this crew wears. The counter runs on after a success, so
// an id that falls free is not reused until the numbers have wrapped round.
int32_t CCrewManager::NextMemberId()
{
    // Ids wrap below the markers; one still worn is passed over.
    for (int32_t nTries = 0; nTries < CrewNet::kIdLimit; ++nTries) {
        if (m_nNextMemberId < 0 || m_nNextMemberId >= CrewNet::kIdLimit)
            m_nNextMemberId = 0;
        const int32_t nId = m_nNextMemberId++;
        if (!FindHumanById(nId))
            return nId;
    }
    return m_nNextMemberId++;
}

// Counts all children of the crew, not just people; WriteSnapshot has to cast each child for the
// same reason.
bool CCrewManager::HasRoomForNetMember() const { return GetChildCount() < kMaxNetMembers; }

// ---- sending -----------------------------------------------------------------------------

void CCrewManager::SendKill(int32_t nId, const HUMAN_HIT& hit)
{
    if (!CanSend())
        return;
    net::BitStream s;
    // The force of the hit is not part of the message; ApplyKill fills in zero for it.
    CrewNet::Write(s, CrewNet::KillHuman{uint16_t(nId), uint8_t(hit.type), hit.position, hit.vector, hit.time});
    Send(CrewNet::kKillHuman, s, false);
}

void CCrewManager::SendCreateHuman(int32_t nId, bool bOfficer)
{
    if (!CanSend())
        return;
    net::BitStream s;
    CrewNet::Write(s, CrewNet::CreateHuman{uint16_t(nId), uint8_t(bOfficer ? 1 : 0)});
    Send(CrewNet::kCreateHuman, s, false);
}

// The start time goes along because Assign draws it at random: a client that drew its own would
// start the duty at another moment.
void CCrewManager::SendAssignDuty(int32_t nId, const CrewDuty& duty)
{
    if (!CanSend())
        return;
    net::BitStream s;
    CrewNet::Write(s, CrewNet::AssignOrder{uint16_t(nId), WireDutyId(&duty), duty.m_fStartTime});
    Send(CrewNet::kAssignOrder, s, false);
}

void CCrewManager::SendCommand(int32_t nId, int32_t nCommand)
{
    // The range is checked before the index is cut to a byte. An index of -1 would otherwise leave
    // as 255.
    if (!CanSend() || nCommand < 0 || nCommand >= int32_t(CrewNet::kCommandCount))
        return;
    net::BitStream s;
    CrewNet::Write(s, CrewNet::HumanCommand{uint16_t(nId), uint8_t(nCommand)});
    Send(CrewNet::kHumanCommand, s, false);
}

// ---- receiving ---------------------------------------------------------------------------

void CCrewManager::HandleNetMessage(uint8_t nKind, net::BitStream& in)
{
    if (nKind < CrewNet::kKillHuman || nKind > CrewNet::kHumanCommand)
        return;
    // Only a server decides about people: nobody tells it.
    if (IsNetServer()) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Refused crew message %d sent to a server",
                               int(nKind));
        return;
    }
    switch (nKind) {
    case CrewNet::kKillHuman: ApplyKill(in); break;
    case CrewNet::kCreateHuman: ApplyCreate(in); break;
    case CrewNet::kAssignOrder: ApplyAssign(in); break;
    // The range check at the top leaves only kHumanCommand for the default, provided the four
    // kinds keep adjacent values with kill first and command last.
    default: ApplyCommand(in); break;
    }
}

void CCrewManager::ApplyKill(net::BitStream& in)
{
    CrewNet::KillHuman m;
    if (!CrewNet::Read(in, m)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Broken KILL_HUMAN message");
        return;
    }
    CHumanObject* pHuman = FindHumanById(m.nId);
    if (!pHuman) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Failed to find and kill human with id %d",
                               int(m.nId));
        return;
    }
    HUMAN_HIT hit;
    hit.type = m.nHitType;
    hit.position = m.vcPosition;
    hit.vector = m.vcDirection;
    hit.time = m.fTime;
    hit.force = 0.0f;
    // The death goes through the ordinary hit handling, using the server's type, place, direction
    // and time.
    pHuman->ProcessHit(hit);
}

void CCrewManager::ApplyCreate(net::BitStream& in)
{
    CrewNet::CreateHuman m;
    if (!CrewNet::Read(in, m)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Broken CREATE_HUMAN message");
        return;
    }
    if (m.nId >= CrewNet::kIdLimit) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Refused CREATE_HUMAN with id %d", int(m.nId));
        return;
    }
    if (FindHumanById(m.nId)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__,
                               "Proceed CREATE_HUMAN message with id: %d, that alredy exist", int(m.nId));
        return;
    }
    if (!HasRoomForNetMember()) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Refused CREATE_HUMAN with id %d: crew is full",
                               int(m.nId));
        return;
    }
    const bool bOfficer = m.nOfficer != 0;
    CHumanObject* pHuman = CreateMemberOfKind(bOfficer);
    // The server's number replaces whatever the new member had, since later kill, duty and command
    // messages look people up by it.
    pHuman->SetHumanId(m.nId);
    // Keeps the count of people still below in step with the server, as AddTeam does when it
    // creates someone. It stops at zero: 3 becomes 2, but 0 stays 0.
    int32_t& nRemain = bOfficer ? m_nRemainOfficers : m_nRemainPrivates;
    if (nRemain > 0)
        --nRemain;
}

// Null means no duty, an unknown id or a full reserve. For the reserve marker the call may add a
// duty to the crew, so it is not a plain lookup.
CrewDuty* CCrewManager::DutyFromNet(uint16_t nDuty)
{
    if (nDuty == CrewNet::kNoDuty)
        return nullptr;
    if (nDuty != CrewNet::kReserveDuty)
        return FindDutyById(nDuty);
    for (CrewDuty* pDuty : m_reserve)
        if (!pDuty->m_pHuman)
            return pDuty;
    // On a client DistributeDuties returns before it sizes the reserve, so the list grows here on
    // demand and this limit bounds what messages can add.
    if (m_reserve.size() >= kMaxNetReserveDuties) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Refused a reserve duty: the crew has %d",
                               int(m_reserve.size()));
        return nullptr;
    }
    AddReserveDuty();
    // AddReserveDuty appends, so the last entry is the one just made.
    return m_reserve.back();
}

void CCrewManager::ApplyAssign(net::BitStream& in)
{
    CrewNet::AssignOrder m;
    if (!CrewNet::Read(in, m)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Broken ASSIGN_ORDER message");
        return;
    }
    CHumanObject* pHuman = FindHumanById(m.nId);
    if (!pHuman) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Failed to find human with id: %d", int(m.nId));
        return;
    }
    // The same word again leaves the duty running.
    if (const CrewDuty* pHeld = DutyOf(*pHuman);
        pHeld && WireDutyId(pHeld) == m.nDuty && pHeld->m_fStartTime == m.fStartTime)
        return;
    // The kNoDuty marker also gives null here, so this message cannot be used to take a man off
    // his duty.
    CrewDuty* pDuty = DutyFromNet(m.nDuty);
    if (!pDuty) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Failed to find order with id: %d", int(m.nDuty));
        return;
    }
    TakeDutyFromOthers(*pDuty, *pHuman);
    Erase(m_free, pHuman);
    // Set before SetOrder, which starts the duty from its head; Assign keeps the same order on the
    // server.
    pDuty->m_fStartTime = m.fStartTime;
    pHuman->SetOrder(pDuty);
}

void CCrewManager::ApplyCommand(net::BitStream& in)
{
    CrewNet::HumanCommand m;
    if (!CrewNet::Read(in, m)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Broken HUMAN_COMMAND message");
        return;
    }
    // The number indexes kCommandWords below, so it must be in range before it is used.
    if (m.nCommand >= CrewNet::kCommandCount) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Failed to find command with: %d",
                               int(m.nCommand));
        return;
    }
    CHumanObject* pHuman = FindHumanById(m.nId);
    if (!pHuman) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Failed to find humand with id: %d", int(m.nId));
        return;
    }
    // The old duty goes first, then the command is forced, in the same sequence as
    // RunDelayedCommands on the server.
    pHuman->ClearOrder(true);
    pHuman->ForceCommand(StringA(CrewNet::kCommandWords[m.nCommand]), 1);
}

// ---- the snapshot ------------------------------------------------------------------------

void CCrewManager::WriteSnapshot(net::BitStream& out) const
{
    CrewNet::Snapshot snapshot;
    snapshot.members.reserve(GetChildCount());
    for (uint32_t i = 0; i < GetChildCount() && snapshot.members.size() < 0xFFFF; ++i) {
        const auto* pHuman = dynamic_cast<const CHumanObject*>(GetChild(i));
        if (!pHuman)
            continue;
        CrewNet::SnapshotMember& m = snapshot.members.emplace_back();
        m.nFlags = uint8_t((pHuman->IsHidden() ? CrewNet::SnapshotMember::kHidden : 0) |
                           (pHuman->IsPrivate() ? 0 : CrewNet::SnapshotMember::kOfficer) |
                           (pHuman->IsDead() ? CrewNet::SnapshotMember::kDead : 0));
        m.nId = uint16_t(uint32_t(pHuman->GetHumanId()) & 0xFFFF);
        // A mover's position is preferred, as in PlaceOf. Without a mover the facing keeps the
        // record's default.
        if (const HUMAN_MOVER* pMover = pHuman->GetMover()) {
            m.vcPosition = pMover->m_vcPos;
            m.vcFacing = pMover->m_vcFacing;
        } else {
            m.vcPosition = pHuman->GetPosition();
        }
        const CrewDuty* pDuty = DutyOf(*pHuman);
        m.nDuty = WireDutyId(pDuty);
        m.nCounter = pDuty ? uint8_t(pDuty->m_nCounter) : 0;
        m.nControlMode = uint8_t(pHuman->GetControlMode());
    }
    // Clamped rather than just cut to 16 bits: 70000 is sent as 65535, where a bare cast would
    // give 4464, and a negative count is sent as 0.
    snapshot.nRemainOfficers = uint16_t(std::clamp(m_nRemainOfficers, 0, 0xFFFF));
    snapshot.nRemainPrivates = uint16_t(std::clamp(m_nRemainPrivates, 0, 0xFFFF));
    CrewNet::Write(out, snapshot);
}

// Brings the crew in line with the server's. Everything is read into a local first, so an
// unreadable snapshot returns false with the crew untouched; a single refused record is skipped
// and the result is still true.
bool CCrewManager::ReadSnapshot(net::BitStream& in)
{
    CrewNet::Snapshot snapshot;
    if (!CrewNet::Read(in, snapshot)) {
        Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Broken crew snapshot");
        return false;
    }
    for (const CrewNet::SnapshotMember& m : snapshot.members) {
        if (m.IsDead())
            continue;
        // The control mode is checked along with the id because it is later passed on to
        // SetControlMode as it came.
        if (m.nId >= CrewNet::kIdLimit || m.nControlMode > CHumanObject::kDrift) {
            Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__, "Refused snapshot record of id %d",
                                   int(m.nId));
            continue;
        }
        CHumanObject* pHuman = FindHumanById(m.nId);
        if (!pHuman) {
            if (!HasRoomForNetMember()) {
                Logger::Instance().Log(kNetLogLevel, kLogSource, __LINE__,
                                       "Refused snapshot record of id %d: crew is full", int(m.nId));
                continue;
            }
            pHuman = CreateMemberOfKind((m.nFlags & CrewNet::SnapshotMember::kOfficer) != 0);
            pHuman->SetHumanId(m.nId);
        }
        CrewDuty* pDuty = DutyFromNet(m.nDuty);
        if (!pDuty || DutyOf(*pHuman) == pDuty)
            continue;
        TakeDutyFromOthers(*pDuty, *pHuman);
        Erase(m_free, pHuman);
        // A man at his station is placed through the station itself; the recorded position and
        // facing are not used for him.
        if (m.nControlMode == CHumanObject::kStation && pDuty->m_pStation) {
            pHuman->AssignToStation(pDuty->m_pStation);
            continue;
        }
        // The order comes first, so that the recorded mode, position and facing are applied last
        // and have the final word over what starting the duty sets.
        pHuman->SetOrder(pDuty);
        pHuman->SetControlMode(m.nControlMode);
        if (HUMAN_MOVER* pMover = pHuman->GetMover()) {
            pMover->SetPosition(m.vcPosition);
            pMover->SetFacing(m.vcFacing);
        }
    }
    // Taken over whole. The server's counts already leave out the people it created, which is why
    // the loop above does not lower them as ApplyCreate does.
    m_nRemainOfficers = snapshot.nRemainOfficers;
    m_nRemainPrivates = snapshot.nRemainPrivates;
    return true;
}
