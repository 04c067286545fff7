// Hands random bytes to a searching peer as answers and pongs from many
// senders: only answers of the game's form are listed, never more than the
// list holds, and every listed description starts with its tag.
#include "net/NetServerInfo.h"
#include "net/NetSystem.h"
#include "net/NetWire.h"
#include "platform/net/MessageIds.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Net::NetSystem* pSearcher = [] {
        auto* p = new Net::NetSystem;
        p->init();
        return p;
    }();
    pSearcher->clearServerRecords();
    // Each packet: a sender byte, a length byte, then that many bytes after
    // the search's id (an answer) or the pong's.
    for (size_t at = 0; at + 2 <= size;) {
        const uint8_t nSender = data[at];
        const size_t nLength = std::min<size_t>(data[at + 1], size - at - 2);
        net::Packet packet;
        packet.sender = net::Address{0x0A000000u + uint32_t(nSender >> 1), uint16_t(32123 + (nSender & 1))};
        packet.data.push_back((nSender & 0x80) ? uint8_t(net::kIdPong) : uint8_t(net::kIdAdvertiseSystem));
        packet.data.insert(packet.data.end(), data + at + 2, data + at + 2 + nLength);
        pSearcher->handleServerPacket(packet, 1000 + uint32_t(at));
        at += 2 + nLength;
    }
    Check(pSearcher->getServerCount() <= int(Net::NetSystem::kMaxServerRecords));
    for (int i = 0; i < pSearcher->getServerCount(); ++i) {
        const Net::NetServerRecord* pRecord = pSearcher->getServerRecord(i);
        Check(pRecord && pRecord->info[0] == Net::NetServerInfo::kTag);
        Check(pSearcher->findServerRecord(pRecord->address) == pRecord);
    }
    return 0;
}
