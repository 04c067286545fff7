// Hands random bytes to an aircraft's replica as the streams a server sends
// (state, destruction, the part-destroyed event and gun events) with NaN,
// huge floats, indices past any list and names without an end: nothing
// crashes and what the copy's network input holds stays finite.
#include "aircraft/CAirPlane.h"
#include "net/NetAirSyncObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFiniteCopy(const CAirPlane& air)
{
    const SAirNetSync& s = air.GetNetSync();
    return IsFinite(air.GetPosition()) && IsFinite(s.m_vcSnapPos) && IsFinite(s.m_vcNetVelocity) &&
           IsFinite(s.m_vcSnapAccel) && IsFinite(s.m_vcSnapAngles) && std::isfinite(s.m_fSnapInterval);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t nWhat = data[0];
    net::BitStream in(data + 1, size - 1);
    auto* pAir = new CAirPlane();
    pAir->SetDamageLocked(true);
    // The replica goes with its aircraft.
    auto* pReplica = new Net::NetAirSyncObject(*pAir, "seaplane");
    bool bReleased = false;
    pAir->signalRelease.connect([&bReleased] { bReleased = true; });
    const uint32_t now = net::GetTime();
    switch (nWhat % 3) {
    case 0:
        // A few states in a row, stamped anywhere on the clock.
        for (int i = 0; i < 3; ++i) {
            in.SetReadOffset(0);
            pReplica->DeserializeAt(in, now, now - (uint32_t(nWhat) << (4 * i)), now - (uint32_t(nWhat) << i));
        }
        break;
    case 1:
        pReplica->ReceiveDestruction(in, net::Address::Unassigned(), now - (uint32_t(nWhat) << 6));
        break;
    default: {
        // An event behind its envelope.
        net::BitStream event;
        event.Write(uint8_t(25));
        event.Write(now);
        event.Write(uint8_t(82));
        event.Write(uint16_t(0));
        event.WriteBits(data + 1, uint32_t((size - 1) * 8));
        event.SetReadOffset(64);
        pReplica->ReceiveMessage(event, net::Address::Unassigned());
        break;
    }
    }
    // A destruction releases the copy with its replica.
    if (bReleased)
        return 0;
    if (!IsFiniteCopy(*pAir))
        std::abort();
    pAir->Release();
    return 0;
}
