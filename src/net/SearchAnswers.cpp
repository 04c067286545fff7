#include "net/SearchAnswers.h"

#include "net/NetWire.h"

#include <algorithm>

namespace Net {

std::array<uint8_t, SearchAnswers::kRequestBytes> SearchAnswers::request()
{
    std::array<uint8_t, kRequestBytes> bytes{};
    bytes[0] = kMsgSearchRequest;
    return bytes;
}

bool SearchAnswers::isRequest(const uint8_t* pData, size_t nBytes)
{
    return pData && nBytes == kRequestBytes && pData[0] == kMsgSearchRequest &&
           std::all_of(pData + 1, pData + nBytes, [](uint8_t b) { return b == 0; });
}

bool SearchAnswers::allow(const net::Address& sender, uint32_t now)
{
    if (!m_bStarted || now - m_tSecond >= 1000) {
        m_bStarted = true;
        m_tSecond = now;
        m_nThisSecond = 0;
    }
    if (m_nThisSecond >= kPerSecond)
        return false;
    // By address alone: another port of the same machine is the same asker.
    auto it = std::find_if(m_senders.begin(), m_senders.end(), [&](const Sender& s) { return s.ip == sender.ip; });
    if (it == m_senders.end()) {
        if (m_senders.size() >= kMaxSenders)
            m_senders.erase(std::min_element(m_senders.begin(), m_senders.end(), [&](const Sender& a, const Sender& b) {
                return now - a.tRefilled > now - b.tRefilled;
            }));
        m_senders.push_back(Sender{sender.ip, kBurst, now});
        it = m_senders.end() - 1;
    }
    const uint32_t nEarned = (now - it->tRefilled) / kRefillMs;
    if (nEarned > 0) {
        it->nTokens = std::min(kBurst, it->nTokens + nEarned);
        it->tRefilled += nEarned * kRefillMs;
    }
    if (it->nTokens == 0)
        return false;
    --it->nTokens;
    ++m_nThisSecond;
    return true;
}

} // namespace Net
