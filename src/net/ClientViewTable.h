#pragma once
#include "core/Vector.h"
#include "platform/net/Address.h"

#include <array>
#include <cstdint>

namespace Net {

// Where each client's camera is (server only), from their camera reports,
// and which objects are worth sending to whom: near ones on every pass,
// far ones on fewer.
class ClientViewTable {
public:
    static constexpr size_t kEntries = 16;
    static constexpr uint32_t kMaxAge = 300;
    static constexpr float kMaxRange = 1500.0f;

    struct Entry {
        net::Address address;
        uint32_t nTime = 0;
        float3 vcCamera;
    };

    ClientViewTable();

    // Updates the client's entry or takes a free one; a 17th client is
    // dropped (logged once per client), so everything stays relevant to it.
    void report(const net::Address& address, const float3& vcCamera, uint32_t now);
    // Frees entries whose report is more than 300 ms old.
    void age(uint32_t now);
    // True for no position, an unassigned address or a client without an
    // entry; else by distance: always inside the first band, then on about
    // 2 of n passes.
    bool isRelevant(const net::Address& address, const float3* pPosition) const;
    // The relevance range from the environment's visibility, at most 1500 m.
    void setRange(float fVisibility);

    const Entry* find(const net::Address& address) const;
    float getInverseRangeSquared() const noexcept { return m_fInverseRangeSq; }
    float getThinning() const noexcept { return m_fThinning; }

private:
    std::array<Entry, kEntries> m_entries;
    float m_fInverseRangeSq;
    float m_fThinning;
};

} // namespace Net
