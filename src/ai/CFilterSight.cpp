// Detection and sight of a filter: the detection roll, the sight test, the
// range test and the three passes of the fast step.
#include "ai/CFilter.h"
#include "ai/IFilterNotices.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "weapons/CTorpedo.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

// Land, smoke and the group of solid scenery block a look.
constexpr uint32_t kSightBlockers = (1u << PhysicsAPI::GROUP_LAND) | (1u << 17) | (1u << 26);
// A torpedo this near, launched this recently, is seen at once.
constexpr float kFreshTorpedoDistance = 250.0f;
constexpr float kFreshTorpedoAge = 4.0f;

// Equal relation is the whole test, so two neutral objects also count as being on the same side.
bool SameSide(const CAbstractInteractiveObject& a, const CAbstractInteractiveObject& b)
{
    return a.GetRelation() == b.GetRelation();
}

float SightDistance(const CAbstractInteractiveObject& a, const CAbstractInteractiveObject& b)
{
    return std::sqrt(LengthSq(b.GetPosition() - a.GetPosition()));
}

// Gives the position of a value between two limits, not clamped: 750 between 500 and 1500 gives
// 0.25, and 2000 gives 1.5. When the limits are within 0.01 of each other the caller's flat value
// is returned, which avoids dividing by almost nothing.
float Fraction(float fValue, float fMin, float fMax, float fFlat)
{
    if (std::fabs(fMax - fMin) <= 0.01f)
        return fFlat;
    return (fValue - fMin) / (fMax - fMin);
}

} // namespace

// The result indexes the detection and recognition tables. Type ids are compared by address, so an
// object has to return the shared WorldTypeIds constant and not an equal string. Torpedoes and
// bases are settled before the object type is asked for, whatever that type says.
int32_t CFilter::KindOf(const CAbstractInteractiveObject& object)
{
    const char* pTypeId = object.GetTypeId();
    if (pTypeId == WorldTypeIds::kTorpedo)
        return kKindTorpedo;
    if (pTypeId == WorldTypeIds::kBase)
        return kKindIslandBase;
    // A type outside 1 to kObjectKinds - 1 is not used as an index; such an object becomes an
    // aircraft by its type id, or kind 0.
    const int32_t nKind = object.GetObjectType();
    if (nKind > 0 && nKind < kObjectKinds)
        return nKind;
    return pTypeId == WorldTypeIds::kAirPlane ? kKindAirPlane : 0;
}

bool CFilter::IsNavalOwner() const
{
    const char* p = m_pOwner ? m_pOwner->GetTypeId() : nullptr;
    return p == WorldTypeIds::kNaval || p == WorldTypeIds::kSubmarine;
}

bool CFilter::IsAirPlaneOwner() const
{
    return m_pOwner && m_pOwner->GetTypeId() == WorldTypeIds::kAirPlane;
}

// Asks whether the player, looking through binoculars from the focused owner vessel, has the
// object in view. IsDetected uses it to let the player's own look replace the detection roll.
bool CFilter::IsInPlayerView(const CAbstractInteractiveObject* pObject) const
{
    if (!pObject || !IsNavalOwner() || !m_pOwner->IsInFocus() || !NavalServices::Get().IsBinocularView())
        return false;
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera)
        return false;
    const float3 vcTo = pObject->GetPosition() - pCamera->GetEyePosition();
    const float fDistance = std::sqrt(LengthSq(vcTo));
    if (fDistance < 0.001f)
        return false;
    const float3 vcLook = pCamera->GetLookVector();
    const float fLook = std::sqrt(LengthSq(vcLook));
    if (fLook < 0.000001f)
        return false;
    // Dividing by both lengths gives the cosine without needing a unit look vector. The two checks
    // above keep the divisor away from zero.
    const float fCos = Dot(vcTo, vcLook) / (fDistance * fLook);
    if (fCos > std::cos(pCamera->GetFieldOfView() * 0.5f))
        return true;
    // Outside the half field of view, the object still counts if the look axis comes close enough
    // to its bounding sphere. The limit is the cosine of the angle whose tangent is r / distance:
    // with distance 400 and radius 300 it is 400 / 500 = 0.8, about 37 degrees off the axis.
    const float r = pObject->GetBoundingRadius();
    return fCos > fDistance / std::sqrt(fDistance * fDistance + r * r);
}

// Settles the certain cases first and rolls the dice last, so the answer can differ from one call
// to the next for the same object. It does not test the line of sight; CanSee does that.
bool CFilter::IsDetected(const CAbstractInteractiveObject* pObject) const
{
    if (!pObject || !m_pOwner)
        return false;
    if (SameSide(*m_pOwner, *pObject))
        return true;
    const float d = SightDistance(*m_pOwner, *pObject);
    const float v = pObject->GetVelocityLength();
    const int32_t nKind = KindOf(*pObject);
    const SDetectParams& row = m_dDetectParamsTable[nKind];
    float fMin = row.m_fMinDetectDistance, fMax = row.m_fMaxDetectDistance;
    // Without radar both limits are cut, so a near limit above kRadarlessRange cannot stay beyond
    // the far one. The owner's base radius then widens both.
    if (!m_pOwner->IsRadarEnabled()) {
        fMin = std::min(fMin, kRadarlessRange);
        fMax = std::min(fMax, kRadarlessRange);
    }
    fMin += m_pOwner->GetBaseRadius();
    fMax += m_pOwner->GetBaseRadius();
    // Written as a negated comparison so that a distance that is not a number is refused too. An
    // object at practically the owner's own position is refused as well.
    if (!(d <= fMax) || d < 0.001f)
        return false;
    if (d < fMin)
        return true;
    // From here on the object lies between the near and far limits. Whoever last attacked the
    // owner is detected without a roll, but only within that range.
    if (m_pOwner->GetLastAttacker() == pObject)
        return true;
    if (IsInPlayerView(pObject))
        return true;
    // Bases skip the speed and probability part below; being within range is enough.
    if (nKind == kKindIslandBase)
        return d < fMax;
    if (nKind == kKindTorpedo && d < kFreshTorpedoDistance) {
        const auto* pTorpedo = dynamic_cast<const CTorpedo*>(pObject);
        if (pTorpedo && CurrentFrame().fGameTime - pTorpedo->GetLaunchTime() < kFreshTorpedoAge)
            return true;
    }
    // The speed share is clamped because an object may move slower or faster than the row covers.
    // The distance share needs no clamp, since the tests above already hold d between fMin and
    // fMax.
    const float fv = std::clamp(Fraction(v, row.m_fMinDetectVelocity, row.m_fMaxDetectVelocity, 1.0f), 0.0f, 1.0f);
    const float fd = Fraction(d, fMin, fMax, 0.5f);
    // Blends the four corner values of the row, first by speed and then by distance. With near
    // values 0.8 and 1.0, far values 0.2 and 0.4, fv 0.5 and fd 0.25, fNear is 0.9, fFar is 0.3
    // and p is 0.9 * 0.75 + 0.3 * 0.25 = 0.75.
    const float fNear = (1.0f - fv) * row.m_fPDetectRminVmin + fv * row.m_fPDetectRminVmax;
    const float fFar = (1.0f - fv) * row.m_fPDetectRmaxVmin + fv * row.m_fPDetectRmaxVmax;
    const float p = fNear * (1.0f - fd) + fFar * fd;
    // Scaling by the step length makes p a rate rather than a chance per call: p = 0.4 with a
    // period of 0.5 gives a chance of about 0.2 in this step. Calling more often than once per
    // fast step would raise the odds.
    return p * m_fFastPeriod > static_cast<float>(os::Random::Next()) / 32767.0f;
}

// Unlike IsDetected this rolls no dice. An object of the owner's side passes before exclusion and
// line of sight are looked at, so excluding a friend does not hide it here.
bool CFilter::CanSee(const CAbstractInteractiveObject* pObject) const
{
    if (!pObject || !m_pOwner)
        return false;
    if (SameSide(*m_pOwner, *pObject))
        return true;
    if (IsExcluded(pObject))
        return false;
    if (!m_pOwner->CheckLineOfSight(pObject, kSightBlockers))
        return false;
    // Beyond the night look distance an object has to be lit. Either a searchlight has held it
    // long enough, or its own searchlight gives it away, the latter not to an owner that is an
    // aircraft.
    if (SightDistance(*m_pOwner, *pObject) > GetNightLookDistance(KindOf(*pObject)))
        return pObject->IsSearchLighted(m_fSearchLightNeedDetectionTime) ||
               (!IsAirPlaneOwner() && pObject->IsSearchLighting());
    return true;
}

float CFilter::GetDetectRange(int32_t nKind) const
{
    if (!m_pOwner)
        return 0.0f;
    const float fRange = GetDetectParams(nKind).m_fMaxDetectDistance + m_pOwner->GetBaseRadius();
    return m_pOwner->IsRadarEnabled() ? fRange : std::min(fRange, kRadarlessRange);
}

// Missing and dead objects count as out of range, and that is how the loss passes let go of a
// wreck. Squared lengths are compared to save the root.
bool CFilter::IsOutOfRange(const CAbstractInteractiveObject* pObject) const
{
    if (!pObject || pObject->IsDead() || !m_pOwner)
        return true;
    const float fRange = GetDetectRange(KindOf(*pObject));
    return LengthSq(pObject->GetPosition() - m_pOwner->GetPosition()) > fRange * fRange;
}

// ---- reports and notices ----

void CFilter::Report(CAbstractInteractiveObject& object, bool bLooking) const
{
    // An owner that cannot communicate does not enter itself as an aggressor. The owner pointer is
    // not checked here; the passes and IncludeVisibility do that before calling.
    if (m_pOwner->CanCommunicate())
        object.SetAggressor(m_pOwner, bLooking);
}

void CFilter::Unreport(CAbstractInteractiveObject& object) const
{
    if (m_pOwner->CanCommunicate())
        object.RemoveAggressor(m_pOwner);
}

void CFilter::Alarm(CAbstractInteractiveObject& object) const
{
    if (m_pNotices && (IsNavalOwner() || IsAirPlaneOwner()))
        m_pNotices->OnEnemyAlarm(object);
}

// ---- the visibility pass ----

void CFilter::UpdateVisibility()
{
    // The passes below use the owner without checking it again, so this test has to stay in front
    // of them.
    if (!m_pOwner)
        return;
    VisibilityOfTracked(kNavals);
    VisibilityOfAirPlanes();
    VisibilityOfTracked(kTorpedoes);
    VisibilityOfBases();
}

// Ships and torpedoes come into sight alike; they differ in what an enemy
// seen means to the owner.
void CFilter::VisibilityOfTracked(ListKind eKind)
{
    SFilterObject* pList = ListOf(eKind);
    for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i) {
        SFilterObject& r = pList[i];
        CAbstractInteractiveObject* pObject = r.Get();
        // Objects listed as visibility includes were made visible by IncludeVisibility and do not
        // go through detection.
        if (!pObject || IsInVisibilityIncludes(pObject))
            continue;
        // An unseen object may go straight to Visible when it is detected and seen in the same
        // step. Otherwise it waits as Detected, and later steps need CanSee alone, with no new
        // roll.
        if (r.Status() == Unseen) {
            if (!IsDetected(pObject))
                continue;
            const bool bVisible = CanSee(pObject);
            r.SetStatus(bVisible ? Visible : Detected);
            if (bVisible && AreEnemies(m_pOwner, pObject))
                OnEnemySeen(eKind, *pObject, false);
            // Reported even when merely detected; the flag tells the object whether it is being
            // looked at. The branch below reports again once sight is gained.
            Report(*pObject, bVisible);
        } else if (r.Status() == Detected && CanSee(pObject)) {
            r.SetStatus(Visible);
            Report(*pObject, true);
            if (AreEnemies(m_pOwner, pObject))
                OnEnemySeen(eKind, *pObject, true);
        }
    }
}

void CFilter::OnEnemySeen(ListKind eKind, CAbstractInteractiveObject& object, bool bWasDetected)
{
    if (eKind == kNavals) {
        Alarm(object);
        // Or-ing keeps the flag set when the ship just seen is dead. A wreck therefore raises the
        // alarm but does not by itself count as an enemy in sight.
        m_bEnemyInSight |= !object.IsDead();
        return;
    }
    // A torpedo: at once seen it is only remembered; out of the murk it
    // raises the alarm (an aircraft hears of it in its own way).
    m_bEnemyInSight = true;
    if (!m_pNotices)
        return;
    if (IsNavalOwner() && bWasDetected)
        m_pNotices->OnEnemyAlarm(object);
    else if (IsNavalOwner())
        m_pNotices->OnDetectedRemembered(object);
    else if (IsAirPlaneOwner() && bWasDetected)
        m_pNotices->OnTorpedoSighted(object);
}

// Aircraft are not reported as aggressors' targets and do not rest at Detected here: a detected
// one becomes Visible or goes back to Unseen, and is rolled for again in the next step.
void CFilter::VisibilityOfAirPlanes()
{
    for (uint32_t i = 0; i < m_dwCounts[kAirPlanes]; ++i) {
        SFilterObject& r = m_dAirPlanes[i];
        CAbstractInteractiveObject* pObject = r.Get();
        if (!pObject || r.Status() == Visible || IsInVisibilityIncludes(pObject))
            continue;
        if (IsDetected(pObject)) {
            // The height test comes first, so an aircraft at or above kLowFlight becomes visible
            // without any line of sight test.
            const bool bLowAndHidden = pObject->GetPosition().y < kLowFlight && !CanSee(pObject);
            r.SetStatus(bLowAndHidden ? Unseen : Visible);
        }
        if (r.Status() == Visible) {
            // An aircraft excluded from the enemy search still becomes visible but leaves the flag
            // alone.
            if (AreEnemies(m_pOwner, pObject) && !pObject->IsExcludedFromEnemySearch())
                m_bEnemyInSight = true;
        } else {
            r.m_fRecognizeProc = 0.0f;
        }
    }
}

void CFilter::VisibilityOfBases()
{
    for (uint32_t i = 0; i < m_dwCounts[kBases]; ++i) {
        SFilterObject& r = m_dBases[i];
        CAbstractInteractiveObject* pObject = r.Get();
        // The roll stands last, so IsDetected runs just for unseen bases that are not included.
        // Detection alone makes a base Visible, without CanSee.
        if (!pObject || r.Status() != Unseen || IsInVisibilityIncludes(pObject) || !IsDetected(pObject))
            continue;
        r.SetStatus(Visible);
        if (AreEnemies(m_pOwner, pObject))
            m_bEnemyInSight = true;
        Report(*pObject, true);
    }
}

// A vessel learns what an enemy ship is by keeping it in sight within the
// recognising distance of its kind for the recognising time; a ship out of
// that reach starts again. Once recognised it stays known to this filter.
// The filter's own progress is the furthest share any ship has reached.
void CFilter::ResetRecognition()
{
    if (!IsNavalOwner())
        return;
    // Rebuilt from zero in each pass as the largest share found, so it falls back when the leading
    // ship leaves the reach.
    m_fRecognizeProc = 0.0f;
    for (uint32_t i = 0; i < m_dwCounts[kNavals]; ++i) {
        SFilterObject& r = m_dNavals[i];
        CAbstractInteractiveObject* pObject = r.Get();
        // Ships out of sight are passed over without touching their progress here; being visible
        // but out of reach is what sets it back to zero.
        if (!pObject || r.Status() != Visible || r.m_bRecognized)
            continue;
        if (!IsInRecognizingReach(*pObject)) {
            r.m_fRecognizeProc = 0.0f;
            continue;
        }
        r.m_fRecognizeProc += m_fFastPeriod;
        const float fTime = GetRecognizeParams(KindOf(*pObject)).m_fRecognizingTime;
        // With a period of 0.5 and a recognising time of 10, four steps give 2.0 and a share of
        // 0.2; the twentieth step recognises. A time of zero recognises in the first step, so the
        // division below is not reached with it.
        if (!(r.m_fRecognizeProc < fTime)) {
            m_fRecognizeProc = 1.0f;
            Recognize(r);
        } else {
            m_fRecognizeProc = std::max(m_fRecognizeProc, r.m_fRecognizeProc / fTime);
        }
    }
}

bool CFilter::IsInRecognizingReach(const CAbstractInteractiveObject& object) const
{
    if (object.IsDead() || SameSide(*m_pOwner, object))
        return false;
    const float fReach =
        GetRecognizeParams(KindOf(object)).m_fRecognizingDistance + m_pOwner->GetBaseRadius();
    // A reach of zero or less recognises nothing; without that test a negative reach would turn
    // positive when squared.
    return fReach > 0.0f && LengthSq(object.GetPosition() - m_pOwner->GetPosition()) <= fReach * fReach;
}

// The record has to hold an object, which ResetRecognition has checked. The notice goes out even
// if the object was already remembered from an earlier record.
void CFilter::Recognize(SFilterObject& record)
{
    CAbstractInteractiveObject* pObject = record.Get();
    record.m_bRecognized = true;
    if (!IsRecognizedObject(pObject)) {
        // Ships released since leave holes; they are dropped here, so the
        // memory holds only what lives.
        std::erase_if(m_dRecognizedObjects, [](const ObjectPtr& p) { return !p; });
        m_dRecognizedObjects.emplace_back(pObject);
    }
    if (m_pNotices)
        m_pNotices->OnRecognized(*pObject);
}

// ---- the sight-loss pass ----

void CFilter::UpdateSightLoss()
{
    // The all-clear check comes last because it counts the statuses the four loss passes have just
    // lowered.
    if (!m_pOwner)
        return;
    LossOfTracked(kNavals);
    LossOfAirPlanes();
    LossOfTracked(kTorpedoes);
    LossOfBases();
    CheckAllClear();
}

// Ships and torpedoes lose sight alike; a ship of the owner's own side
// is never lost.
void CFilter::LossOfTracked(ListKind eKind)
{
    SFilterObject* pList = ListOf(eKind);
    for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i) {
        SFilterObject& r = pList[i];
        CAbstractInteractiveObject* pObject = r.Get();
        // The same-side exemption applies to ships alone; an own torpedo is dropped when it gets
        // out of range.
        if (!pObject || r.Status() == Unseen || (eKind == kNavals && SameSide(*m_pOwner, *pObject)))
            continue;
        // An included object loses its status in this list like any other, but its aggressor entry
        // is left untouched, since the include still stands.
        const bool bIncluded = IsInVisibilityIncludes(pObject);
        if (IsOutOfRange(pObject)) {
            r.SetStatus(Unseen);
            if (!bIncluded)
                Unreport(*pObject);
        } else if (r.Status() == Visible && !CanSee(pObject)) {
            // Losing sight lowers the ship to Detected, not Unseen, and reports it as no longer
            // looked at. VisibilityOfTracked can restore it through CanSee alone.
            r.SetStatus(Detected);
            if (!bIncluded)
                Report(*pObject, false);
        }
    }
}

void CFilter::LossOfAirPlanes()
{
    for (uint32_t i = 0; i < m_dwCounts[kAirPlanes]; ++i) {
        SFilterObject& r = m_dAirPlanes[i];
        CAbstractInteractiveObject* pObject = r.Get();
        if (!pObject)
            continue;
        const bool bHidden = pObject->GetPosition().y < kLowFlight && !CanSee(pObject);
        // Being out of range wins over being hidden. A low aircraft behind cover drops to
        // Detected, and one at or above kLowFlight is lost by range or death alone.
        if (IsOutOfRange(pObject))
            r.SetStatus(Unseen);
        else if (bHidden)
            r.SetStatus(Detected);
    }
}

void CFilter::LossOfBases()
{
    for (uint32_t i = 0; i < m_dwCounts[kBases]; ++i) {
        SFilterObject& r = m_dBases[i];
        CAbstractInteractiveObject* pObject = r.Get();
        // Blocked sight does not matter for a base; it is lost when IsOutOfRange says so.
        if (!pObject || !IsOutOfRange(pObject))
            continue;
        r.SetStatus(Unseen);
        if (!IsInVisibilityIncludes(pObject))
            Unreport(*pObject);
    }
}

uint32_t CFilter::CountVisibleEnemies(ListKind eKind) const
{
    const SFilterObject* pList = ListOf(eKind);
    uint32_t dwCount = 0;
    for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i) {
        const CAbstractInteractiveObject* pObject = pList[i].Get();
        // Neutrals and the owner's side do not count, nor do enemies that are merely Detected, so
        // such an enemy does not hold back the all-clear.
        if (pObject && pList[i].Status() == Visible && pObject->GetRelation() != RELATION_NEUTRAL &&
            !SameSide(*m_pOwner, *pObject))
            ++dwCount;
    }
    return dwCount;
}

void CFilter::CheckAllClear()
{
    // Only a surface vessel sounds the all-clear; a submarine keeps quiet.
    if (!m_bEnemyInSight || m_pOwner->GetTypeId() != WorldTypeIds::kNaval)
        return;
    // One visible enemy in any of the four lists ends the check. The flag is lowered afterwards,
    // so the notice comes once and not again until another enemy has been sighted.
    for (ListKind eKind : {kBases, kTorpedoes, kAirPlanes, kNavals})
        if (CountVisibleEnemies(eKind) != 0)
            return;
    m_bEnemyInSight = false;
    if (m_pNotices)
        m_pNotices->OnAllClear();
}

void CFilter::IncludeVisibility(CAbstractInteractiveObject* pObject)
{
    if (!pObject || !m_pOwner || IsVisible(pObject))
        return;
    SFilterObject* pTaken = nullptr;
    // Takes the object's own record or a free one, whichever comes first in the array. When all
    // are taken by other objects nothing changes, and neither notice nor report goes out.
    for (SFilterObject& r : m_dVisibilityIncludes) {
        if (r.Get() == pObject) {
            if (r.Status() != Visible)
                r.SetStatus(Visible);
            pTaken = &r;
            break;
        }
        if (!r.Get()) {
            r.Set(pObject, Visible);
            pTaken = &r;
            break;
        }
    }
    if (!pTaken)
        return;
    if (m_pNotices && IsNavalOwner())
        m_pNotices->OnIncluded(*pObject);
    Report(*pObject, true);
}

} // namespace NAI
