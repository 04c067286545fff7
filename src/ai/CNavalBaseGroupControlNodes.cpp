// The formation geometry: spacing, the stations of each kind, which member
// takes which station, where a new formation is laid out, and the tests
// whether members stand at their stations.
#include "ai/CNavalBaseGroupControl.h"

#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NAI {

namespace {

constexpr float kFormationPi = std::numbers::pi_v<float>;
// Start value for the searches for a smallest key or distance. In GetBaseSpacing it also shows
// that there were no custom points.
constexpr float kNoFormationKey = 1000000.0f;

float3 FormationFlat(float x, float z) { return float3(x, 0.0f, z); }

FormationNode FormationNodeAt(float x, float z)
{
    FormationNode node;
    node.m_vLocalPosition = FormationFlat(x, z);
    return node;
}

bool IsTransportShip(const CNavalObject* pShip) { return pShip && pShip->GetNavalType() == NAVAL_TYPE_TRANSPORT; }

} // namespace

// Passing true restarts the movement state even for a group that has no route.
void CNavalBaseGroupControl::SetFormation(FormationType eKind)
{
    m_eCurrentFormation = eKind;
    RebuildFormation(true);
}

void CNavalBaseGroupControl::SetCustomFormation(const ARRAY<float2>& dPoints)
{
    m_eCurrentFormation = FormationType::Custom;
    m_dCustomFormationPoints.SetSize(0);
    // Only one point per member is ever used.
    for (uint32_t i = 0; i < dPoints.GetSize() && i < kMaxGroupMembers; ++i) {
        // The point's y is the distance ahead of the leader, the formation's z. A damaged point
        // becomes the origin instead of being dropped, because point i belongs to member i and
        // later points must not shift.
        const float2 p = dPoints[i];
        m_dCustomFormationPoints.Add(std::isfinite(p.x) && std::isfinite(p.y) ? p : float2(0.0f, 0.0f));
    }
    RebuildFormation(true);
}

// The spacing is the largest of a fixed minimum, a multiple of the leader's radius and three radii
// of each member. For a wedge with a leader radius of 50 that is max(80, 100) = 100, and a member
// of radius 40 raises it to 120.
float CNavalBaseGroupControl::GetBaseSpacing() const
{
    const float r = m_pLeader ? m_pLeader->GetBoundingRadius() : 0.0f;
    float fMinimum = 80.0f, fTerm = 1.5f * r;
    switch (m_eCurrentFormation) {
    case FormationType::Column: fMinimum = 160.0f; fTerm = 4.0f * r; break;
    case FormationType::Wedge: fMinimum = 80.0f; fTerm = 2.0f * r; break;
    case FormationType::Ring: fMinimum = 160.0f; fTerm = 2.0f * r; break;
    case FormationType::Convoy: fMinimum = 240.0f; fTerm = 2.0f * r; break;
    case FormationType::Custom: {
        // The smallest gap counts the distance from each point to the leader at the origin as well
        // as between points. With points at (100, 0) and (-100, 0) it is 100, not 200.
        float fSmallest = kNoFormationKey;
        const auto& pts = m_dCustomFormationPoints;
        for (uint32_t i = 0; i < pts.GetSize(); ++i) {
            fSmallest = std::min(fSmallest, Length(pts[i]));
            for (uint32_t k = i + 1; k < pts.GetSize(); ++k)
                fSmallest = std::min(fSmallest, Length(pts[i] - pts[k]));
        }
        if (fSmallest < kNoFormationKey)
            fMinimum = std::max(fMinimum, fSmallest);
        break;
    }
    default: break;
    }
    float s = std::max(fMinimum, fTerm);
    // Custom points are used at the positions given, so the members' radii do not widen their
    // spacing.
    if (m_eCurrentFormation != FormationType::Custom)
        for (uint32_t i = 0; i < GetMemberCount(); ++i)
            if (const CNavalControl* pMember = GetMember(i); pMember && pMember->GetOwner())
                s = std::max(s, 3.0f * pMember->GetOwner()->GetBoundingRadius());
    return s;
}

float CNavalBaseGroupControl::GetNavalDistance() const
{
    const float fBase = GetBaseSpacing();
    const float s = m_eCurrentFormation == FormationType::Custom ? std::max(80.0f, fBase)
                                                                  : (m_fFormationRelativeSize * 9.0f + 1.0f) * fBase;
    // A damaged relative size keeps the plain spacing.
    return std::isfinite(s) && s > 0.0f ? s : fBase;
}

// Fills the list with one station per member in the leader's frame, where the leader is the origin
// and +z is ahead. It also writes m_fFormationOrient, even when the list is a scratch one.
void CNavalBaseGroupControl::BuildFormationNodes(NodeList& list, FormationType eKind, float s)
{
    list.Clear();
    const uint32_t n = GetMemberCount();
    if (n == 0)
        return;
    // The side count below needs the leader's present frame.
    UpdateFormationTransform();
    uint32_t nTransports = 0, nRight = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const CNavalObject* pShip = GetMember(i) ? GetMember(i)->GetOwner() : nullptr;
        nTransports += IsTransportShip(pShip) ? 1u : 0u;
        nRight += (!pShip || ToFormation(pShip->GetPosition()).x >= 0.0f) ? 1u : 0u;
    }
    // The pattern is mirrored when more ships are on the left. With 5 members and 2 on the right,
    // 3 > 2 gives -1; a tie gives 1. A member without a ship counts as right.
    m_fFormationOrient = (n - nRight > nRight) ? -1.0f : 1.0f;
    const float o = m_fFormationOrient;
    switch (eKind) {
    case FormationType::Wedge: BuildWedge(list, n, s, o); break;
    case FormationType::Ring: BuildRing(list, n, nTransports, s); break;
    case FormationType::Convoy: BuildConvoy(list, n, nTransports, s); break;
    default:
        for (uint32_t i = 0; i < n; ++i) {
            const float fi = float(i);
            if (eKind == FormationType::Column) {
                list.Add(FormationNodeAt(0.0f, -(fi + 1.0f) * s));
            } else if (eKind == FormationType::LineAbreast) {
                // Offset 0 belongs to the leader and is skipped: 4 members get -2, -1, 1, 2, and 3
                // members get -1, 1, 2.
                const int32_t h = int32_t(n / 2), k = int32_t(i) - h + (int32_t(i) >= h ? 1 : 0);
                list.Add(FormationNodeAt(float(k) * s * o, 0.0f));
            } else if (eKind == FormationType::Custom) {
                // Members beyond the last custom point line up astern, each at the place a column
                // would give it.
                list.Add(i < m_dCustomFormationPoints.GetSize()
                             ? FormationNodeAt(m_dCustomFormationPoints[i].x, m_dCustomFormationPoints[i].y)
                             : FormationNodeAt(0.0f, -(fi + 1.0f) * s));
            } else {
                list.Add(FormationNodeAt(0.0f, 0.0f));
            }
        }
        break;
    }
    // This numbering is provisional. AssignShipsToNodes replaces it, except for a custom
    // formation, where it gives the same one.
    for (uint32_t i = 0; i < list.GetSize(); ++i)
        list.m_dNodes[i].m_iNavalIndex = static_cast<int32_t>(i);
}

// Up to four ships trail in two arms from the leader at the tip. From five on, the last ship takes
// the tip and the arms move forward by F, so the leader sits inside the wedge.
void CNavalBaseGroupControl::BuildWedge(NodeList& list, uint32_t n, float s, float o) const
{
    int32_t h = int32_t(n / 2);
    float F = 0.0f;
    if (n > 4) {
        h = int32_t((n - 1) / 2);
        // F grows by 0.7 spacings for every two ships: 5 or 6 members give 0.7 s, and 7 give 1.4
        // s.
        F = float((n - 5) / 2 + 1) * 0.7f * s;
    }
    for (int32_t i = 0; i < int32_t(n); ++i) {
        // With an even count above four, one ship is left over after the two arms and the tip, and
        // it goes on the centreline behind the leader. For n = 6, h is 2, so index 4 gets that
        // place and index 5 the tip.
        if (n > 4 && i >= 2 * h) {
            list.Add(i == int32_t(n) - 1 ? FormationNodeAt(0.0f, F) : FormationNodeAt(0.0f, -0.7f * s));
        } else if (i < h) {
            const float k = float(i - h);
            list.Add(FormationNodeAt(0.8f * k * s * o, F + 0.7f * k * s));
        } else {
            const float k = float(i - h + 1);
            list.Add(FormationNodeAt(0.8f * k * s * o, F - 0.7f * k * s));
        }
    }
}

// Escorts stand on a circle around the leader and transports on the centreline behind it. The
// radius gives each member about one spacing of circumference: 8 members at 160 give 1280 / 6.283,
// about 204. It does not go below one spacing.
void CNavalBaseGroupControl::BuildRing(NodeList& list, uint32_t n, uint32_t nTransports, float s) const
{
    const uint32_t m = n - nTransports;
    const float R = std::max(float(n) * s / (2.0f * kFormationPi), s);
    float b = 0.0f;
    // Fewer than four escorts cannot close the circle, so they are spread evenly about the prior
    // direction, turned into the leader's frame.
    if (m < 4) {
        const float3 prior = ToFormation(m_vFormationPriorDirection);
        b = std::atan2(prior.x, prior.z);
    }
    // Above four, each side gets c ships and the remaining one or two stand ahead and astern. With
    // m = 6, c is 2 and the step 60 degrees: 60, 120, -60, -120, then 180 and 0. With m = 5 the
    // place astern stays empty.
    const uint32_t c = m > 4 ? (m - 1) / 2 : 0;
    const float fWideStep = kFormationPi / float(c + 1);
    for (uint32_t i = 0; i < n; ++i) {
        // Transports come last in index order. This branch also keeps the division by m below from
        // being reached when there are no escorts.
        if (i >= m) {
            FormationNode node = FormationNodeAt(0.0f, -0.6f * float(i - m + 1) * R);
            node.m_iNavalPrioritet = 1;
            node.m_bTransportPlace = true;
            list.Add(node);
            continue;
        }
        float a = 0.0f;
        if (m == 4) {
            a = -kFormationPi / 4.0f + float(i) * kFormationPi / 2.0f;
        } else if (m < 4) {
            const float step = 2.0f * kFormationPi / float(m);
            a = float(i) * step + b - float(m - 1) * step / 2.0f;
        } else if (i < c) {
            a = float(i + 1) * fWideStep;
        } else if (i < 2 * c) {
            a = -float(i - c + 1) * fWideStep;
        } else {
            a = i == m - 1 ? 0.0f : kFormationPi;
        }
        list.Add(FormationNodeAt(R * std::sin(a), R * std::cos(a)));
    }
}

void CNavalBaseGroupControl::BuildConvoy(NodeList& list, uint32_t n, uint32_t T, float s) const
{
    const uint32_t m = n - T;
    // Up to four escorts, one goes ahead and the others astern; above that they are halved, with
    // the odd ship astern. Five give 2 ahead and 3 astern.
    const uint32_t a = m > 4 ? m / 2 : 1;
    const uint32_t b = m > a ? m - a : 0;
    const float Z = float(T) * s, r = 1.5f * s;
    for (uint32_t i = 0; i < n; ++i) {
        FormationNode node;
        if (i < T) {
            node = FormationNodeAt(0.0f, -float(i + 1) * s);
            node.m_bTransportPlace = true;
        } else if (i < T + a) {
            const float j = float(i - T);
            // A single ship stands dead ahead. Two stand about 64 degrees to either side, and
            // larger groups spread evenly over about 82 degrees each way, so three get -82, 0 and
            // 82.
            float fAngle = 0.0f;
            if (a == 2)
                fAngle = -5.0f * kFormationPi / 14.0f + j * 5.0f * kFormationPi / 7.0f;
            else if (a > 2)
                fAngle = -5.0f * kFormationPi / 11.0f + j * (10.0f * kFormationPi / 11.0f) / float(a - 1);
            node = FormationNodeAt(r * std::sin(fAngle), r * std::cos(fAngle));
            node.m_iNavalPrioritet = 1;
            // Lets AssignByScore fill this place early and prefer a flagship for it.
            node.m_bFlagmanPlace = true;
        } else {
            const float j = float(i - T - a);
            // The mirror of the forward arc about dead astern: one ship at 180 degrees, two at
            // about 244 and 116. Subtracting Z moves the arc's centre to the last transport.
            float fAngle = kFormationPi;
            if (b == 2)
                fAngle = 19.0f * kFormationPi / 14.0f - j * 5.0f * kFormationPi / 7.0f;
            else if (b > 2)
                fAngle = 16.0f * kFormationPi / 11.0f - j * (10.0f * kFormationPi / 11.0f) / float(b - 1);
            node = FormationNodeAt(r * std::sin(fAngle), r * std::cos(fAngle) - Z);
            node.m_iNavalPrioritet = static_cast<int32_t>(a + 1);
        }
        list.Add(node);
    }
}

void CNavalBaseGroupControl::AssignShipsToNodes()
{
    UpdateFormationTransform();
    if (m_eCurrentFormation == FormationType::Custom) {
        for (uint32_t i = 0; i < GetNodeCount(); ++i)
            m_tNodes.m_dNodes[i].m_iNavalIndex = static_cast<int32_t>(i);
        return;
    }
    // A missing member counts as a different type and leads to the scoring method. A group of one
    // passes as uniform.
    bool bSameType = true;
    for (uint32_t i = 1; i < GetMemberCount() && bSameType; ++i) {
        const CNavalControl *pFirst = GetMember(0), *pOther = GetMember(i);
        bSameType = pFirst && pOther && pFirst->GetNavalType() == pOther->GetNavalType();
    }
    if (bSameType && (m_eCurrentFormation == FormationType::Column || m_eCurrentFormation == FormationType::LineAbreast))
        AssignInOrder(m_eCurrentFormation == FormationType::LineAbreast);
    else
        AssignByScore();
}

// Stations are filled in list order. In a column each takes the foremost ship still free, so ships
// keep their order and need not overtake one another; in a line abreast the smallest x goes first.
// A station left without a ship gets index -1.
void CNavalBaseGroupControl::AssignInOrder(bool bLineAbreast)
{
    bool abPlaced[kMaxGroupMembers] = {};
    for (FormationNode& node : m_tNodes.m_dNodes) {
        float fBest = kNoFormationKey;
        int32_t iBest = -1;
        for (uint32_t i = 0; i < GetMemberCount() && i < kMaxGroupMembers; ++i) {
            const CNavalObject* pShip = GetMember(i) ? GetMember(i)->GetOwner() : nullptr;
            if (abPlaced[i] || !pShip)
                continue;
            const float3 L = ToFormation(pShip->GetPosition());
            const float fKey = bLineAbreast ? L.x : -L.z;
            if (fKey < fBest) {
                fBest = fKey;
                iBest = static_cast<int32_t>(i);
            }
        }
        node.m_iNavalIndex = iBest;
        if (iBest >= 0)
            abPlaced[iBest] = true;
    }
}

// Takes the stations in order of importance and gives each the best free ship. An earlier station
// is not revisited, so the order of stations decides who gets a contested ship.
void CNavalBaseGroupControl::AssignByScore()
{
    const uint32_t n = std::min(GetMemberCount(), kMaxGroupMembers);
    float3 vMean(0.0f, 0.0f, 0.0f);
    uint32_t nShips = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (const CNavalObject* pShip = GetMember(i) ? GetMember(i)->GetOwner() : nullptr) {
            vMean = vMean + pShip->GetPosition();
            ++nShips;
        }
    const float3 vLeader = m_pLeader ? m_pLeader->GetPosition() : float3(0.0f, 0.0f, 0.0f);
    // Shifts the ships as if their centre lay on the leader. Distances then compare their places
    // within the group, even when the whole group is far away.
    const float3 vOffset = nShips ? vLeader - vMean * (1.0f / float(nShips)) : float3(0.0f, 0.0f, 0.0f);

    const uint32_t nNodes = std::min(GetNodeCount(), kMaxGroupMembers);
    bool abOrdered[kMaxGroupMembers] = {}, abPlaced[kMaxGroupMembers] = {};
    for (uint32_t step = 0; step < nNodes; ++step) {
        float fBestKey = kNoFormationKey;
        int32_t iNode = -1;
        for (uint32_t k = 0; k < nNodes; ++k) {
            const FormationNode& node = m_tNodes.m_dNodes[k];
            if (abOrdered[k])
                continue;
            // Flagship places come first with -10, transport places next with 0, then the others
            // from the leader outwards.
            const float fKey = node.m_bTransportPlace ? 0.0f
                               : node.m_bFlagmanPlace ? -10.0f
                                                      : Length(node.m_vLocalPosition);
            if (fKey < fBestKey) {
                fBestKey = fKey;
                iNode = static_cast<int32_t>(k);
            }
        }
        if (iNode < 0)
            break;
        abOrdered[iNode] = true;
        FormationNode& node = m_tNodes.m_dNodes[iNode];
        const float3 W = FromFormation(node.m_vLocalPosition);
        float fBestScore = 0.0f;
        int32_t iBest = -1;
        for (uint32_t i = 0; i < n; ++i) {
            const CNavalObject* pShip = GetMember(i) ? GetMember(i)->GetOwner() : nullptr;
            if (abPlaced[i] || !pShip)
                continue;
            const bool bBonus = (node.m_bFlagmanPlace && pShip->IsFlagship()) ||
                                (node.m_bTransportPlace && IsTransportShip(pShip));
            // The distance term is at most 10, so the radius often decides: radius 30 at 90 units
            // scores 31, radius 25 at 0 units scores 35. The bonus of 10000 outweighs both for a
            // flagship or transport in its own kind of place.
            const float fScore = 100.0f / (Length(pShip->GetPosition() + vOffset - W) + 10.0f) +
                                 (bBonus ? 10000.0f : 0.0f) + pShip->GetBoundingRadius();
            if (fScore > fBestScore) {
                fBestScore = fScore;
                iBest = static_cast<int32_t>(i);
            }
        }
        node.m_iNavalIndex = iBest;
        if (iBest >= 0)
            abPlaced[iBest] = true;
    }
}

// Refreshes the frame used for all station measurements. The inverse is taken from the new matrix,
// so the order matters; without a leader the last frame stays.
void CNavalBaseGroupControl::UpdateFormationTransform()
{
    if (!m_pLeader)
        return;
    m_tmFormationTransform = m_pLeader->GetWorldMatrix();
    m_tmFormationInvTransform = InverseAdjugate(m_tmFormationTransform);
    m_tmFormationRotation = m_tmFormationTransform.Rotation();
    m_tmFormationInvRotation = m_tmFormationInvTransform.Rotation();
}

// Returns the frame where a new formation is laid out, ahead of the leader. It also stores the
// distance in m_fFormationMakingDistance, which UpdateFormingUp reads, so the call is not a pure
// query.
float4x3 CNavalBaseGroupControl::ComputeFormationPlacement()
{
    const float3 P = m_pLeader ? m_pLeader->GetPosition() : float3(0.0f, 0.0f, 0.0f);
    float3 D = m_pLeader ? m_pLeader->GetDirection() : float3(0.0f, 0.0f, 1.0f);
    float fReach = m_fFormationRadius * 10.0f;
    // In way point mode the formation faces the first way node and is not laid out beyond it. A
    // node at the leader's own position gives no direction and is ignored.
    if (HasRoute() && m_bFormationWayPointMode) {
        const float3 v = m_dWayNodes[0].m_vPosition - P;
        const float l = Length(v);
        if (l > 1e-6f) {
            D = v * (1.0f / l);
            fReach = l;
        }
    }
    const float c = std::cos(m_fFormationAngle), s = std::sin(m_fFormationAngle);
    // Turns the direction about the vertical axis: straight ahead (0, 0, 1) becomes (sin, 0, cos)
    // of the angle.
    D = float3(c * D.x + s * D.z, D.y, -s * D.x + c * D.z);
    float fAhead = 0.0f;
    for (uint32_t i = 0; i < GetMemberCount(); ++i) {
        const CNavalControl* pMember = GetMember(i);
        if (pMember && pMember->GetOwner() && GetMemberState(i) != MemberState::Detached)
            fAhead = std::max(fAhead, ToFormation(pMember->GetOwner()->GetPosition()).z);
    }
    // Two spacings past the foremost ship not detached, capped by the reach: spacing 100 and a
    // ship 50 ahead give 250, or 200 if the reach is 200.
    float d = std::max(std::min(2.0f * m_fFormationNavalDistance + fAhead, fReach), 0.0f);
    if (!std::isfinite(d))
        d = 0.0f;
    m_fFormationMakingDistance = d;
    const float t = std::atan2(D.x, D.z);
    return float4x3(float3(std::cos(t), 0.0f, -std::sin(t)), float3(0.0f, 1.0f, 0.0f),
                    float3(std::sin(t), 0.0f, std::cos(t)), P + D * d);
}

// The helpers read their settings from members, so the trial values are swapped in and put back at
// the end. An early return added in between would leave the group with the trial settings.
void CNavalBaseGroupControl::PreviewFormation(ARRAY<FormationPreviewPoint>& dOut, FormationType eKind,
                                              float fRelativeSize, float fAngle, bool bWayPointMode)
{
    const float fOldSize = m_fFormationRelativeSize, fOldAngle = m_fFormationAngle, fOldRadius = m_fFormationRadius;
    const bool bOldMode = m_bFormationWayPointMode;
    m_fFormationRelativeSize = fRelativeSize;
    m_fFormationAngle = fAngle;
    m_bFormationWayPointMode = bWayPointMode;
    NodeList scratch;
    BuildFormationNodes(scratch, eKind, GetNavalDistance());
    // Must be set before the placement is computed, which limits its reach to ten radii.
    m_fFormationRadius = scratch.m_fRadius;
    const float4x3 frame = ComputeFormationPlacement();
    dOut.SetSize(0);
    FormationPreviewPoint origin;
    origin.m_vPosition = frame.Translation();
    origin.m_vDirection = frame.Row(2);
    // The formation's own place is the first point, so the station with index i ends up at i + 1.
    dOut.Add(origin);
    for (const FormationNode& node : scratch.m_dNodes) {
        FormationPreviewPoint point;
        point.m_vPosition = TransformPoint(node.m_vLocalPosition, frame);
        point.m_vDirection = TransformDirection(node.m_vLocalDirection, frame);
        dOut.Add(point);
    }
    m_fFormationRelativeSize = fOldSize;
    m_fFormationAngle = fOldAngle;
    m_bFormationWayPointMode = bOldMode;
    m_fFormationRadius = fOldRadius;
}

// The steps depend on each other: the spacing shapes the stations, their radius feeds later
// distances, and the quality test needs ships assigned. Without a restart or a route, the movement
// state stays as it is.
void CNavalBaseGroupControl::RebuildFormation(bool bRestart)
{
    m_fFormationNavalDistance = GetNavalDistance();
    BuildFormationNodes(m_tNodes, m_eCurrentFormation, m_fFormationNavalDistance);
    m_fFormationRadius = m_tNodes.m_fRadius;
    AssignShipsToNodes();
    const int32_t q = GetFormationQuality();
    if (bRestart || HasRoute())
        SetGroupMovementState(q == 2 ? GroupMovementState::Moving : GroupMovementState::FormingUp);
}

// A missing leader, an index out of range or a station without a ship counts as in place, so that
// it cannot hold up the whole formation.
bool CNavalBaseGroupControl::IsShipAtNode(uint32_t dwNode, bool bCheckHeading, float fTolerance) const
{
    if (!m_pLeader)
        return true;
    if (dwNode >= GetNodeCount())
        return true;
    const FormationNode& node = m_tNodes.m_dNodes[dwNode];
    const CNavalObject* pShip = NodeShip(node);
    if (!pShip)
        return true;
    const float3 L = ToFormation(pShip->GetPosition());
    const float3 e = L - node.m_vLocalPosition;
    const float fDist = Length(e);
    const float h = DirectionToFormation(pShip->GetDirection()).z;
    const float nx = node.m_vLocalPosition.x;
    // A ship on the other side of the centreline from its station is not in place, however near it
    // is. Stations on the centreline and columns are exempt.
    if (std::fabs(nx) > 1.0f && nx * L.x < -0.000001f && m_eCurrentFormation != FormationType::Column)
        return false;
    bool bBlocked = false;
    for (uint32_t i = 0; i < GetMemberCount() && !bBlocked; ++i) {
        const CNavalObject* pOther = GetMember(i) ? GetMember(i)->GetOwner() : nullptr;
        if (!pOther || pOther == pShip)
            continue;
        const float3 f = ToFormation(pOther->GetPosition()) - node.m_vLocalPosition;
        // Another ship is in the way if it is nearer to the station and approaches from the same
        // side. With this ship 50 behind and the other 20 behind, 20 < 50 and the dot product is
        // 1000, so the place is blocked.
        bBlocked = Length(f) < fDist && Dot(f, e) > 0.0f;
    }
    if (fTolerance < 0.001f)
        fTolerance = 40.0f;
    // The heading test passes when the ship points within 60 degrees of the leader's direction.
    if (fDist > fTolerance || bBlocked || (bCheckHeading && h < 0.5f))
        return false;
    // In a column the ship must also be within its own radius lengthwise, whatever tolerance the
    // caller gave.
    if (m_eCurrentFormation == FormationType::Column && std::fabs(e.z) > pShip->GetBoundingRadius())
        return false;
    return true;
}

// Returns 0 if a ship is more than two spacings off or otherwise out of place, 1 if all are
// roughly there, and 2 if all are within 10 units and face the right way. Detached members are
// skipped, so a group without other members gives 2.
int32_t CNavalBaseGroupControl::GetFormationQuality() const
{
    for (uint32_t i = 0; i < GetNodeCount(); ++i)
        if (!IsNodeMemberDetached(m_tNodes.m_dNodes[i]) && !IsShipAtNode(i, false, 2.0f * m_fFormationNavalDistance))
            return 0;
    for (uint32_t i = 0; i < GetNodeCount(); ++i)
        if (!IsNodeMemberDetached(m_tNodes.m_dNodes[i]) && !IsShipAtNode(i, true, 10.0f))
            return 1;
    return 2;
}

float CNavalBaseGroupControl::GetSafeDistance() const
{
    float r = m_pLeader ? m_pLeader->GetBoundingRadius() : 0.0f;
    const int32_t eType = m_pLeader ? m_pLeader->GetObjectType() : 0;
    // Leaders outside these three types need twice their radius. A radius of 40 gives 80, and a
    // wedge with a formation radius of 100 then raises the result to 150.
    if (eType != kObjectTypeTrawler && eType != kObjectTypeTorpedoBoat && eType != kObjectTypeSkerrow)
        r *= 2.0f;
    r = std::max(r, 60.0f);
    const float k = m_eCurrentFormation == FormationType::Column ? 0.5f : 1.5f;
    return std::max(r, m_fFormationRadius * k);
}

bool CNavalBaseGroupControl::IgnoresPassDistanceFor(const CAbstractInteractiveObject* pObject) const
{
    if (IsMemberDetached(nullptr))
        return true;
    if (!pObject)
        return false;
    // Obstacles small against the spacing can pass between the ships. At a spacing of 200 that
    // means a radius below 100, or below 50 in a ring of more than six members.
    const float k = (m_eCurrentFormation == FormationType::Ring && GetMemberCount() > 6) ? 0.25f : 0.5f;
    if (pObject->GetBoundingRadius() < m_fFormationNavalDistance * k)
        return true;
    const auto* pShip = dynamic_cast<const CNavalObject*>(pObject);
    // Larger objects are ignored only if they are ships with the same relation as the leader.
    return pShip && m_pLeader && pShip->GetRelation() == m_pLeader->GetRelation();
}

} // namespace NAI
