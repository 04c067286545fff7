#pragma once
#include "core/Vector.h"
#include "net/NetComponentSyncObject.h"
#include "weapons/IWeaponSyncObject.h"

#include <sigc++/connection.h>

class CWeaponBarrel;
class CWeaponObject;

namespace Net {

// A gun of a replicated vessel: the server streams where it aims and how
// fast it turns; a client's turret swings from its aim to the predicted one
// over the time between two states. Shots travel as events: the server
// announces its launchers' shots and its guns' shells, a client asks for
// its launchers' shots and tells its own guns' shells.
class NetWeaponSyncObject final : public NetComponentSyncObject, public IWeaponSyncObject {
public:
    enum EventKind : uint8_t {
        kShot = 14,
        kClipState = 15,
        kAim = 16,
        kClipCounts = 17,
        kUnused = 18,
        kBarrelTriggered = 19,
        kTriggerRequest = 20,
    };
    // The byte of a client's request for the clip counts.
    static constexpr uint8_t kCountRequest = 255;
    // A shell replayed here starts this share of its late time along its
    // flight, and has flown the rest.
    static constexpr float kShotLeadShare = 0.15f;
    static constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
    // Turn rates beyond any turret's are a broken packet.
    static constexpr float kMaxTurnRate = 100.0f;

    // The component forgets a weapon that goes before its vessel, and the
    // weapon forgets the component that goes first.
    NetWeaponSyncObject(NetSyncObject& owner, uint8_t nIndex, CWeaponObject& weapon);
    ~NetWeaponSyncObject() override;

    void Serialize(net::BitStream& out, uint32_t nLastSendTime, uint32_t nCurrentTime, const net::Address& to) override;
    void Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                     const net::Address& from) override;
    // The same read at now (ms of the network clock): the aim window starts
    // there.
    void DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                       const net::Address& from = net::Address::Unassigned());
    void HandleEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender, uint32_t nEventTime) override;
    // The per-frame step of a client's copy.
    void Interpolate() override;
    // Its owner may ask the server's gun to fire, reload, aim and tell its
    // clips; only the server announces a barrel's trigger.
    const char* RefuseEvent(uint8_t nKind, const net::BitStream& in) const override;
    // The window at the time t (seconds of the network clock).
    void InterpolateAt(double t);

    // ---- what the weapon's barrels ask ----
    void AnnounceShot(int32_t nDevice, int32_t nBarrel, float fTime) override;
    void RequestShot(int32_t nDevice, int32_t nBarrel, float fTime) override;
    void SendShot(int32_t nDevice, int32_t nBarrel, uint16_t wCounter, float fTime, const float3& vcVelocity,
                  const float3& vcPosition) override;
    void DeferShot(const NetShotRecord& shot, CAbstractInteractiveObject& projectile) override;
    void RequestReload() override;
    void ClipReloaded(int32_t nClip) override;
    void FireStarted() override;
    // A clip was filled on the server: its count and the stock left.
    void SendClipState(uint8_t nClip);
    // Every clip's count, from the server; a client asks with the marker.
    void SendClipCounts();

    // Only the four gun kinds carry an aim in the state.
    bool HasState() const;
    // The player on this machine aims it.
    bool IsLocallyControlled() const;
    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }
    const float3& GetAimTo() const noexcept { return m_vAimTo; }

    // P turned about the pivot by the yaw and pitch the rates give over the
    // age; short vectors are left.
    static float3 PredictAim(const float3& P, const float3& vcPivot, float fYawRate, float fPitchRate, float fAge);

private:
    CWeaponBarrel* FindBarrel(uint8_t nDevice, uint8_t nBarrel) const;
    bool IsClient() const;
    void SendAim();
    void HandleShot(net::BitStream& in);
    void HandleClipState(net::BitStream& in);
    void HandleAim(net::BitStream& in, uint32_t nEventTime);
    void HandleClipCounts(net::BitStream& in);
    void HandleTrigger(uint8_t nKind, net::BitStream& in);

    CWeaponObject* m_pWeapon;
    sigc::connection m_release;
    float3 m_vAimFrom{};
    float3 m_vAimTo{};
    double m_fAimStart = 0.0;
    double m_fAimEnd = 0.0;
};

} // namespace Net
