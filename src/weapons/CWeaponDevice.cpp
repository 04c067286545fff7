/*
 * Drives the firing cycle on a timeline of events: callers only leave a shot count in m_nRequest,
 * and Update compares it with the state, then works off every event whose time has passed. The
 * barrels and m_orders run in parallel, so entry n of the orders holds the next shot time of
 * barrel n. m_fEventTime is the one clock shared by the steps, and each step that starts a phase
 * also sets when the next one is due. After loading, Bind must run before firing, because
 * readiness and ammunition are judged through the barrels' clips.
 */
#include "weapons/CWeaponDevice.h"

#include "config/FrameValues.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace devicedetail {

// In seconds of game time; an order this close to the event time counts as due, so a rounding
// difference does not put off a shot.
constexpr float kDueEpsilon = 0.000001f;

float Now() { return CurrentFrame().fGameTime; }

} // namespace devicedetail

CWeaponDevice::CWeaponDevice(CWeaponObject* pWeapon) : m_pWeapon(pWeapon) {}

CWeaponDevice::~CWeaponDevice()
{
    // The device owns its barrels. The clips in m_clips are only listed here and belong to the
    // weapon.
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        delete m_barrels[i];
}

EdaxStruct* CWeaponDevice::CreateItem(const StringA& sClassId)
{
    StringA sKey = sClassId;
    sKey.MakeLower();
    // Any other class yields null, which leaves an empty place in the list for LoadXml to take
    // out.
    return sKey == "barrel" ? new CWeaponBarrel(this) : nullptr;
}

void CWeaponDevice::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, barrel_sync_delay, "barrel_sync_delay");
    RecordField(ar, static_cast<EdaxStruct&>(pull_trigger_ani), "pull_trigger_ani");
    RecordField(ar, static_cast<EdaxStruct&>(rest_trigger_ani), "rest_trigger_ani");
    RecordField(ar, m_barrels, "barrel");
    RecordField(ar, state, "state");
    RecordField(ar, firing, "firing");
}

void CWeaponDevice::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // A class without a kind ends the list with an empty place.
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        if (!m_barrels[i])
            m_barrels.RemoveAt(i);
    // Transfer carries the state as well, so whatever it read is overwritten here and the device
    // starts from rest.
    state = kIdle;
    m_orders.Clear();
    for (uint32_t i = 0; i < m_barrels.GetSize(); ++i) {
        m_barrels[i]->SetIndex(static_cast<int32_t>(i));
        m_orders.AddTail(BarrelOrder{});
    }
}

void CWeaponDevice::AddBarrel(CWeaponBarrel* pBarrel)
{
    // The number is taken before the barrel is added: with two barrels present the new one gets 2,
    // its own place in the list.
    pBarrel->SetIndex(static_cast<int32_t>(m_barrels.GetSize()));
    m_barrels.Add(pBarrel);
    m_orders.AddTail(BarrelOrder{});
}

void CWeaponDevice::Bind()
{
    // Emptied first, so that a second Bind does not pile new entries on the old ones.
    m_clips.SetSize(0);
    for (CWeaponBarrel* pBarrel : m_barrels)
        pBarrel->BindClip();
    m_bNeedsParking = std::any_of(m_clips.begin(), m_clips.end(),
                                  [](const CWeaponAmmoClip* pClip) { return pClip && pClip->need_parking; });
}

float CWeaponDevice::GetNextFireTime(uint32_t n) const
{
    return n < m_orders.GetSize() ? m_orders.At(n).fNextFireTime : 0.0f;
}

// ---- requests ------------------------------------------------------------------

bool CWeaponDevice::IsManned() const
{
    // A weapon without a team counts as manned, and so does a device without a weapon.
    CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr;
    return !pTeam || pTeam->AreDeviceSlotsReady(0, m_nIndex);
}

void CWeaponDevice::StartFire()
{
    // An unmanned device ignores the call and keeps its earlier request. Continuous fire is just a
    // very large count, which FireDueBarrels reduces like any other.
    if (IsManned())
        m_nRequest = kContinuous;
}

void CWeaponDevice::FireOnce()
{
    if (IsManned())
        m_nRequest = 1;
}

void CWeaponDevice::RequestShots(int32_t n)
{
    // Replaces the pending count and does not add to it: asking for 3 while 2 are left gives 3.
    if (IsManned())
        m_nRequest = n;
}

void CWeaponDevice::ResetBarrels()
{
    // Rocket launchers keep the states of their barrels when fire stops.
    if (m_pWeapon && m_pWeapon->isRocketLauncher())
        return;
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        m_barrels[i]->SetState(CWeaponBarrel::kIdle);
}

void CWeaponDevice::StopFire()
{
    // Only the request is cleared here. The trigger itself is let go by the next Update, which
    // finds a pulling or firing device with nothing requested.
    m_nRequest = 0;
    ResetBarrels();
}

bool CWeaponDevice::IsReady() const
{
    if (m_nRequest != 0 || state != kIdle)
        return false;
    // One barrel that could fire at once is enough; the others may be busy or empty.
    return std::any_of(m_barrels.begin(), m_barrels.end(), [](const CWeaponBarrel* pBarrel) {
        const CWeaponAmmoClip* pClip = pBarrel->GetClip();
        return pBarrel->IsIdle() && pClip && pClip->IsIdle() && pClip->HasShot();
    });
}

bool CWeaponDevice::HasAmmo() const
{
    // Weaker than IsReady: a busy barrel or a clip that is not idle still counts, as long as the
    // barrel is not jammed and the clip has a shot.
    return std::any_of(m_barrels.begin(), m_barrels.end(), [](const CWeaponBarrel* pBarrel) {
        return !pBarrel->IsJammed() && pBarrel->GetClip() && pBarrel->GetClip()->HasShot();
    });
}

float3 CWeaponDevice::GetFireDirection() const
{
    float3 vcSum{};
    for (const CWeaponBarrel* pBarrel : m_barrels)
        vcSum = vcSum + pBarrel->GetMuzzleForward();
    // The lower bound on the length avoids a division by zero: with no barrels, or muzzles that
    // cancel out, the result is a zero vector.
    const float fLength = std::sqrt(LengthSq(vcSum));
    return vcSum * (1.0f / std::max(fLength, 1e-20f));
}

float CWeaponDevice::GetFireInterval() const
{
    // The first barrel with a usable rate speaks for the device. Rates are per minute, so 600
    // gives 60 / 600 = 0.1 seconds.
    for (const CWeaponBarrel* pBarrel : m_barrels)
        if (pBarrel->GetFiringRate() > 0.1f)
            return 60.0f / pBarrel->GetFiringRate();
    return 0.1f;
}

float CWeaponDevice::GetMuzzleSpeed() const
{
    for (const CWeaponBarrel* pBarrel : m_barrels)
        if (pBarrel->GetMuzzleSpeed() > 0.1f)
            return pBarrel->GetMuzzleSpeed();
    return 0.0f;
}

void CWeaponDevice::DetachBarrelEffects()
{
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        m_barrels[i]->DetachEffects();
}

void CWeaponDevice::ReBindBarrels()
{
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        m_barrels[i]->ResolveLocators();
}

// ---- the state machine -----------------------------------------------------------

void CWeaponDevice::PullTrigger(float t)
{
    if (CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr; pMesh && !pull_trigger_ani.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{t, pull_trigger_ani.duration, 0, 0, pull_trigger_ani.ani.c_str(), -1});
    state = kPulling;
    // The duration counts even if no animation could be played. Pulled at 10.0 with 0.2 seconds,
    // the device begins firing at 10.2.
    m_fEventTime = t + pull_trigger_ani.duration;
    if (CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr)
        pTeam->OnTriggerPulled(m_nIndex, t, pull_trigger_ani.duration);
}

void CWeaponDevice::ReleaseTrigger(float t)
{
    if (CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr; pMesh && !rest_trigger_ani.ani.IsEmpty())
        pMesh->PlayAnimation(PlayAnimationDesc{t, rest_trigger_ani.duration, 0, 0, rest_trigger_ani.ani.c_str(), -1});
    m_fEventTime = t + rest_trigger_ani.duration;
    state = kReleasing;
    // Takes the frame's time, not t, since Update passes the pending event time, which may differ
    // from it.
    m_fReleaseStart = devicedetail::Now();
    if (CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr)
        pTeam->OnTriggerReleased(m_nIndex, t, rest_trigger_ani.duration);
}

void CWeaponDevice::BeginFiring(float t)
{
    const uint32_t nBarrels = m_barrels.GetSize();
    // The value nBarrels means that no barrel is ready; the orders then simply follow the barrel
    // numbers.
    uint32_t nFirst = nBarrels;
    for (uint32_t i = 0; i < nBarrels; ++i) {
        const CWeaponAmmoClip* pClip = m_barrels[i]->GetClip();
        if (m_barrels[i]->IsIdle() && pClip && pClip->IsIdle() && pClip->HasShot()) {
            nFirst = i;
            break;
        }
    }
    m_orders.BuildIndex();
    for (uint32_t n = 0; n < nBarrels && n < m_orders.GetSize(); ++n) {
        // Barrel nFirst leads; the ones before it follow after the last.
        const uint32_t nStep = nFirst < nBarrels ? (n + nBarrels - nFirst) % nBarrels : n;
        // With three barrels, nFirst 1 and a delay of 0.5, barrel 1 fires at t, barrel 2 at t +
        // 0.5 and barrel 0 at t + 1.0.
        m_orders.At(n).fNextFireTime = t + static_cast<float>(nStep) * barrel_sync_delay;
    }
    state = kFiring;
    FireDueBarrels(t);
}

void CWeaponDevice::FireDueBarrels(float t)
{
    // A far limit that the orders below pull nearer; it stands if there are none.
    float fNext = m_fEventTime + 1000.0f;
    const bool bTorpedo = m_pWeapon && m_pWeapon->isTorpedoLauncher();
    m_orders.BuildIndex();
    const uint32_t nOrders = std::min(m_orders.GetSize(), m_barrels.GetSize());
    for (uint32_t n = nOrders; n-- > 0;) {
        BarrelOrder& order = m_orders.At(n);
        if (!(order.fNextFireTime < t || std::fabs(order.fNextFireTime - t) < devicedetail::kDueEpsilon)) {
            fNext = std::min(fNext, order.fNextFireTime);
            continue;
        }
        CWeaponBarrel* pBarrel = m_barrels[n];
        const CWeaponAmmoClip* pClip = pBarrel->GetClip();
        if (!pBarrel->IsIdle() || !pClip || !pClip->IsIdle() || !pClip->HasShot()) {
            // Moved up to the frame's time, so the catch-up loop in Update ends and the barrel is
            // tried again in a later frame.
            order.fNextFireTime = devicedetail::Now() + devicedetail::kDueEpsilon;
        } else {
            pBarrel->TryFire(t);
            // Counted from the event time, so the rate does not drift with the frame length: a
            // shot at 5.0 with an interval of 0.1 is followed by one at 5.1.
            order.fNextFireTime = t + pBarrel->GetShotInterval();
            if (bTorpedo) {
                // Torpedoes are counted one by one: with a request of 2 and four tubes due, two
                // are launched and the loop stops.
                if (m_nRequest > 0)
                    --m_nRequest;
                if (m_nRequest == 0) {
                    fNext = std::min(fNext, order.fNextFireTime);
                    break;
                }
            }
        }
        fNext = std::min(fNext, order.fNextFireTime);
    }
    // For other weapons a whole pass costs one, however many barrels fired in it.
    if (!bTorpedo && m_nRequest > 0)
        --m_nRequest;
    m_fEventTime = fNext;
}

void CWeaponDevice::OnOutOfAmmo()
{
    StopFire();
    state = kWaitingForAmmo;
    const float fNow = devicedetail::Now();
    for (CWeaponBarrel* pBarrel : m_barrels)
        if (pBarrel->IsJammed())
            pBarrel->StartRecovery(fNow);
}

void CWeaponDevice::BeginReloadWait()
{
    ReleaseTrigger(devicedetail::Now());
    // Must follow ReleaseTrigger, which sets the releasing state. The event is then pushed far
    // away, so nothing happens until Update pulls it back.
    state = kOutOfAmmo;
    m_fEventTime += kNoEvent;
    if (m_pWeapon)
        m_pWeapon->GetTurret()->SetMode(CTurettObject::kPark);
}

void CWeaponDevice::UpdateBarrels(float t)
{
    for (uint32_t i = m_barrels.GetSize(); i-- > 0;)
        m_barrels[i]->Update(t);
}

void CWeaponDevice::Update(float fNow)
{
    if (state == kWaitingForAmmo) {
        const bool bAllLoaded = std::all_of(m_barrels.begin(), m_barrels.end(), [](const CWeaponBarrel* pBarrel) {
            return !pBarrel->IsJammed() && pBarrel->GetClip() && pBarrel->GetClip()->HasShot();
        });
        if (m_barrels.GetSize() > 0 && !bAllLoaded) {
            UpdateBarrels(fNow);
            return;
        }
        state = kIdle;
    }
    // Relies on the numeric order of the states: idle, pulling, releasing and firing all lie at or
    // below kFiring.
    if (state <= kFiring && !HasAmmo()) {
        BeginReloadWait();
        return;
    }
    // The loop below takes events strictly before fNow, so the largest float under it makes the
    // out-of-ammo step due in this very update. A device that needs parking waits until its turret
    // reports that it is aimed.
    if (state == kOutOfAmmo && (!m_bNeedsParking || (m_pWeapon && m_pWeapon->GetTurret()->IsAimed())))
        m_fEventTime = std::nextafter(fNow, -INFINITY);
    if (state == kIdle && m_nRequest != 0)
        PullTrigger(fNow);
    else if ((state == kPulling || state == kFiring) && m_nRequest == 0)
        ReleaseTrigger(m_fEventTime);
    // Several events can fall into one frame: with shots every 0.05 seconds, a frame of 0.1
    // handles about two. Barrels are brought up to the event's time first, because the steps ask
    // whether they are idle.
    while (m_fEventTime < fNow && state != kIdle) {
        UpdateBarrels(m_fEventTime);
        switch (state) {
        case kPulling:
            BeginFiring(m_fEventTime);
            break;
        case kFiring:
            FireDueBarrels(m_fEventTime);
            break;
        case kReleasing:
        case kWaitingForAmmo:
            // A request still pending is taken up by the next Update, as the check for it stands
            // before the loop.
            state = kIdle;
            break;
        case kOutOfAmmo:
            OnOutOfAmmo();
            break;
        default:
            state = kIdle;
            break;
        }
    }
    UpdateBarrels(fNow);
    CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr;
    if (pTeam && !pTeam->AreDeviceSlotsReady(0, m_nIndex)) {
        // When the crew is no longer in place the request is dropped, and the next Update lets go
        // of a trigger still held.
        m_nRequest = 0;
        ResetBarrels();
    }
}
