// Hands random bytes to a projectile's replica as the server's state and
// destruction streams, with NaN, huge floats and streams cut short: nothing
// crashes and the copy's position, velocity and direction stay finite
// while it follows and after it is handed over.
#include "net/NetSimpleSyncObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A projectile with nothing behind it but its motion.
class FuzzProjectile final : public Net::NetSimpleSyncObject {
public:
    float3 position{1.0f, 2.0f, 3.0f};
    float3 velocity{};
    float3 direction{};
    bool bCopy = true;

    bool IsSane() const { return IsFinite(position) && IsFinite(velocity) && IsFinite(direction); }

protected:
    bool HasBody() const override { return true; }
    float3 GetBodyPosition() const override { return position; }
    float3 GetBodyVelocity() const override { return velocity; }
    void SetBodyPosition(const float3& p) override { position = p; }
    void SetBodyVelocity(const float3& v) override { velocity = v; }
    void SetBodyDirection(const float3& d) override { direction = d; }
    bool IsBodyNetworkCopy() const override { return bCopy; }
    void ClearBodyNetworkCopy() override { bCopy = false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t nWhat = data[0];
    FuzzProjectile replica;
    const uint32_t now = net::GetTime();
    // Several states in a row, then perhaps the end, all from the one input.
    for (int i = 0; i < 3; ++i) {
        net::BitStream in(data + 1, size - 1);
        if ((nWhat >> i) & 1)
            replica.ReceiveDestruction(in, net::Address::Unassigned(), now - (uint32_t(nWhat) << (4 + i)));
        else
            replica.Deserialize(in, now - (uint32_t(nWhat) << i), now - (uint32_t(nWhat) << (2 + i)),
                                net::Address::Unassigned());
        for (int k = 0; k < 4; ++k)
            replica.UpdateAt(replica.GetStartTime() + double(k) * 0.05);
        if (!replica.IsSane())
            std::abort();
    }
    return 0;
}
