#pragma once
#include "core/Vector.h"
#include "net/NetComponentSyncObject.h"

#include <sigc++/connection.h>

class CWeaponObject;

namespace Net {

// A gun of a replicated vessel: the server streams where it aims and how
// fast it turns; a client's turret swings from its aim to the predicted one
// over the time between two states.
class NetWeaponSyncObject final : public NetComponentSyncObject {
public:
    // The component forgets a weapon that goes before its vessel.
    NetWeaponSyncObject(NetSyncObject& owner, uint8_t nIndex, CWeaponObject& weapon);
    ~NetWeaponSyncObject() override;

    void Serialize(net::BitStream& out, uint32_t nLastSendTime, uint32_t nCurrentTime, const net::Address& to) override;
    void Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                     const net::Address& from) override;
    // The per-frame step of a client's copy.
    void Interpolate() override;
    // The window at the time t (seconds of the network clock).
    void InterpolateAt(double t);

    // Only the four gun kinds carry an aim in the state.
    bool HasState() const;
    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }
    const float3& GetAimTo() const noexcept { return m_vAimTo; }

    // P turned about the pivot by the yaw and pitch the rates give over the
    // age; short vectors are left.
    static float3 PredictAim(const float3& P, const float3& vcPivot, float fYawRate, float fPitchRate, float fAge);

private:
    CWeaponObject* m_pWeapon;
    sigc::connection m_release;
    float3 m_vAimFrom{};
    float3 m_vAimTo{};
    double m_fAimStart = 0.0;
    double m_fAimEnd = 0.0;
};

} // namespace Net
