#include "net/PeerGuard.h"

#include "core/Logger.h"
#include "net/NetWire.h"
#include "platform/net/Host.h"
#include "platform/net/Packet.h"

#include <algorithm>

namespace Net {

namespace {

constexpr const char* kPeerGuardLog = "NET\\PeerGuard";

} // namespace

PeerGuard::Record* PeerGuard::find(const net::Address& peer)
{
    for (Record& record : m_records)
        if (record.address == peer)
            return &record;
    return nullptr;
}

const PeerGuard::Record* PeerGuard::find(const net::Address& peer) const
{
    return const_cast<PeerGuard*>(this)->find(peer);
}

PeerGuard::Record& PeerGuard::recordOf(const net::Address& peer, uint32_t now)
{
    if (Record* pRecord = find(peer))
        return *pRecord;
    Record record;
    record.address = peer;
    record.fTokens = m_limits.fMessageBurst;
    record.nLastRefill = now;
    m_records.push_back(record);
    return m_records.back();
}

void PeerGuard::refill(Record& record, uint32_t now) const
{
    // Signed: a clock read a little out of order gives nothing back.
    const float fSeconds = float(std::max<int32_t>(0, int32_t(now - record.nLastRefill))) * 0.001f;
    record.nLastRefill = now;
    record.fTokens = std::min(m_limits.fMessageBurst, record.fTokens + fSeconds * m_limits.fMessagesPerSecond);
    record.fRefusalLoad = std::max(0.0f, record.fRefusalLoad - fSeconds * m_limits.fRefusalsForgivenPerSecond);
}

bool PeerGuard::admit(const net::Address& peer, uint32_t now)
{
    if (!m_bEnabled)
        return true;
    Record& record = recordOf(peer, now);
    if (record.bCutOff)
        return false;
    refill(record, now);
    if (record.fTokens >= 1.0f) {
        record.fTokens -= 1.0f;
        return true;
    }
    refuse(peer, "more messages a second than a player sends", now, net::CloseReason::Flood);
    return false;
}

void PeerGuard::refuse(const net::Address& peer, const char* pszWhy)
{
    refuse(peer, pszWhy, net::GetTime());
}

void PeerGuard::refuse(const net::Address& peer, const char* pszWhy, uint32_t now, net::CloseReason reason)
{
    Record& record = recordOf(peer, now);
    ++record.nRefusals;
    ++m_nTotalRefusals;
    if (!m_bEnabled || record.bCutOff)
        return;
    refill(record, now);
    record.fRefusalLoad += 1.0f;
    log(record, pszWhy, now);
    if (record.fRefusalLoad > m_limits.fRefusalLimit)
        cutOff(record, reason, pszWhy);
}

void PeerGuard::log(const Record& record, const char* pszWhy, uint32_t now)
{
    // A hostile peer must not flood the log either.
    if (m_bLogged && now - m_nLastLog < kLogIntervalMs) {
        ++m_nUnlogged;
        return;
    }
    Logger::Instance().Log(Logger::Warning, kPeerGuardLog, __LINE__,
                           "Refused from %s: %s (%u refused from it, %u unlogged refusals before)",
                           record.address.ToString().c_str(), pszWhy, unsigned(record.nRefusals),
                           unsigned(m_nUnlogged));
    m_bLogged = true;
    m_nLastLog = now;
    m_nUnlogged = 0;
}

void PeerGuard::cutOff(Record& record, net::CloseReason reason, const char* pszWhy)
{
    record.bCutOff = true;
    ++m_nCutOffs;
    const net::Address peer = record.address;
    Logger::Instance().Log(Logger::Warning, kPeerGuardLog, __LINE__,
                           "Disconnected %s after %u refused messages, the last: %s", peer.ToString().c_str(),
                           unsigned(record.nRefusals), pszWhy);
    if (m_pHost)
        m_pHost->CloseConnection(peer, true, reason);
    if (m_cutOff)
        m_cutOff(peer);
}

uint32_t PeerGuard::refusals(const net::Address& peer) const
{
    const Record* pRecord = find(peer);
    return pRecord ? pRecord->nRefusals : 0;
}

bool PeerGuard::isCutOff(const net::Address& peer) const
{
    const Record* pRecord = find(peer);
    return pRecord && pRecord->bCutOff;
}

void PeerGuard::clear()
{
    m_records.clear();
    m_nTotalRefusals = 0;
    m_nCutOffs = 0;
    m_bLogged = false;
    m_nUnlogged = 0;
}

bool PeerGuard::OnReceive(const net::Packet& packet)
{
    if (!m_bEnabled)
        return false;
    // The host's own notices (connections coming and going) always pass.
    if (NetWire::getPacketId(&packet) < net::kIdReplicaConstruction)
        return false;
    return !admit(packet.sender, net::GetTime());
}

void PeerGuard::OnNewConnection(const net::Address& address)
{
    // A new connection from the address starts with a clean record.
    std::erase_if(m_records, [&](const Record& record) { return record.address == address; });
    recordOf(address, net::GetTime());
}

void PeerGuard::OnClosedConnection(const net::Address& address)
{
    // A peer cut off is remembered, so that what it still had queued is
    // dropped and its count stays readable.
    std::erase_if(m_records, [&](const Record& record) { return record.address == address && !record.bCutOff; });
}

} // namespace Net
