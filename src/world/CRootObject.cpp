/*
 * Drives one scene per frame: it turns real time into game time, applies queued tree changes,
 * updates the children and fires due timers. Real and game time are tied by the clock's offset, so
 * pausing, scaling and capping all come down to moving that offset. Attach and detach calls made
 * outside the logic window wait in two lists until the next Update. Queued objects point back at
 * the root, so the lists are emptied through TakePending, which clears that link. Picking and
 * rectangle selection read the current frame's camera.
 */
#include "world/CRootObject.h"
#include "world/RootExplosions.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/PhysOwner.h"
#include "physics/PhysicsAPI.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kRootObjectLogSource = "3DENGINE\\RootObject";

constexpr float kRootPickDistance = 100000.0f;

// A screen position in percent as device coordinates (y down on the screen).
float2 RootPercentToDevice(float fX, float fY)
{
    // Maps 0..100 to -1..1: 50 gives 0 and 75 gives 0.5. Since y still grows downwards, whoever
    // uses the result must flip it.
    return {fX * 2.0f * 0.01f - 1.0f, fY * 2.0f * 0.01f - 1.0f};
}

// A device point at a depth through an inverse view-projection; a w too
// small to divide by keeps its sign at 1e-20.
float3 RootUnprojectDevicePoint(const float2& vcDevice, float fDepth, const float4x4& mInverse)
{
    // The y sign is flipped here to match the upward device axis; the division by w below undoes
    // the perspective.
    const float4 h = Transform(float4(vcDevice.x, -vcDevice.y, fDepth, 1.0f), mInverse);
    float w = h.w;
    if (std::fabs(w) < 1e-20f)
        w = w < 0.0f ? -1e-20f : 1e-20f;
    return {h.x / w, h.y / w, h.z / w};
}

} // namespace

const char CRootObject::TYPEID[] = "CRootObject::TYPEID";

CRootObject::CRootObject()
{
    m_pTypeId = TYPEID;
    m_sName = kDefaultName;
    // A new root stands paused at 0.01 until it is resumed.
    m_clock.fTime = 0.01f;
    m_clock.fPrevTime = 0.0001f;
    m_clock.fStep = 0.0099f;
    m_clock.fOffset = CurrentFrame().fRealTime;
    m_clock.bPaused = true;
    m_pendingAttach.reserve(16);
    m_pendingDetach.reserve(16);
    m_markedChronometers.reserve(8);
    m_dueChronometers.reserve(8);
}

CRootObject::~CRootObject()
{
    WorldParticles::Get().OnRootDestroyed(*this);
    m_lights.Clear();
    m_triggers.Release();
    // Clears the back link of each queued object, so one that outlives this root is not left
    // pointing at it.
    ClearPending(m_pendingAttach);
    ClearPending(m_pendingDetach);
    // Another root may have been bound in the meantime, and its binding must stay.
    if (CurrentFrame().pRoot == this)
        CurrentFrame().Unbind();
}

CRootObject* CRootObject::Current()
{
    return dynamic_cast<CRootObject*>(CurrentFrame().pRoot);
}

// ---- The clock --------------------------------------------------------------

float CRootObject::StepLimit()
{
    const PhysicsAPI& physics = PhysicsAPI::Instance();
    // The longest time physics can work off in one frame: 5 steps of 0.02 would give 0.1.
    return static_cast<float>(physics.GetMaxSteps()) * physics.GetStep();
}

void CRootObject::ApplyTimeCurves()
{
    // Drops ended curves from the front and stops at the first that still runs. Once none is left,
    // the time scale keeps the last value it was given.
    while (!m_timeCurves.empty() && m_timeCurves.begin()->GetEndTime() < m_clock.fTime)
        m_timeCurves.erase(m_timeCurves.begin());
    if (m_timeCurves.empty())
        return;
    const TimeCurve& curve = *m_timeCurves.begin();
    // The front curve takes hold one spacing before its first point: with a first time of 10 and a
    // spacing of 0.5, from 9.5 on.
    if (m_clock.fTime >= curve.GetFirstTime() - curve.GetSpacing())
        m_fTimeScale = curve.Evaluate(CurrentFrame().fRealTime);
}

void CRootObject::AdvanceClock()
{
    ApplyTimeCurves();
    const float fRealTime = CurrentFrame().fRealTime;
    SceneClock& c = m_clock;
    // The offset is left alone while paused, which is why Resume has to rebuild it. The step stays
    // at kPausedStep instead of zero.
    if (c.bPaused && !c.bRenderSkip) {
        c.fPrevTime = c.fTime;
        c.fStep = kPausedStep;
        return;
    }
    c.fPrevTime = c.fTime;
    // Moves on by a fixed step whatever real time did, even on a paused clock, and ties the offset
    // to the new time so that leaving this mode causes no jump.
    if (c.bRenderSkip) {
        c.fTime += kRenderSkipStep;
        c.fStep = kRenderSkipStep;
        c.fOffset = fRealTime - c.fTime;
        return;
    }
    // The bracket is the real time since the last advance, as the offset was then real minus game
    // time. With previous time 10, offset 5, real time 15.02 and scale 0.5, the step is 0.01, the
    // time 10.01 and the new offset 5.01.
    c.fStep = (fRealTime - c.fOffset - c.fPrevTime) * m_fTimeScale;
    c.fTime = c.fPrevTime + c.fStep;
    c.fOffset = fRealTime - c.fTime;
    // Raised only after the time is set, so the floor affects users of the step and not the
    // clock's time.
    c.fStep = std::max(c.fStep, kPausedStep);
    const float fLimit = StepLimit();
    // A network game takes a long step whole. Elsewhere the surplus goes into the offset: a step
    // of 0.3 with a limit of 0.1 adds 0.2 to it, so the next frame does not try to catch up.
    if (c.fStep > fLimit && !WorldServices::Get().IsNetworkGame()) {
        // The game runs slower than real time rather than jumping.
        c.fOffset += c.fTime - (c.fPrevTime + fLimit);
        c.fTime = c.fPrevTime + fLimit;
        c.fStep = fLimit;
    }
}

void CRootObject::ResetClock()
{
    if (m_clock.bFixedTime)
        return;
    // Back to the starting values, but with the offset matched to the time at once. The paused
    // flag and the time scale are not touched.
    m_clock.fTime = 0.01f;
    m_clock.fPrevTime = 0.0001f;
    m_clock.fStep = 0.0099f;
    m_clock.fOffset = CurrentFrame().fRealTime - 0.01f;
}

void CRootObject::SetGameTime(float fTime)
{
    m_clock.fTime = fTime;
    // Previous and current time are made equal and the offset follows, so the next advance
    // measures from the new time and the jump never shows up as a step.
    m_clock.fPrevTime = fTime;
    m_clock.fOffset = CurrentFrame().fRealTime - fTime;
    PhysicsAPI::Instance().ResetClock();
}

void CRootObject::Pause()
{
    if (m_clock.bFixedTime)
        return;
    m_clock.bPaused = true;
    PlayClickSound();
    WorldServices::Get().SetSoundTimeScale(0.0f);
}

void CRootObject::Resume()
{
    if (m_clock.bFixedTime)
        return;
    // Without a new offset the whole pause would count as elapsed time in the next advance.
    m_clock.fOffset = CurrentFrame().fRealTime - m_clock.fTime;
    m_clock.fPrevTime = m_clock.fTime - kResumeStep;
    m_clock.fStep = kResumeStep;
    m_clock.bPaused = false;
    WorldServices::Get().SetSoundTimeScale(1.0f);
    PlayClickSound();
}

void CRootObject::SetTimeScale(float fScale)
{
    if (m_clock.bFixedTime || !std::isfinite(fScale))
        return;
    // The cap applies to upward requests only: with a maximum of 2, asking for 5 gives 2 and
    // asking for 0.5 gives 0.5.
    m_fTimeScale = std::min(fScale, m_fMaxTimeScale);
}

void CRootObject::LimitTimeScale(float fMax)
{
    if (!std::isfinite(fMax))
        return;
    m_fMaxTimeScale = fMax;
    // A lower cap takes effect at once, but raising it later does not bring back the scale it cut.
    m_fTimeScale = std::min(m_fTimeScale, fMax);
}

bool CRootObject::AddTimeCurve(const TimeCurve& curve)
{
    if (m_clock.bFixedTime)
        return false;
    // A NaN from a curve would pass through the time scale into the clock's time and stay there,
    // since each time is built on the one before.
    if (!curve.IsFinite()) {
        Logger::Instance().Log(Logger::Error, kRootObjectLogSource, __LINE__,
                               "Time curve refused: a point is not a finite number");
        return false;
    }
    m_timeCurves.insert(curve);
    return true;
}

CAbstractInteractiveObject* CRootObject::CreateExplosion(const float3& vcPosition, float fPower, int32_t nKind)
{
    return RootExplosions::Get().CreateExplosion(*this, vcPosition, fPower, nKind);
}

void CRootObject::PlayClickSound()
{
    if (m_pMission)
        WorldServices::Get().PlayInterfaceSound(m_pMission, kClickSound);
}

void CRootObject::CreateExplosion(const StringA& sAmmo, const float3& vcPosition, int32_t nKind,
                                  CAbstract3DObject* pSource)
{
    RootExplosions::Get().CreateExplosion(*this, sAmmo, vcPosition, nKind, pSource);
}

// ---- Lights and camera passes ---------------------------------------------

void CRootObject::AddLight(CLight* pLight)
{
    if (pLight)
        m_lights.AddTail(pLight);
}

void CRootObject::RemoveLight(CLight* pLight)
{
    for (auto it = m_lights.begin(); it != m_lights.end(); ++it) {
        // Takes out the first match only and returns at once, as the iterator is no longer valid
        // after the erase. An unlisted light changes nothing.
        if (*it == pLight) {
            m_lights.Erase(it.GetNode());
            return;
        }
    }
}

int32_t CRootObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    // A root that shares no layer bit with the camera's pass keeps its whole tree out of that
    // pass.
    if ((m_dwLayerMask & camera.GetPassFlags()) == 0)
        return 0;
    return CAbstract3DObject::AddToRenderCycle(camera, nVisibility, -1);
}

float CRootObject::GetDistanceToCamera(ICamera& camera)
{
    // Also the upper bound of the result: a root without children, or with all of them farther
    // away, reports 1000.
    float fDistance = 1000.0f;
    for (uint32_t i = 0; i < m_children.GetSize(); ++i)
        fDistance = std::min(fDistance, m_children[i]->GetDistanceToCamera(camera));
    return fDistance;
}

void CRootObject::BeginRender(ICamera& camera)
{
    signalRender.Emit(this, &camera, m_sunLight);
    m_bRendering = true;
}

// ---- Deferred attach and detach -------------------------------------------

void CRootObject::AddPending(std::vector<PendingObject>& list, CAbstract3DObject* pObject)
{
    // The back link lets the object know which root has it queued; TakePending is its counterpart.
    pObject->m_pQueuingRoot = this;
    list.push_back(PendingObject{pObject});
}

CAbstract3DObject* CRootObject::TakePending(PendingObject& entry) noexcept
{
    CAbstract3DObject* pObject = entry.pObject;
    // The slot is emptied, not erased, so loops that walk the list by index keep their place. A
    // second take of the same slot yields null.
    entry.pObject = nullptr;
    if (pObject)
        pObject->m_pQueuingRoot = nullptr;
    return pObject;
}

void CRootObject::ForgetQueued(CAbstract3DObject* pObject) noexcept
{
    for (PendingObject& e : m_pendingAttach)
        if (e.pObject == pObject)
            e.pObject = nullptr;
    for (PendingObject& e : m_pendingDetach)
        if (e.pObject == pObject)
            e.pObject = nullptr;
    // The object may be a child as well as queued, so it is dropped from the tree too.
    DropChild(pObject);
}

bool CRootObject::RemovePending(std::vector<PendingObject>& list, const CAbstract3DObject* pObject)
{
    for (PendingObject& e : list) {
        if (e.pObject == pObject && pObject) {
            TakePending(e);
            return true;
        }
    }
    return false;
}

void CRootObject::ClearPending(std::vector<PendingObject>& list)
{
    for (PendingObject& e : list)
        TakePending(e);
    list.clear();
}

bool CRootObject::IsPendingAttach(const CAbstract3DObject* pObject) const noexcept
{
    return pObject && std::any_of(m_pendingAttach.begin(), m_pendingAttach.end(),
                                  [pObject](const PendingObject& e) { return e.pObject == pObject; });
}

bool CRootObject::IsPendingDetach(const CAbstract3DObject* pObject) const noexcept
{
    return pObject && std::any_of(m_pendingDetach.begin(), m_pendingDetach.end(),
                                  [pObject](const PendingObject& e) { return e.pObject == pObject; });
}

void CRootObject::AttachChild(CAbstract3DObject* pChild)
{
    // Prevents double entries. An object waiting to be detached is also turned away here, so its
    // detachment stands.
    if (!pChild || IsPendingAttach(pChild) || IsPendingDetach(pChild) || pChild->GetParent() == this)
        return;
    // Checked before queuing, so a cycle is refused during this call and never reaches the pending
    // list.
    if (IsSelfOrAncestor(pChild)) {
        CAbstract3DObject::AttachChild(pChild);  // refused there, with its logged line
        return;
    }
    // During logic or release the tree may change directly; otherwise the child waits for
    // ApplyPendingAttachments.
    if (CurrentFrame().bInLogic || m_bReleasing)
        CAbstract3DObject::AttachChild(pChild);
    else
        AddPending(m_pendingAttach, pChild);
}

CAbstract3DObject* CRootObject::DetachChild(CAbstract3DObject* pChild)
{
    if (!pChild)
        return nullptr;
    // The child being released right now also counts as immediate, since it cannot wait for the
    // next update.
    const bool bNow = CurrentFrame().bInLogic || m_bReleasing || pChild == ChildInRelease();
    if (IsPendingDetach(pChild)) {
        // Inside the window a detachment that waits is done at once.
        if (!bNow)
            return nullptr;
        RemovePending(m_pendingDetach, pChild);
        return DetachChildNow(pChild);
    }
    // An attachment that has not happened yet is simply cancelled, and null says that no child was
    // detached.
    if (RemovePending(m_pendingAttach, pChild))
        return nullptr;
    if (bNow)
        return DetachChildNow(pChild);
    if (pChild->GetParent() != this)
        return nullptr;
    // The returned pointer means the request was accepted; the object remains a child until the
    // next update applies it.
    AddPending(m_pendingDetach, pChild);
    return pChild;
}

void CRootObject::ApplyPendingAttachments()
{
    // By index: an OnAttached hook may queue more, which wait for the next update.
    const size_t nCount = m_pendingAttach.size();
    for (size_t i = 0; i < nCount; ++i) {
        if (CAbstract3DObject* pObject = TakePending(m_pendingAttach[i]))
            AttachChildNow(pObject);
    }
    // Erases just the entries handled above: with 3 at the start and 1 added by a hook, the fourth
    // moves to the front and waits.
    m_pendingAttach.erase(m_pendingAttach.begin(), m_pendingAttach.begin() + static_cast<std::ptrdiff_t>(nCount));
}

void CRootObject::ApplyPendingDetachments()
{
    const size_t nCount = m_pendingDetach.size();
    for (size_t i = 0; i < nCount; ++i) {
        CAbstract3DObject* pObject = TakePending(m_pendingDetach[i]);
        // Gone already: an object that stayed after its release was let go then.
        if (!pObject || pObject->GetParent() != this)
            continue;
        // The object gets one last update while still in the tree. Its result is held back so that
        // Release comes after the detachment.
        const bool bAlive = pObject->Update(m_mxWorld);
        DetachChildNow(pObject);
        if (!bAlive)
            pObject->Release();
    }
    m_pendingDetach.erase(m_pendingDetach.begin(), m_pendingDetach.begin() + static_cast<std::ptrdiff_t>(nCount));
}

// ---- Timers ---------------------------------------------------------------

Chronometer* CRootObject::CreateChronometer()
{
    // The timer is later found by this address, so the container must never move its elements.
    return &m_chronometers.emplace_back(WorldServices::Get().GetTimerOwner(m_pMission));
}

void CRootObject::RemoveChronometer(Chronometer* pChronometer)
{
    // A due timer removed by another's handler does not fire after it is gone.
    std::replace(m_dueChronometers.begin(), m_dueChronometers.end(), pChronometer, static_cast<Chronometer*>(nullptr));
    if (m_bFiringChronometers) {
        // Not under a signal that is being emitted: it goes right after the firing.
        m_markedChronometers.push_back(pChronometer);
        return;
    }
    for (auto it = m_chronometers.begin(); it != m_chronometers.end(); ++it) {
        if (&*it == pChronometer) {
            m_chronometers.erase(it);
            return;
        }
    }
}

void CRootObject::MarkChronometer(Chronometer* pChronometer)
{
    // Only notes the timer: if it is already due in this frame it still fires, and it goes in
    // DropMarkedChronometers.
    m_markedChronometers.push_back(pChronometer);
}

void CRootObject::FireChronometers()
{
    // Collected first, then emitted: a handler may remove timers, its own too.
    const float fNow = CurrentFrame().fGameTime;
    const uint64_t nRuns = ChronometerTrigger::GetRunCount();
    // Skips the scan while no timer was started and the earliest known one is still ahead: with
    // the next at 12.0, a frame at 11.9 returns here.
    if (nRuns == m_nChronometerRunsSeen && fNow < m_fNextChronometer)
        return;
    m_dueChronometers.clear();
    float fNext = std::numeric_limits<float>::infinity();
    // Walks backwards, so among timers due in the same frame the one created last fires first.
    for (auto it = m_chronometers.rbegin(); it != m_chronometers.rend(); ++it) {
        if (!it->isRunned())
            continue;
        if (it->GetFireTime() <= fNow) {
            // Cancelled before its signal goes out, so a handler that starts the same timer again
            // is not undone.
            it->cancel();
            m_dueChronometers.push_back(&*it);
        } else {
            fNext = std::min(fNext, it->GetFireTime());
        }
    }
    // Runs made by the handlers below count past nRuns: the next frame looks again.
    m_nChronometerRunsSeen = nRuns;
    m_fNextChronometer = fNext;
    m_bFiringChronometers = true;
    // The slot is read afresh on each pass, because a handler may have emptied it through
    // RemoveChronometer.
    for (size_t i = 0; i < m_dueChronometers.size(); ++i)
        if (Chronometer* pDue = m_dueChronometers[i])
            pDue->signalCutoff.emit();
    m_bFiringChronometers = false;
    m_dueChronometers.clear();
}

void CRootObject::DropMarkedChronometers()
{
    // Runs with the firing flag off, so RemoveChronometer erases directly. A timer marked twice is
    // not found the second time, which does no harm.
    for (size_t i = 0; i < m_markedChronometers.size(); ++i)
        RemoveChronometer(m_markedChronometers[i]);
    m_markedChronometers.clear();
}

// ---- The frame ---------------------------------------------------------------

bool CRootObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    // Only x and z follow the request; the height of the origin stays as it is. The world matrix
    // then shifts by the negated origin: an x of 500 becomes a translation of -500.
    m_vcOrigin.x = m_vcRequestedOrigin.x;
    m_vcOrigin.z = m_vcRequestedOrigin.z;
    WorldServices::Get().MakeCurrent(*this);
    m_mxWorld = float4x3::Identity();
    m_mxWorld.SetTranslation(-m_vcOrigin);
    // Queued changes come before the children's update, so new children take part in this frame
    // and detached ones do not.
    ApplyPendingAttachments();
    ApplyPendingDetachments();
    // Must come before the children's update, in which enabled lights enrol again; cleared
    // afterwards, the list would be empty for drawing.
    m_lights.Clear();
    UpdateChildren();
    m_triggers.Update();
    FireChronometers();
    DropMarkedChronometers();
    return true;
}

void CRootObject::Release()
{
    // Set first, so attach and detach calls made by handlers from here on act at once instead of
    // joining lists that no later update would apply.
    m_bReleasing = true;
    m_triggers.Release();
    for (PendingObject& e : m_pendingDetach)
        if (CAbstract3DObject* pObject = TakePending(e))
            DropChild(pObject);
    m_pendingDetach.clear();
    // Brings waiting objects into the tree before the base release runs, so they are not left
    // behind in the queue.
    ApplyPendingAttachments();
    signalRelease.emit();
    // Emitted once: the destructor finds nobody left to tell.
    signalRelease.clear();
    CAbstract3DObject::Release();
}

CAbstract3DObject* CRootObject::PickUnderCursorObject(float fX, float fY, uint32_t dwGroupMask) const
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    float4x4 mInverse;
    if (!pCamera || !pCamera->GetInverseViewProjection(mInverse))
        return nullptr;
    const float2 vcDevice = RootPercentToDevice(fX, fY);
    // The camera works relative to the world origin, the physics in game coordinates.
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    // Depth 0 is the near plane and depth 1 the far one; the ray runs through the cursor from one
    // to the other.
    const float3 vcNear = RootUnprojectDevicePoint(vcDevice, 0.0f, mInverse) + vcOrigin;
    const float3 vcFar = RootUnprojectDevicePoint(vcDevice, 1.0f, mInverse) + vcOrigin;
    const float3 vcRay = vcFar - vcNear;
    const float fLength = std::sqrt(LengthSq(vcRay));
    // Written as a negated comparison so that a NaN length is refused as well as zero, before the
    // division below.
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return nullptr;
    rigid::RaycastHit hit;
    const CPhysActor* pActor =
        PhysicsAPI::Instance().RaycastClosest(vcNear, vcRay / fLength, kRootPickDistance, dwGroupMask, hit);
    // Actors of world objects carry their object as owner.
    return pActor ? dynamic_cast<CAbstract3DObject*>(pActor->GetOwner()) : nullptr;
}

void CRootObject::SelectObjectsInScreenRect(const std::vector<CAbstract3DObject*>& objects, const float4& rcPercent,
                                            std::vector<CAbstract3DObject*>& out) const
{
    // Matches are added to what the caller already has in the list; it is not cleared here.
    out.reserve(objects.size());
    const ICamera* pCamera = CurrentFrame().pCamera;
    float4x4 mViewProj;
    if (!pCamera || !pCamera->GetViewProjection(mViewProj))
        return;
    const float2 vcTopLeft = RootPercentToDevice(rcPercent.x, rcPercent.y);
    const float2 vcBottomRight = RootPercentToDevice(rcPercent.z, rcPercent.w);
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    for (CAbstract3DObject* pObject : objects) {
        if (!pObject)
            continue;
        // An object is judged by its position alone, not its bounds, so one that merely reaches
        // into the rectangle is not selected.
        const float4 h = Transform(float4(pObject->GetPosition() - vcOrigin, 1.0f), mViewProj);
        if (std::fabs(h.w) < 1e-20f)
            continue;
        const float3 p(h.x / h.w, h.y / h.w, h.z / h.w);
        // The rectangle has y downwards and the projection y upwards, hence -p.y: a p.y of 0.5 is
        // compared as -0.5, which is 25 percent from the top. Points on the edge count as inside.
        if (p.z >= 0.0f && p.z <= 1.0f && p.x >= vcTopLeft.x && p.x <= vcBottomRight.x && -p.y >= vcTopLeft.y &&
            -p.y <= vcBottomRight.y)
            out.push_back(pObject);
    }
}
