// Any bytes as the descriptions servers answered a search with, 82 bytes a
// server, and the first byte of each chunk's address: the network menu's
// view of each found server is read through the program's browser seam,
// never past the description, with a name of at most its 32 bytes, and a
// server found by its address is the one at that address.
#include "app/NetBrowserSeam.h"
#include "core/Logger.h"
#include "net/NetServerInfo.h"
#include "net/NetSession.h"
#include "net/NetSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    Net::NetSystem system;
    system.init();
    NetBrowserSeam browser(system);
    auto& servers = system.getSession()->servers();
    constexpr size_t kChunk = Net::NetServerInfo::kSize;
    for (size_t nOffset = 0; nOffset < size && servers.size() < 16; nOffset += kChunk) {
        Net::NetServerRecord record;
        const size_t nBytes = std::min(kChunk, size - nOffset);
        std::memcpy(record.info.data(), data + nOffset, nBytes);
        record.address = net::Address::Resolve("127.0.0." + std::to_string(1 + data[nOffset] % 4), 32123);
        record.nPing = data[nOffset + nBytes - 1];
        servers.push_back(record);
    }
    for (int i = 0; i < browser.serverCount(); ++i) {
        Gui::NetServerEntry entry;
        const bool bRead = browser.server(i, entry);
        Check(bRead == (servers[size_t(i)].info[0] == Net::NetServerInfo::kTag));
        if (!bRead)
            continue;
        Check(entry.sName.GetLength() <= 32);
        Check(!entry.sAddress.IsEmpty());
        Gui::NetServerEntry found;
        if (browser.findServerByHost(entry.sAddress, found))
            Check(found.sAddress == entry.sAddress);
    }
    Gui::NetServerEntry none;
    Check(!browser.findServerByHost("", none));
    browser.clearServers();
    Check(browser.serverCount() == 0);
    return 0;
}
