/*
 * Remembers where each client's camera was last reported and thins out the sending of far objects
 * by chance. report fills the table, age empties stale entries, and setRange sets the two factors
 * isRelevant works with. Whenever the table knows nothing of a client, the answer is to send.
 */
#include "net/ClientViewTable.h"

#include "core/Logger.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {
constexpr const char* kViewTableLog = "NET\\ClientViewTable";
}

ClientViewTable::ClientViewTable()
    : m_fInverseRangeSq(1.0f / (kMaxRange * kMaxRange))
    , m_fThinning(10.0f)
{
}

const ClientViewTable::Entry* ClientViewTable::find(const net::Address& address) const
{
    for (const Entry& entry : m_entries)
        if (entry.address.IsAssigned() && entry.address == address)
            return &entry;
    return nullptr;
}

void ClientViewTable::report(const net::Address& address, const float3& vcCamera, uint32_t now)
{
    if (!address.IsAssigned())
        return;
    Entry* pFree = nullptr;
    for (Entry& entry : m_entries) {
        if (entry.address == address) {
            entry.nTime = now;
            entry.vcCamera = vcCamera;
            return;
        }
        // The search goes on after a free slot is found, because the client's own entry may sit
        // further down and must not be doubled.
        if (!pFree && !entry.address.IsAssigned())
            pFree = &entry;
    }
    if (!pFree) {
        Logger::Instance().Log(Logger::Debug, kViewTableLog, __LINE__, "No room for the view of %s",
                               address.ToString().c_str());
        return;
    }
    *pFree = Entry{address, now, vcCamera};
}

void ClientViewTable::age(uint32_t now)
{
    // Unsigned subtraction survives a wrap of the clock: a report at 0xFFFFFFF0 seen at 0x10 is 32
    // old.
    for (Entry& entry : m_entries)
        if (entry.address.IsAssigned() && now - entry.nTime > kMaxAge)
            entry = Entry{};
}

bool ClientViewTable::isRelevant(const net::Address& address, const float3* pPosition) const
{
    if (!pPosition || !address.IsAssigned())
        return true;
    const Entry* pEntry = find(address);
    if (!pEntry)
        return true;
    const float3 d = *pPosition - pEntry->vcCamera;
    float fBand = (d.x * d.x + d.y * d.y + d.z * d.z) * m_fInverseRangeSq;
    // A distance that is not finite counts as the farthest band, which also keeps the cast to int
    // below in range.
    fBand = std::isfinite(fBand) ? std::clamp(fBand, 0.0f, 1.0f) : 1.0f;
    // With range 1500 and thinning 7.5, an object 750 away gives 0.25 * 7.5, so n is 1 and it is
    // sent each time; at 1500 n is 7 and it goes out on about 2 of 7 passes. Thinning begins at n
    // = 3, since a draw below 2 passes.
    const int n = int(std::floor(fBand * m_fThinning));
    if (n <= 0)
        return true;
    const int nDraw = os::Random::Next() % n;
    return nDraw == 0 || nDraw == 1;
}

void ClientViewTable::setRange(float fVisibility)
{
    float v = fVisibility * fVisibility;
    if (!std::isfinite(v) || v > kMaxRange * kMaxRange)
        v = kMaxRange * kMaxRange;
    // A visibility of zero would otherwise divide by zero below.
    if (v <= 0.0f)
        v = 1.0f;
    m_fInverseRangeSq = 1.0f / v;
    // This equals visibility / 200: 1000 gives 5. Below 600 n never reaches 3, so nothing is
    // thinned.
    m_fThinning = std::max(1.0f, std::sqrt(v * 0.000025f));
}

} // namespace Net
