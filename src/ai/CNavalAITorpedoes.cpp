// The torpedo watch of a vessel's AI: every few seconds it looks for
// torpedoes running at the ship, breaks off the current order to evade them
// and takes the order up again at the first look that finds none; and the
// evasion itself, which turns bow or stern towards the tracks.
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "ai/ObjectKinds.h"
#include "config/ProfileManager.h"
#include "naval/CNavalObject.h"
#include "weapons/CTorpedo.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NAI {

namespace navalaitorpedoes {

constexpr uint32_t kSeen = 200;
constexpr float kLookInterval = 5.0f;
constexpr float kSlowLookInterval = 10.0f;
constexpr float kTrackLength = 1500.0f;
constexpr float kNoCrossing = 1000000.0f;
constexpr float kFarAway = 10000.0f;

// The parameter along a track (from a, direction u) where it meets the
// segment b0-b1 in the plane of x and z; negative when it does not.
float CrossSegment(float ax, float az, float ux, float uz, float b0x, float b0z, float b1x, float b1z, float fLength)
{
    const float sx = b1x - b0x, sz = b1z - b0z;
    float den = ux * sz - uz * sx;
    if (std::fabs(den) < 1e-6f)
        den = den < 0.0f ? -1e-6f : 1e-6f;
    const float dx = b0x - ax, dz = b0z - az;
    const float t = (dx * sz - dz * sx) / den;
    const float s = (dx * uz - dz * ux) / den;
    if (t < 0.0f || t > fLength || s < 0.0f || s > 1.0f)
        return -1.0f;
    return t;
}

// The side a torpedo fights for: its shooter's while the shooter lives.
int32_t SideOf(const CAbstractInteractiveObject& torpedo)
{
    if (const auto* p = dynamic_cast<const CTorpedo*>(&torpedo))
        if (const CAbstractInteractiveObject* pOwner = p->GetOwner())
            return pOwner->GetRelation();
    return torpedo.GetRelation();
}

} // namespace navalaitorpedoes

int32_t CNavalAI::GetTorpedoAvoidingMode() const
{
    if (!m_bAutoTorpedoAvoidingMode || !m_pNavalObject)
        return 0;
    if (m_pNavalObject->GetRelation() == RELATION_FRIEND)
        return m_pNavalObject->IsPlayerControllable() ? 0 : 2;
    const uint32_t dwLevel = CurrentGameOptions().dwAiComplexity;
    return dwLevel == 1 || dwLevel == 2 ? static_cast<int32_t>(dwLevel) : 0;
}

bool CNavalAI::IsTorpedoThreat(const CAbstractInteractiveObject& torpedo) const
{
    if (navalaitorpedoes::SideOf(torpedo) == m_pNavalObject->GetRelation())
        return false;
    const CNavalBaseControl* pControl = GetActiveControl();
    if (pControl && pControl->GetNearestObstacleDist() <= 5.0f)
        return false;
    const float r = m_pNavalObject->GetBoundingRadius();
    const float3 v = torpedo.GetVelocity();
    const float s = std::max(Length(v), 1e-20f);
    const float3 d = m_pNavalObject->GetPosition() - torpedo.GetPosition();
    if (Length(d) < r)
        return true;
    const float fClosing = Dot(v, d);
    // Where the track crosses the ship's fore-and-aft line.
    const float3 p = ToOwnFrame(torpedo.GetPosition());
    const float3 u = DirectionToOwnFrame(v * (1.0f / s));
    float ux = u.x;
    if (std::fabs(ux) < 1e-6f)
        ux = ux < 0.0f ? -1e-6f : 1e-6f;
    const float c = p.z - p.x / ux * u.z;
    return c > -2.0f * r && fClosing > 0.0f;
}

void CNavalAI::LookForTorpedoes()
{
    std::array<CAbstractInteractiveObject*, navalaitorpedoes::kSeen> seen{};
    const uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kTorpedo, 3, seen.data(), seen.size());
    for (uint32_t i = 0; i < n; ++i) {
        CAbstractInteractiveObject* pTorpedo = seen[i];
        if (!pTorpedo || !IsTorpedoThreat(*pTorpedo))
            continue;
        const bool bWatched = std::any_of(m_dTorpedoes.begin(), m_dTorpedoes.end(),
                                          [pTorpedo](const TorpedoEntry& e) { return e.pTorpedo.Get() == pTorpedo; });
        if (!bWatched)
            WatchTorpedo(pTorpedo);
    }
}

void CNavalAI::UpdateTorpedoWatch(float fStep)
{
    const int32_t eMode = GetTorpedoAvoidingMode();
    if (eMode == 0 || !m_pFilter || !m_pNavalObject || m_bAIDead)
        return;
    const float fInterval = eMode == 1 ? navalaitorpedoes::kSlowLookInterval : navalaitorpedoes::kLookInterval;
    m_fTorpedoLookTimer += fStep;
    if (m_fTorpedoLookTimer <= fInterval)
        return;
    ReleaseTorpedoWatch();
    m_fTorpedoLookTimer = 0.0f;
    LookForTorpedoes();
    if (!m_dTorpedoes.empty()) {
        if (m_eNavalAIBehavior != BehaviorTorpedoEvasion)
            BeginTorpedoAvoidance();
        return;
    }
    if (m_eNavalAIBehavior != BehaviorTorpedoEvasion)
        return;
    if (m_eAIStatus == StatusLeader) {
        if (m_pNavalGroupControl) {
            m_pNavalGroupControl->SetMaximumSpeed(0.0f);
            m_pNavalGroupControl->SetNeededSpeed(0.0f);
        }
    } else if (m_pNavalCommonControl) {
        m_pNavalCommonControl->SetManualSpeed(0.0f);
    }
    // A ship whose steering was locked (a script or the player sails it)
    // gets no more steps of the control: hand it back stopped, rudder
    // amidships, not with the engines and rudder of the evasion.
    if (m_eNavalAIBehaviorInMind == BehaviorControlLocked) {
        m_pNavalObject->SetSpeed(0.0f);
        m_pNavalObject->SetRudder(0.0f);
    }
    RestoreBehaviorFromMind();
}

// The distance a torpedo runs to its first crossing of the ship's bow line,
// stern line or centre line; negative when its track misses all three.
float CNavalAI::TorpedoImpactDistance(const CAbstractInteractiveObject& torpedo) const
{
    const AABB box = m_pNavalObject->GetPhysicsBounds();
    const float e = 1.5f * m_pNavalObject->GetBoundingRadius();
    const float3 p = ToOwnFrame(torpedo.GetPosition());
    const float3 v = torpedo.GetVelocity();
    const float3 u = DirectionToOwnFrame(v * (1.0f / std::max(Length(v), 1e-20f)));
    const float x0 = box.m_vcMin.x - e, x1 = box.m_vcMax.x + e;
    const float segments[3][4] = {{x0, box.m_vcMax.z + e, x1, box.m_vcMax.z + e},
                                  {x0, box.m_vcMin.z - e, x1, box.m_vcMin.z - e},
                                  {0.0f, box.m_vcMax.z, 0.0f, box.m_vcMin.z}};
    float fNearest = -1.0f;
    for (const auto& s : segments) {
        const float t =
            navalaitorpedoes::CrossSegment(p.x, p.z, u.x, u.z, s[0], s[1], s[2], s[3], navalaitorpedoes::kTrackLength);
        if (t >= 0.0f && (fNearest < 0.0f || t < fNearest))
            fNearest = t;
    }
    return fNearest;
}

void CNavalAI::UpdateTorpedoEvasion(float fStep)
{
    (void)fStep;
    if (!m_pNavalObject || !m_pNavalCommonControl || m_dTorpedoes.empty())
        return;
    // The impact distance of each live torpedo, the nearest over them all.
    std::array<float, 100> impacts{};
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(m_dTorpedoes.size()), impacts.size());
    float fNearest = navalaitorpedoes::kNoCrossing;
    for (uint32_t i = 0; i < n; ++i) {
        const auto* pTorpedo = static_cast<const CAbstractInteractiveObject*>(m_dTorpedoes[i].pTorpedo.Get());
        impacts[i] = -1.0f;
        if (!pTorpedo || Length(pTorpedo->GetVelocity()) <= 0.001f)
            continue;
        impacts[i] = TorpedoImpactDistance(*pTorpedo);
        if (impacts[i] >= 0.0f)
            fNearest = std::min(fNearest, impacts[i]);
    }
    m_fNearestTorpedoDist = fNearest;
    const float fSeconds = m_pNavalObject->GetNavalType() == NAVAL_TYPE_CUTTER ? 5.0f : 30.0f;
    float3 sum(0.0f, 0.0f, 0.0f);
    bool bDanger = false;
    for (uint32_t i = 0; i < n; ++i) {
        const auto* pTorpedo = static_cast<const CAbstractInteractiveObject*>(m_dTorpedoes[i].pTorpedo.Get());
        if (!pTorpedo || impacts[i] < 0.0f)
            continue;
        const float3 v = pTorpedo->GetVelocity();
        const float s = Length(v);
        if (impacts[i] <= std::max(1.5f * fNearest, s * fSeconds)) {
            sum = sum + float3(v.x, 0.0f, v.z) * (1.0f / s);
            bDanger = true;
        }
    }
    EvadeAlong(sum, bDanger);
}

void CNavalAI::EvadeAlong(const float3& vCourses, bool bDanger)
{
    CNavalControl& control = *m_pNavalCommonControl;
    const float3 P = m_pNavalObject->GetPosition();
    const float3 H = m_pNavalObject->GetDirection();
    const float fMax = m_pNavalObject->GetMaxPhysicalSpeed();
    const bool bBusy = control.IsLandDanger() || control.IsShipTooClose();
    if (!bDanger) {
        if (bBusy)
            MoveToPoint(P.x + navalaitorpedoes::kFarAway * H.x, P.z + navalaitorpedoes::kFarAway * H.z, 0.0f);
        control.SetManualSpeed(fMax);
        control.SetManualDirection(H);
        return;
    }
    const float l = Length(vCourses);
    float3 E = l > 1e-6f ? vCourses * (1.0f / l) : H;
    if (Dot(E, H) <= 0.0f)
        E = E * -1.0f;
    if (m_pNavalObject->GetObjectType() == objectkind::kTransport && m_eAIStatus != StatusCommon) {
        // A transport in convoy keeps its station's course and only runs or stops.
        const float fSpeed = Length(m_pNavalObject->GetVelocity());
        if (fSpeed < 3.0f)
            control.SetManualSpeed(fMax);
        else if (fSpeed > 0.7f * fMax)
            control.SetManualSpeed(0.0f);
        return;
    }
    if (bBusy) {
        MoveToPoint(P.x + navalaitorpedoes::kFarAway * E.x, P.z + navalaitorpedoes::kFarAway * E.z, 0.0f);
        return;
    }
    if (GetActiveControl() == &control && control.GetMoveBehavior() != CNavalControl::kManual) {
        control.ClearWayNodes();
        control.SetMoveBehavior(CNavalControl::kManual);
    }
    control.SetManualSpeed(fMax);
    control.SetManualDirection(E);
}

} // namespace NAI
