/*
 * Carries a gun's shots, triggers, reloads, clip counts and aim as events between server and
 * clients. Several kinds serve both directions: the same payload is a request when the server
 * receives it and a result when a client does, so the handlers branch on IsAuthoritative. Requests
 * make the server's own weapon act, and its announcements bring the clients into line. Each
 * sender's field order must match its handler and, for client events, the bit count in
 * RefuseEvent.
 */
#include "net/NetWeaponSyncObject.h"

#include "config/FrameValues.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/AmmoSourceMap.h"
#include "world/CTurettObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Net {

namespace {

// Stocks and counts beyond any magazine are a broken packet.
constexpr uint32_t kMaxRounds = 1000000;
// Sent in place of a count when the stock is unlimited. It must stay below kMaxRounds, or
// HandleClipState would drop the message before recognising it.
constexpr int32_t kUnlimitedStock = 99999;

float GameNow()
{
    return CurrentFrame().fGameTime;
}

// Keeps NaN and infinity out of the age arithmetic and the barrel's timing.
bool IsSaneTime(float f)
{
    return std::isfinite(f) && std::fabs(f) <= 1.0e7f;
}

} // namespace

bool NetWeaponSyncObject::IsClient() const
{
    const NetSystem* pSystem = GetOwner().GetSystem();
    return pSystem && pSystem->isClient();
}

bool NetWeaponSyncObject::IsLocallyControlled() const
{
    // A weapon that has gone counts as not controlled here, so callers need no null test of their
    // own.
    return m_pWeapon && m_pWeapon->IsInFocus();
}

CWeaponBarrel* NetWeaponSyncObject::FindBarrel(uint8_t nDevice, uint8_t nBarrel) const
{
    // A missing weapon, device or barrel all end as null, which callers test once.
    CWeaponDevice* pDevice = m_pWeapon ? m_pWeapon->GetDevice(nDevice) : nullptr;
    return pDevice ? pDevice->GetBarrel(nBarrel) : nullptr;
}

// ---- sending ----------------------------------------------------------------------

void NetWeaponSyncObject::AnnounceShot(int32_t nDevice, int32_t nBarrel, float fTime)
{
    if (!GetOwner().IsAuthoritative() || !m_pWeapon)
        return;
    net::BitStream event;
    BeginEvent(event, kBarrelTriggered);
    event.Write(uint8_t(nDevice));
    event.Write(uint8_t(nBarrel));
    event.Write(fTime);
    // Heat follows the three fields shared with a trigger request, and HandleTrigger reads it for
    // the announcement alone.
    event.Write(std::clamp(m_pWeapon->GetHeat(), 0.0f, 1.0f));
    GetOwner().SendEvent(event);
}

void NetWeaponSyncObject::RequestShot(int32_t nDevice, int32_t nBarrel, float fTime)
{
    if (!IsClient())
        return;
    net::BitStream event;
    // No heat is written, so the payload is 8 + 8 + 32 = 48 bits, as RefuseEvent expects.
    BeginEvent(event, kTriggerRequest);
    event.Write(uint8_t(nDevice));
    event.Write(uint8_t(nBarrel));
    event.Write(fTime);
    GetOwner().SendEvent(event);
}

void NetWeaponSyncObject::SendShot(int32_t nDevice, int32_t nBarrel, uint16_t wCounter, float fTime,
                                   const float3& vcVelocity, const float3& vcPosition)
{
    // A client tells only its own player's shells; the server all of its.
    if (IsClient() && !IsLocallyControlled())
        return;
    net::BitStream event;
    BeginEvent(event, kShot);
    event.Write(uint8_t(nDevice));
    event.Write(uint8_t(nBarrel));
    event.Write(wCounter);
    event.Write(fTime);
    // Position goes before velocity, the reverse of the parameter order. HandleShot reads two
    // vectors of the same size, so a swap would pass the length check unnoticed.
    Msg::writeFloat3(event, vcPosition);
    Msg::writeFloat3(event, vcVelocity);
    GetOwner().SendEvent(event);
}

void NetWeaponSyncObject::DeferShot(const NetShotRecord& shot, CAbstractInteractiveObject& projectile)
{
    NetSystem* pSystem = GetOwner().GetSystem();
    if (!pSystem || !pSystem->isClient())
        return;
    // The shot's three ids and the owner's network ID let the server's projectile be matched with
    // this local one.
    pSystem->deferConstruction({shot.dwIds[0], shot.dwIds[1], shot.dwIds[2]}, GetOwner().GetNetworkID(),
                               &projectile);
}

void NetWeaponSyncObject::RequestReload()
{
    if (!IsClient())
        return;
    net::BitStream event;
    // A reload request borrows the full clip-state layout with zeros, because RefuseEvent expects
    // 104 bits for this kind. The server reads the values but does not use them.
    BeginEvent(event, kClipState);
    event.Write(uint8_t(0));
    event.Write(uint32_t(0));
    event.Write(uint32_t(0));
    event.Write(0.0f);
    GetOwner().SendEvent(event);
}

void NetWeaponSyncObject::ClipReloaded(int32_t nClip)
{
    // The range is tested before narrowing to a byte, where 256 would turn into clip 0.
    if (nClip >= 0 && nClip < 256)
        SendClipState(uint8_t(nClip));
}

void NetWeaponSyncObject::FireStarted()
{
    // A client asks only for its own player's gun.
    if (!IsClient() || IsLocallyControlled())
        SendClipCounts();
}

void NetWeaponSyncObject::SendClipState(uint8_t nClip)
{
    CWeaponAmmoClip* pClip = m_pWeapon ? m_pWeapon->GetClip(nClip) : nullptr;
    if (!pClip || !GetOwner().IsAuthoritative())
        return;
    const AmmoSourceMap* pStocks = m_pWeapon->GetAmmoStockMap();
    const AmmoStock* pStock = pStocks ? pStocks->Find(pClip->ammo_type) : nullptr;
    // An ammo type with no stock entry is sent as 0, an unlimited one as 99999, and otherwise the
    // count itself, with negatives raised to 0 before the unsigned cast.
    const int32_t nStock = !pStock ? 0 : pStock->bUnlimited ? kUnlimitedStock : pStock->nCount;
    net::BitStream event;
    BeginEvent(event, kClipState);
    event.Write(nClip);
    event.Write(uint32_t(std::max(nStock, 0)));
    event.Write(uint32_t(std::max(pClip->ammo_count, 0)));
    event.Write(GameNow());
    GetOwner().SendEvent(event);
}

void NetWeaponSyncObject::SendClipCounts()
{
    if (!m_pWeapon)
        return;
    net::BitStream event;
    BeginEvent(event, kClipCounts);
    // The first byte means different things by direction: the request marker from a client, the
    // number of clips from the server, followed by 16 bits for each clip.
    if (IsClient()) {
        event.Write(kCountRequest);
    } else {
        event.Write(uint8_t(m_pWeapon->GetClipCount()));
        for (uint32_t i = 0; i < m_pWeapon->GetClipCount(); ++i)
            event.Write(uint16_t(std::clamp(m_pWeapon->GetClip(i)->ammo_count, 0, 65535)));
    }
    GetOwner().SendEvent(event);
}

// DeserializeAt calls this when a state arrives for the player's own gun, so the aim goes out at
// the pace of incoming states. Rates are converted as in Serialize: 90 degrees per second travels
// as about 1.57.
void NetWeaponSyncObject::SendAim()
{
    if (!m_pWeapon)
        return;
    const CTurettObject& turret = *m_pWeapon->GetTurret();
    net::BitStream event;
    BeginEvent(event, kAim);
    Msg::writeFloat3(event, turret.GetAimPoint());
    event.Write(turret.GetYawSpeed() * kDegreesToRadians);
    event.Write(turret.GetPitchSpeed() * kDegreesToRadians);
    GetOwner().SendEvent(event);
}

// ---- receiving --------------------------------------------------------------------

void NetWeaponSyncObject::HandleEvent(uint8_t nKind, net::BitStream& in, const net::Address&, uint32_t nEventTime)
{
    switch (nKind) {
    case kShot:
        HandleShot(in);
        break;
    case kClipState:
        HandleClipState(in);
        break;
    case kAim:
        HandleAim(in, nEventTime);
        break;
    case kClipCounts:
        HandleClipCounts(in);
        break;
    // The byte is still consumed, though nothing depends on it.
    case kUnused: {
        uint8_t nIgnored = 0;
        in.Read(nIgnored);
        break;
    }
    case kBarrelTriggered:
    case kTriggerRequest:
        HandleTrigger(nKind, in);
        break;
    default:
        break;
    }
}

const char* NetWeaponSyncObject::RefuseEvent(uint8_t nKind, const net::BitStream& in) const
{
    // Payloads: device, barrel, counter, time, origin, velocity; clip, stock,
    // count, time; aim point and two rates; the request marker; device,
    // barrel and trigger value.
    uint32_t nPayloadBits = 0;
    // Null means the event is acceptable; otherwise the text gives the reason. A shot adds up to
    // 256 bits and an aim to 160. kUnused has no case here, so a client sending it is refused as
    // unknown.
    switch (nKind) {
    case kShot:
        nPayloadBits = 8 + 8 + 16 + 32 + 96 + 96;
        break;
    case kClipState:
        nPayloadBits = 8 + 32 + 32 + 32;
        break;
    case kAim:
        nPayloadBits = 96 + 32 + 32;
        break;
    case kClipCounts:
        nPayloadBits = 8;
        break;
    case kTriggerRequest:
        nPayloadBits = 8 + 8 + 32;
        break;
    case kBarrelTriggered:
        return "a barrel's trigger, which only the server announces";
    default:
        return "an unknown gun event";
    }
    return NetSyncObject::HasPayload(in, nPayloadBits) ? nullptr : "a gun order of the wrong length";
}

void NetWeaponSyncObject::HandleShot(net::BitStream& in)
{
    uint8_t nDevice = 0, nBarrel = 0;
    uint16_t wCounter = 0;
    float fTime = 0.0f;
    float3 vcOrigin{}, vcVelocity{};
    // Everything is read and checked before the barrel is looked up, so a short or out-of-range
    // message changes nothing.
    if (!in.Read(nDevice) || !in.Read(nBarrel) || !in.Read(wCounter) || !in.Read(fTime) ||
        !Msg::readFloat3(in, vcOrigin) || !Msg::readFloat3(in, vcVelocity) || !IsSaneTime(fTime) ||
        !NetNavalSyncObject::IsSaneVector(vcOrigin, NetNavalSyncObject::kMaxCoordinate) ||
        !NetNavalSyncObject::IsSaneVector(vcVelocity, NetNavalSyncObject::kMaxSpeed))
        return;
    // The player's own shells left here already.
    CWeaponBarrel* pBarrel = FindBarrel(nDevice, nBarrel);
    if (!pBarrel || IsLocallyControlled())
        return;
    if (GetOwner().IsAuthoritative()) {
        // A player's shell is a request: the server's own gun fires it from
        // its muzzle, along its own aim, when its own cool-down allows; the
        // origin and velocity the player gave are not taken. The shell then
        // goes to every client as the server's own.
        pBarrel->TryFire(GameNow());
        return;
    }
    (void)wCounter;
    const float fNow = GameNow();
    // A shot time ahead of the local clock gives 0, and a very late one is capped at kMaxAge. If
    // 0.2 s late is within that cap, the shell starts 0.03 s along its path and is given 0.17 s as
    // already flown.
    const float dt = std::clamp(fNow - fTime, 0.0f, NetSyncObject::kMaxAge);
    pBarrel->FireRemote(fNow, vcOrigin + vcVelocity * (dt * kShotLeadShare), vcVelocity, IsClient(),
                        dt * (1.0f - kShotLeadShare));
}

void NetWeaponSyncObject::HandleClipState(net::BitStream& in)
{
    uint8_t nClip = 0;
    uint32_t nStock = 0, nCount = 0;
    float fTime = 0.0f;
    if (!in.Read(nClip) || !in.Read(nStock) || !in.Read(nCount) || !in.Read(fTime) || !m_pWeapon)
        return;
    if (GetOwner().IsAuthoritative()) {
        // A client's reload request.
        m_pWeapon->ReloadAmmo();
        return;
    }
    CWeaponAmmoClip* pClip = m_pWeapon->GetClip(nClip);
    if (!pClip || nStock > kMaxRounds || nCount > kMaxRounds)
        return;
    // Firing stops before the count is replaced, so the server's number is not set under a running
    // burst.
    m_pWeapon->StopFire(-1);
    // The clip's capacity is the upper limit: 50 rounds sent for a clip of 30 become 30.
    pClip->ammo_count = int32_t(std::min<uint32_t>(nCount, pClip->capacity));
    // A local reload still under way is dropped, since the server's count already settles the
    // clip. The shells are rebuilt after the new count is in place.
    pClip->CancelReload();
    pClip->RebuildShells();
    if (AmmoSourceMap* pStocks = m_pWeapon->GetAmmoStockMap()) {
        if (int32_t(nStock) >= kUnlimitedStock)
            pStocks->Set(pClip->ammo_type, AmmoStock{int32_t(nStock), true});
        else
            pStocks->SetCount(pClip->ammo_type, int32_t(nStock));
    }
}

void NetWeaponSyncObject::HandleAim(net::BitStream& in, uint32_t nEventTime)
{
    float3 P{};
    float fYawRate = 0.0f, fPitchRate = 0.0f;
    if (!Msg::readFloat3(in, P) || !in.Read(fYawRate) || !in.Read(fPitchRate) || !m_pWeapon ||
        !NetNavalSyncObject::IsSaneVector(P, NetNavalSyncObject::kMaxCoordinate) || !std::isfinite(fYawRate) ||
        !std::isfinite(fPitchRate) || std::fabs(fYawRate) > kMaxTurnRate || std::fabs(fPitchRate) > kMaxTurnRate)
        return;
    CTurettObject& turret = *m_pWeapon->GetTurret();
    // The same prediction as in DeserializeAt, but the result is applied at once instead of being
    // spread over a window.
    const float fAge = NetSyncObject::PredictionAge(net::GetTime(), nEventTime);
    const float3 vcAim = PredictAim(P, turret.GetPivotMatrix().Translation(), fYawRate, fPitchRate, fAge);
    // A parked turret keeps its mode even though it is given the new aim point.
    if (turret.GetMode() != CTurettObject::kPark)
        turret.Follow();
    // Both are set because the weapon steers its turret to its own point and would otherwise pull
    // it back to the old one.
    m_pWeapon->SetAimPoint(vcAim);
    turret.AimAt(vcAim);
}

void NetWeaponSyncObject::HandleClipCounts(net::BitStream& in)
{
    uint8_t nCount = 0;
    if (!in.Read(nCount) || !m_pWeapon)
        return;
    // The server answers whatever byte arrives with its full list. A client only stores the list,
    // so the exchange ends there.
    if (GetOwner().IsAuthoritative()) {
        SendClipCounts();
        return;
    }
    // The loop runs over this weapon's own clips, not the count received. A list that ends early
    // leaves the remaining clips as they were.
    for (uint32_t i = 0; i < m_pWeapon->GetClipCount(); ++i) {
        uint16_t wRounds = 0;
        if (!in.Read(wRounds))
            return;
        CWeaponAmmoClip* pClip = m_pWeapon->GetClip(i);
        pClip->ammo_count = int32_t(std::min<uint32_t>(wRounds, pClip->capacity));
    }
}

void NetWeaponSyncObject::HandleTrigger(uint8_t nKind, net::BitStream& in)
{
    uint8_t nDevice = 0, nBarrel = 0;
    float fValue = 0.0f, fHeat = 0.0f;
    if (!in.Read(nDevice) || !in.Read(nBarrel) || !in.Read(fValue) || !IsSaneTime(fValue) || !m_pWeapon)
        return;
    if (nKind == kBarrelTriggered) {
        if (!in.Read(fHeat) || GetOwner().IsAuthoritative())
            return;
        // Clamping alone would let a NaN through, so heat that is not finite becomes 0.
        m_pWeapon->SetHeat(std::isfinite(fHeat) ? std::clamp(fHeat, 0.0f, 1.0f) : 0.0f);
        // The shot is the server's: what it launches here is a copy that
        // waits for the server's projectile of the same key.
        if (CWeaponBarrel* pBarrel = FindBarrel(nDevice, nBarrel))
            pBarrel->FireGranted(fValue);
        return;
    }
    // A client's request: the server's barrel fires if it may, at the
    // server's time (a player's clock sets no cool-down), and its
    // announcement tells every client.
    if (!GetOwner().IsAuthoritative())
        return;
    if (CWeaponBarrel* pBarrel = FindBarrel(nDevice, nBarrel))
        pBarrel->TryFire(GameNow());
}

} // namespace Net
