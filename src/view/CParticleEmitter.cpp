/*
 * Turns an effect's rate curves into single timed spawns and hands them to ParticleServices. Start
 * arms the emitter; each Update then places it, smooths its velocity, queues the particles that
 * fell due since the previous frame and spawns the queue. The Emit methods put bursts into the
 * same fixed-size queue between updates. The emitter and its effect instance point at each other
 * until DropBinding cuts both ends. Update returns false only when a one-shot emitter has run out.
 */
#include "view/CParticleEmitter.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "view/ParticleServices.h"
#include "view/ParticleSound.h"
#include "view/ParticleStream.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

const char CParticleEmitter::TYPEID[] = "CParticleEmitter::TYPEID";

namespace {

// Relaxed access is enough, as no other data is published together with this number.
std::atomic<int32_t> g_nParticleQuality{2};

// A matrix whose rotation-and-scale part is all zero: the parent is hidden
// by collapsing it.
bool IsCollapsedMatrix(const float4x3& m) {
    // Only the first three rows are tested; a hidden parent may still have a position in its
    // translation row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(m.m[r][c]) >= 1e-20f)
                return false;
    return true;
}

// Particles per period emitted from the start of emission to a time: the
// rate curve's area over the period's fraction plus whole periods.
double EmittedUpTo(const KeyCurve& number, double fMultiplier, float fTime, float fStart, float fPeriod,
                   float fCount) {
    // With a constant rate of 10 a period, a period of 2 and a start at 0, time 3 gives p = 1.5:
    // one whole period (10) plus half of one (5) makes 15.
    const float p = (fTime - fStart) / fPeriod;
    float fWhole = fCount;
    float fFrac = 0.0f;
    // Past the last period the total stays at the count of whole periods, so the time beyond the
    // end adds no particles.
    if (p <= fCount) {
        fWhole = std::trunc(p);
        fFrac = p - fWhole;
    }
    return fMultiplier * number.Integrate(fFrac) + fMultiplier * number.Integrate(1.0f) * fWhole;
}

} // namespace

CParticleEmitter::CParticleEmitter(ParticleEffectInstance* pBinding) : m_pBinding(pBinding) {
    m_pTypeId = TYPEID;
    if (m_pBinding) {
        m_pBinding->m_bAlive = 1;
        m_pBinding->m_pEmitter = this;
    }
    // The sound exists only if the effect had one at construction; other methods test m_pSound for
    // this reason.
    if (const ParticleEffectDesc* pEffect = GetEffect(); pEffect && pEffect->sound)
        m_pSound = ParticleSounds::Get().CreateSound();
}

CParticleEmitter::~CParticleEmitter() {
    if (m_pSound) {
        m_pSound->Stop();
        // Taken out of the children before the reset below releases it, so that the child list
        // does not keep it.
        if (m_pSound->Object().GetParent() == this)
            CAbstract3DObject::DetachChild(&m_pSound->Object());
        m_pSound.reset();
    }
    DropBinding();
}

void CParticleEmitter::DropBinding() noexcept {
    // A second call finds no binding and does nothing.
    if (!m_pBinding)
        return;
    m_pBinding->m_bAlive = 0;
    m_pBinding->m_pEmitter = nullptr;
    m_pBinding = nullptr;
}

void CParticleEmitter::SetQuality(int32_t nQuality) noexcept {
    g_nParticleQuality.store(nQuality, std::memory_order_relaxed);
}

int32_t CParticleEmitter::GetQuality() noexcept {
    return g_nParticleQuality.load(std::memory_order_relaxed);
}

CParticleEmitter::QualityFactors CParticleEmitter::GetQualityFactors(int32_t nQuality) noexcept {
    // Levels above 2 count as 2, and anything below 1, negative numbers too, gets the lowest
    // factors.
    if (nQuality >= 2)
        return {1.0f, 1.0f, 1.0f};
    if (nQuality == 1)
        return {1.0f, 0.9f, 0.9f};
    return {0.5f, 0.7f, 0.6f};
}

const ParticleEffectDesc* CParticleEmitter::GetEffect() const noexcept {
    return m_pBinding ? m_pBinding->m_pEffect : nullptr;
}

float CParticleEmitter::Uniform() {
    return static_cast<float>(os::Random::Next()) * (1.0f / 32767.0f);
}

// A negative time means now. The count is in periods of the effect, not particles. The pending
// restart makes the next full Update take a fresh transform, so that the way from an earlier
// position does not count as movement.
void CParticleEmitter::Start(float fTime, int32_t nCount, bool bOneShot) {
    m_bActive = true;
    m_bRestartPending = true;
    m_fStartTime = fTime < 0.0f ? CurrentFrame().fGameTime : fTime;
    m_nCount = nCount;
    m_bOneShot = bOneShot;
}

// Spawns already in the queue are kept and still go out with the next full Update.
void CParticleEmitter::Stop() {
    m_bActive = false;
    if (m_pSound && m_pSound->IsPlaying())
        m_pSound->Stop();
}

int32_t CParticleEmitter::ReservePendingSpawns(int32_t n) {
    // Grants what still fits: with 3 free places a request for 10 returns 3. The granted places
    // start at the old m_nPending, and the caller must fill them.
    const int32_t nAdded = std::clamp(n, 0, kMaxPendingSpawns - m_nPending);
    m_nPending += nAdded;
    return nAdded;
}

void CParticleEmitter::EmitBurst(float fTime, const float3& vcPosition) {
    const ParticleEffectDesc* pEffect = GetEffect();
    if (!pEffect)
        return;
    const float t = fTime < 0.0f ? CurrentFrame().fGameTime : fTime;
    // The size is tested before a place is reserved, so no place is taken without a layer to fill
    // it. A full queue ends the burst early.
    for (uint32_t i = 0; i < pEffect->particles.GetSize() && ReservePendingSpawns(1) == 1; ++i)
        m_spawns[m_nPending - 1] = ParticleSpawn{static_cast<int32_t>(i), t, vcPosition};
}

void CParticleEmitter::EmitTypeBurst(int32_t nLayer, float fTime, const float3& vcPosition) {
    const ParticleEffectDesc* pEffect = GetEffect();
    // The reservation comes last, because it takes a place that would stay unfilled if a later
    // test failed.
    if (!pEffect || nLayer < 0 || uint32_t(nLayer) >= pEffect->particles.GetSize() || ReservePendingSpawns(1) != 1)
        return;
    m_spawns[m_nPending - 1] = ParticleSpawn{nLayer, fTime < 0.0f ? CurrentFrame().fGameTime : fTime, vcPosition};
}

void CParticleEmitter::EmitLayerByName(const StringA& sName, float fTime, const float3& vcPosition) {
    const ParticleEffectDesc* pEffect = GetEffect();
    if (!pEffect)
        return;
    for (uint32_t i = 0; i < pEffect->particles.GetSize(); ++i) {
        // The comparison ignores case, and only the first layer of that name is emitted.
        if (pEffect->particles[i].name.CompareNoCase(sName.c_str()) != 0)
            continue;
        if (ReservePendingSpawns(1) == 1)
            m_spawns[m_nPending - 1] =
                ParticleSpawn{static_cast<int32_t>(i), fTime < 0.0f ? CurrentFrame().fGameTime : fTime, vcPosition};
        return;
    }
}

CAbstract3DObject* CParticleEmitter::DetachChild(CAbstract3DObject* pChild) {
    CAbstract3DObject* pDetached = CAbstract3DObject::DetachChild(pChild);
    m_pOwnerVessel.Reset();
    return pDetached;
}

int32_t CParticleEmitter::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) {
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    return 0;
}

void CParticleEmitter::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) {
    (void)camera;
    (void)nVisibility;
    (void)nLod;
    (void)bCollect;
}

bool CParticleEmitter::IsVessel(const CAbstract3DObject* pObject) {
    if (!pObject || pObject->GetTypeId() == kNoTypeId)
        return false;
    // Vessels live in a higher library: their type ids are known by text.
    const char* pszType = pObject->GetTypeId();
    return std::strcmp(pszType, "CNavalObject::TYPEID") == 0 || std::strcmp(pszType, "CSubmarine::TYPEID") == 0;
}

DecomposedTransform CParticleEmitter::TakeTransform() const {
    DecomposedTransform transform;
    DecomposeTransform(m_mxWorld, transform);
    // The world matrix is relative to the frame's origin, which shifts in x and z. Adding it back
    // lets transforms from different frames be subtracted even if the origin has moved between
    // them.
    const float3 origin = CurrentFrame().vcOrigin;
    transform.translation.x += origin.x;
    transform.translation.z += origin.z;
    return transform;
}

bool CParticleEmitter::FollowCollapse(const float4x3& mParentWorld) {
    const bool bCollapsed = IsCollapsedMatrix(mParentWorld);
    // Acts only when the state changes. It returns false just in the update that first sees the
    // collapse; after that the emitter is stopped and updates run on without scheduling.
    if (bCollapsed == m_bSuspended)
        return true;
    m_bSuspended = bCollapsed;
    Stop();
    if (bCollapsed)
        return false;
    const ParticleEffectDesc* pEffect = GetEffect();
    // When the parent shows again, emission begins anew from now with the effect's own number of
    // periods, not with the count of the earlier Start.
    Start(-1.0f, pEffect ? pEffect->periods : 1, false);
    return true;
}

void CParticleEmitter::FindOwnerVessel(const ParticleEffectDesc& effect) {
    // A vessel found once is kept, and the search is made only if the lookup is switched on or the
    // effect locks to its owner's rotation.
    if (m_pOwnerVessel || (m_nOwnerLookup == 0 && !(effect.owner_rotation_lock > 0.0001f)))
        return;
    // Looks no higher than the grandparent, which covers an emitter fixed to a part that hangs
    // directly on a vessel.
    if (IsVessel(m_pParent))
        m_pOwnerVessel.Reset(m_pParent);
    else if (m_pParent && IsVessel(m_pParent->GetParent()))
        m_pOwnerVessel.Reset(m_pParent->GetParent());
}

float3 CParticleEmitter::ComputeVelocity() const {
    float fStep = CurrentFrame().fStep;
    // A frame without time would divide by zero; the tiny step keeps its sign.
    if (std::fabs(fStep) < 1e-20f)
        fStep = std::copysign(1e-20f, fStep);
    // Both transforms were stored by earlier calls, so the measured speed is one update behind the
    // present position.
    float3 v = (m_trCurrent.translation - m_trPrevious.translation) / fStep;
    if (m_nOwnerLookup != 0 && m_pOwnerVessel) {
        if (const auto* pVessel = dynamic_cast<const CAbstractInteractiveObject*>(m_pOwnerVessel.Get()))
            v = pVessel->GetAvgVelocity();
    }
    // The new value gets twice the step as its weight: 0.05 s gives 0.1, and from 0.5 s on the old
    // velocity no longer counts.
    const float w = std::min(2.0f * fStep, 1.0f);
    v = v * w + m_vcPrevVelocity * (1.0f - w);
    // 160000 is 400 squared, so a jump faster than 400 counts as standing still. The negated test
    // also catches a velocity that is not a number.
    if (!(LengthSq(v) <= 160000.0f))
        v = float3{};
    return v;
}

void CParticleEmitter::VisitCloudBoxes(const std::function<void(const AABB&)>& visit) const {
    if (!m_pBinding)
        return;
    for (const ParticleStream& stream : m_pBinding->m_streams)
        if (stream.nLiveBatches > 0 && stream.box.m_vcMax.x >= stream.box.m_vcMin.x)
            visit(stream.box);
}

bool CParticleEmitter::HasLiveParticles() const {
    bool bAny = false;
    VisitCloudBoxes([&bAny](const AABB&) { bAny = true; });
    return bAny;
}

bool CParticleEmitter::Update(const float4x3& mParentWorld) {
    const FrameValues& frame = CurrentFrame();
    const CRootObject* pRoot = CRootObject::Current();
    // Returning true keeps the emitter alive, and queued spawns wait until time runs again or the
    // start is reached.
    if ((pRoot && pRoot->IsPaused()) || frame.fGameTime < m_fStartTime)
        return true;
    m_mxWorld = m_mxLocal * mParentWorld;
    // A radius replaces the shown test by the camera's sphere test, where any result but 0 ends
    // the update. Particles due in skipped updates are not made up later, since scheduling looks
    // back one frame only.
    if (m_fVisibilityRadius >= 0.001f) {
        if (frame.pCamera && frame.pCamera->IsSphereVisibleRelative(m_mxWorld.Translation(), m_fVisibilityRadius) != 0)
            return true;
    } else if (!IsShown()) {
        return true;
    }
    if (!FollowCollapse(mParentWorld))
        return true;
    const ParticleEffectDesc* pEffect = GetEffect();
    // Comes after FollowCollapse, so a restart made there takes effect in this same update. Equal
    // transforms give a measured speed of 0.
    if (m_bRestartPending) {
        m_trCurrent = TakeTransform();
        m_trPrevious = m_trCurrent;
        if (pEffect)
            FindOwnerVessel(*pEffect);
        m_bRestartPending = false;
    }
    m_vcVelocity = ComputeVelocity();
    if (m_bActive && pEffect && !Schedule(*pEffect))
        return false;
    // Has to come before SpawnPending, which sets the pending count back to 0.
    if (m_nPending > 0 && m_pSound && pEffect && pEffect->sound)
        UpdateSound(*pEffect->sound);
    SpawnPending();
    UpdateChildren();
    return true;
}

bool CParticleEmitter::Schedule(const ParticleEffectDesc& effect) {
    const FrameValues& frame = CurrentFrame();
    const float fPeriod = m_fPeriodOverride > 0.0f ? m_fPeriodOverride : effect.period_time;
    // Going through unsigned makes a count of -1 into about 4.29 billion periods, which is
    // practically endless.
    const float fCount = static_cast<float>(static_cast<uint32_t>(m_nCount));
    // Measured at the previous frame's time, so the frame in which the end falls still emits: 3
    // periods of 2 s from 0 end at 6, a frame from 5.9 to 6.1 is scheduled, and the next one ends
    // the emission.
    if (fCount * fPeriod <= frame.fPrevGameTime - m_fStartTime) {
        if (m_bOneShot)
            return false;
        Stop();
        return true;
    }
    // A period that is 0, negative or not a number has no positions in it.
    if (m_fStartTime < frame.fGameTime && fPeriod > 0.0f && std::isfinite(fPeriod))
        ScheduleLayers(effect, fPeriod);
    return true;
}

void CParticleEmitter::ScheduleLayers(const ParticleEffectDesc& effect, float fPeriod) {
    const FrameValues& frame = CurrentFrame();
    const QualityFactors quality = GetQualityFactors(GetQuality());
    m_fLifetimeFactor = quality.lifetime;
    m_fShortestLifetime = 0.0f;
    if (const CRootObject* pRoot = CRootObject::Current()) {
        const float s = pRoot->GetTimeScale();
        if (std::fabs(s) >= 0.000001f) {
            // Scales within 0.1 of 2 or 4 choose a value: 1.95 gives 0.21 and 4.05 gives 0.51,
            // while 3 leaves 0.
            if (std::fabs(s - 2.0f) < 0.1f)
                m_fShortestLifetime = 0.21f;
            else if (std::fabs(s - 4.0f) < 0.1f)
                m_fShortestLifetime = 0.51f;
        }
    }
    if (frame.fGameTime < ParticleServices::Get().GetStartTime())
        return;
    const bool bUnderWater = IsUnderWater();
    const float fCount = static_cast<float>(static_cast<uint32_t>(m_nCount));
    const double fMultiplier = static_cast<double>(m_fNumberMultiplier) * quality.number;
    // Below 0 means not measured yet; the first layer with a far distance measures it, and the
    // others share it.
    float fDistance = -1.0f;
    for (uint32_t i = 0; i < effect.particles.GetSize(); ++i) {
        const ParticleDesc& layer = effect.particles[i];
        if (!LayerTakesPart(layer, bUnderWater, fDistance))
            continue;
        // Thins out a layer that has too many live particles, with a cap of 100: 120 live leave a
        // chance of 0.7, 150 of 0.5, 180 of 0.2, and above 200 nothing is emitted. A cap of 0
        // means no limit.
        const float cap = static_cast<float>(layer.max_global) * quality.population;
        const float live = static_cast<float>(layer.live_count.Get());
        if (cap > 0.0f && live > cap) {
            const float fChance = live > 1.7f * cap ? 0.2f : live > 1.3f * cap ? 0.5f : 0.7f;
            if (live > 2.0f * cap || !(Uniform() < fChance))
                continue;
        }
        const double fNow =
            EmittedUpTo(layer.number, fMultiplier, frame.fGameTime, m_fStartTime, fPeriod, fCount);
        const double fPrev =
            EmittedUpTo(layer.number, fMultiplier, frame.fPrevGameTime, m_fStartTime, fPeriod, fCount);
        // A rate that is not a finite number schedules nothing.
        if (!std::isfinite(fNow) || !std::isfinite(fPrev))
            continue;
        // Subtracting truncated running totals carries fractions from frame to frame: going from
        // 2.7 to 3.2 emits one particle, from 3.2 to 3.7 none. Both totals use the same
        // multiplier, so changing it causes no sudden burst.
        const double n = std::trunc(fNow) - std::trunc(fPrev);
        // Capped before the cast, because a double too large for int32_t has no defined result.
        if (n >= 1.0)
            QueueLayer(layer, static_cast<int32_t>(i), static_cast<int32_t>(std::min(n, 1e6)), frame.fPrevGameTime,
                       frame.fGameTime);
    }
}

bool CParticleEmitter::LayerTakesPart(const ParticleDesc& layer, bool bUnderWater, float& fDistance) {
    if (!layer.Has(ParticleDesc::ENABLED) || (layer.camera_mask & 0xF) == 0)
        return false;
    if (layer.Has(ParticleDesc::WATER_DEPENDENT) && bUnderWater != layer.Has(ParticleDesc::UNDER_WATER))
        return false;
    // With a far distance of 100 a layer is left out about half the time at 150 and always beyond
    // 200; 0 or less sets no limit.
    if (layer.far_distance > 0.0f) {
        if (fDistance < 0.0f)
            fDistance = GetDistanceToEye();
        if (fDistance > 2.0f * layer.far_distance)
            return false;
        if (fDistance > layer.far_distance && Uniform() < 0.5f)
            return false;
    }
    return true;
}

void CParticleEmitter::QueueLayer(const ParticleDesc& layer, int32_t nLayer, int32_t n, float fPrev, float fNow) {
    // All places are reserved first, and each skipped particle gives one back. Writing without
    // gaps from the old count makes nWrite and m_nPending meet at the end.
    int32_t nWrite = m_nPending;
    const int32_t k = ReservePendingSpawns(n);
    const bool bSkips = layer.random_skip > 0.0f && std::fabs(layer.random_skip) >= 0.000001f;
    for (int32_t j = 0; j < k; ++j) {
        if (bSkips) {
            const float r = Uniform();
            if (r < layer.random_skip && std::fabs(r - layer.random_skip) >= 0.000001f) {
                --m_nPending;
                continue;
            }
        }
        // Spreads the births evenly over the frame, the last one at its end: two particles between
        // 10.0 and 10.1 get 10.05 and 10.1. Otherwise a moving emitter would leave clumps.
        const float t = fPrev + static_cast<float>(j + 1) * (fNow - fPrev) / static_cast<float>(k);
        m_spawns[nWrite++] = ParticleSpawn{nLayer, t, float3{ParticleSpawn::kAtEmitter, 0.0f, 0.0f}};
    }
}

bool CParticleEmitter::IsUnderWater() const {
    const FrameValues& frame = CurrentFrame();
    if (!frame.pEnvironment)
        return false;
    float3 p = m_mxWorld.Translation() + m_vcWaterTestOffset + frame.vcOrigin;
    // Lowering the point by the offset has the effect of raising the water plane by it.
    p.y -= m_fWaterPlaneOffset;
    return frame.pEnvironment->IsPointUnderWater(p);
}

float CParticleEmitter::GetDistanceToEye() const {
    const FrameValues& frame = CurrentFrame();
    // Without a camera the distance is 0, so no layer is thinned out for being far away.
    if (!frame.pCamera)
        return 0.0f;
    return Length(frame.pCamera->GetEyePosition() - (m_mxWorld.Translation() + frame.vcOrigin));
}

void CParticleEmitter::SpawnPending() {
    ParticleServices& services = ParticleServices::Get();
    for (int32_t i = 0; i < m_nPending; ++i)
        services.Spawn(*this, m_spawns[i]);
    m_nPending = 0;
    // Moved on only after the spawns, which still see the emitter with the pair of transforms its
    // velocity came from.
    m_trPrevious = m_trCurrent;
    m_trCurrent = TakeTransform();
    m_vcPrevVelocity = m_vcVelocity;
    if (m_pBinding) {
        m_pBinding->m_vcPosition = m_trCurrent.translation;
        m_pBinding->m_vcDirection = m_vcVelocity;
    }
}

void CParticleEmitter::UpdateSound(const IParticleSound& effectSound) {
    IParticleSound& sound = *m_pSound;
    // A one-shot sound is loaded only when not ready, then asked on each call with spawns to play
    // when due. A looped one is attached as a child so that it moves along, and is left alone
    // while it plays.
    if (!effectSound.IsLoopedPlayback()) {
        if (!sound.IsReady()) {
            sound.Assign(effectSound);
            sound.PrepareOneShot();
        }
        sound.PlayAtWhenDue(GetPosition());
    } else if (!sound.IsPlaying()) {
        sound.Assign(effectSound);
        if (sound.Object().GetParent() != this)
            AttachChild(&sound.Object());
        sound.PlayLooped();
    }
}

CParticleEmitter* StartParticleEffectAt(const StringA& sName, const float3& vcPoint, CAbstract3DObject* pParent) {
    ParticleServices& services = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = services.FindEffect(sName);
    if (!pEffect)
        return nullptr;
    const float fFar = pEffect->GetFarDistance();
    const ICamera* pCamera = CurrentFrame().pCamera;
    // The point serves only for this distance test. The new emitter is neither placed nor started
    // here; the caller has to do both.
    if (fFar > 0.01f && pCamera && Length(pCamera->GetEyePosition() - vcPoint) > fFar)
        return nullptr;
    return services.CreateEmitter(pParent, pEffect, 0);
}

CParticleEmitter* StartObjectParticleEffect(CAbstract3DObject* pOwner, const StringA& sName, const float3& vcScale,
                                            const float3& vcPosition, int32_t nCount) {
    if (!pOwner || sName.IsEmpty())
        return nullptr;
    ParticleServices& services = ParticleServices::Get();
    const ParticleEffectDesc* pEffect = services.FindEffect(sName);
    if (!pEffect)
        return nullptr;
    CParticleEmitter* pEmitter = services.CreateEmitter(pOwner->GetRoot(), pEffect, 0);
    if (!pEmitter)
        return nullptr;
    // The matrix holds scale and position without rotation. Once attached below, the emitter has
    // them in the owner's frame.
    pEmitter->SetLocalMatrix(float4x3{float3{vcScale.x, 0.0f, 0.0f}, float3{0.0f, vcScale.y, 0.0f},
                                      float3{0.0f, 0.0f, vcScale.z}, vcPosition});
    pOwner->AttachChild(pEmitter);
    // Started as one-shot, so Update reports the end by returning false once the periods are over.
    pEmitter->Start(-1.0f, nCount, true);
    return pEmitter;
}
