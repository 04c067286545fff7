/*
 * Streams a gun's aim point and turn rates from the server and turns each state received into a
 * time window for the client's turret. DeserializeAt fixes the two aims and the two times, and
 * InterpolateAt later blends between them. Where the local player aims the gun, an arriving state
 * instead triggers sending that player's aim. The weapon may go first, so its pointer can be null
 * in each of these paths.
 */
#include "net/NetWeaponSyncObject.h"

#include "core/Matrix.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSyncObject.h"
#include "weapons/CWeaponObject.h"
#include "world/CTurettObject.h"

#include <cmath>
#include <numbers>

namespace Net {

NetWeaponSyncObject::NetWeaponSyncObject(NetSyncObject& owner, uint8_t nIndex, CWeaponObject& weapon)
    : NetComponentSyncObject(owner, nIndex), m_pWeapon(&weapon)
{
    weapon.SetSyncObject(this);
    m_release = weapon.signalRelease.connect([this] {
        m_pWeapon->SetSyncObject(nullptr);
        m_pWeapon = nullptr;
    });
}

NetWeaponSyncObject::~NetWeaponSyncObject()
{
    // Disconnected first, because the slot captures this and must not run after the component is
    // gone.
    m_release.disconnect();
    if (m_pWeapon)
        m_pWeapon->SetSyncObject(nullptr);
}

bool NetWeaponSyncObject::HasState() const
{
    // A weapon gone from a gun's place still has its aim in the stream.
    return !m_pWeapon || m_pWeapon->isLightGun() || m_pWeapon->isHeavyGun() || m_pWeapon->isFlakGun() ||
           m_pWeapon->isRocketLauncher();
}

void NetWeaponSyncObject::Serialize(net::BitStream& out, uint32_t, uint32_t, const net::Address&)
{
    // Both ends must agree on HasState, since no marker is written for a component that sends
    // nothing.
    if (!HasState())
        return;
    // Zeros keep the length of a full state, so the next component is still read from the right
    // place.
    if (!m_pWeapon) {
        Msg::writeFloat3(out, {});
        out.Write(0.0f);
        out.Write(0.0f);
        return;
    }
    const CTurettObject& turret = *m_pWeapon->GetTurret();
    Msg::writeFloat3(out, turret.GetAimPoint());
    out.Write(turret.GetYawSpeed() * kDegreesToRadians);
    out.Write(turret.GetPitchSpeed() * kDegreesToRadians);
}

float3 NetWeaponSyncObject::PredictAim(const float3& P, const float3& vcPivot, float fYawRate, float fPitchRate,
                                       float fAge)
{
    // The limit is on the squared length, about 0.032 units; the negated test also returns early
    // for a NaN.
    if (!(LengthSq(P) > 0.001f))
        return P;
    // At 0.5 rad/s and an age of 0.2 s, the offset from the pivot turns by 0.1 rad.
    const float3x3 R = RotationMatrixFromAngles(fAge * fYawRate, fAge * fPitchRate, 0.0f);
    return vcPivot + Transform(P - vcPivot, R);
}

void NetWeaponSyncObject::Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                      const net::Address& from)
{
    DeserializeAt(in, net::GetTime(), nTimestamp, nLastDeserializeTime, from);
}

void NetWeaponSyncObject::DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp,
                                        uint32_t nLastDeserializeTime, const net::Address& from)
{
    if (!HasState())
        return;
    float3 P{};
    float fYawRate = 0.0f, fPitchRate = 0.0f;
    // The server's gun aims where the server has it aim: its owner's aim
    // comes as a request.
    if (!Msg::readFloat3(in, P) || !in.Read(fYawRate) || !in.Read(fPitchRate) || GetOwner().IsAuthoritative())
        return;
    // The player here aims it: the server hears where, and its state (read
    // all the same, so that the next component finds its own) is not taken.
    if (IsClient() && IsLocallyControlled()) {
        SendAim();
        return;
    }
    if (!NetNavalSyncObject::IsSaneVector(P, NetNavalSyncObject::kMaxCoordinate) || !std::isfinite(fYawRate) ||
        !std::isfinite(fPitchRate) || std::fabs(fYawRate) > kMaxTurnRate || std::fabs(fPitchRate) > kMaxTurnRate) {
        GetOwner().Refuse(from, "a gun's aim that is not finite or out of range");
        return;
    }
    if (!m_pWeapon)
        return;
    CTurettObject& turret = *m_pWeapon->GetTurret();
    const float3 vcPivot = turret.GetPivotMatrix().Translation();
    m_fAimStart = double(now) * 0.001;
    m_fAimEnd = m_fAimStart + NetSyncObject::PredictionAge(now, nLastDeserializeTime);
    // Starting from the turret's present aim avoids a jump when a state arrives in mid-swing.
    m_vAimFrom = turret.GetAimPoint();
    m_vAimTo = PredictAim(P, vcPivot, fYawRate, fPitchRate, NetSyncObject::PredictionAge(now, nTimestamp));
    if (turret.GetMode() == CTurettObject::kHold)
        turret.Follow();
}

void NetWeaponSyncObject::Interpolate()
{
    InterpolateAt(double(net::GetTime()) * 0.001);
}

void NetWeaponSyncObject::InterpolateAt(double t)
{
    // The test for equal ends prevents a division by zero. In a window from 10.0 to 10.2, the time
    // 10.05 gives a share of 0.25.
    if (!m_pWeapon || t < m_fAimStart || t > m_fAimEnd || m_fAimEnd == m_fAimStart)
        return;
    const float f = float((t - m_fAimStart) / (m_fAimEnd - m_fAimStart));
    const float3 vcAim = m_vAimFrom + (m_vAimTo - m_vAimFrom) * f;
    // The weapon keeps steering its turret to the point between states.
    m_pWeapon->SetAimPoint(vcAim);
    m_pWeapon->GetTurret()->AimAt(vcAim);
}

} // namespace Net
