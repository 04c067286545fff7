/*
 * Turns requests for speed, rudder, repair, smoke and destruction into settings on the vessel's
 * components, and answers lookups over its component and hull part lists. A speed or rudder
 * request is checked and clamped, sent through the sync object if it changed, and then applied to
 * the machine or rool sections, except on a network copy, which stops after sending. Hull parts
 * are reached by index and locators by name, which is how hits, fires and attachments find their
 * place. PrepareHullUnions has to run before IsWeldBreakable is asked, because the latter relies
 * on sorted part lists.
 */
#include "naval/CNavalObject.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalServices.h"
#include "physics/PhysModelManager.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <vector>

#include <cmath>

#include <algorithm>

namespace navalcommands {

constexpr const char* kNavalCommandsLog = "OBJECTS\\NAVAL\\NavalObject";

// Indexed by the order value itself, so FullForward must be 0 and the table needs an entry for
// each order up to FullBack.
constexpr float kSpeedOrderFractions[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -0.33f, -0.66f, -1.0f};

// Requests from scripts and the network: finite, within [-1, 1].
bool ClampRequest(float& x, const char* pszWhat)
{
    // Tested first because a NaN fails both comparisons below and would pass as a valid request.
    if (!std::isfinite(x)) {
        Logger::Instance().Log(Logger::Warning, kNavalCommandsLog, __LINE__, "%s request %f refused", pszWhat,
                               static_cast<double>(x));
        return false;
    }
    if (x > 1.0f || x < -1.0f) {
        Logger::Instance().Log(Logger::Notice, kNavalCommandsLog, __LINE__, "%s request %f clamped into [-1, 1]",
                               pszWhat, static_cast<double>(x));
        // The caller's variable is changed in place: 1.7 becomes 1 and -3 becomes -1, and the
        // request still counts as accepted.
        x = x > 0.0f ? 1.0f : -1.0f;
    }
    return true;
}

// The entry point of the segment a..b into the box (the start when it
// begins inside); false when the segment misses it.
bool ClipSegment(const float3& a, const float3& b, const AABB& box, float3& vcEntry)
{
    const float af[3] = {a.x, a.y, a.z};
    const float ad[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float aMin[3] = {box.m_vcMin.x, box.m_vcMin.y, box.m_vcMin.z};
    const float aMax[3] = {box.m_vcMax.x, box.m_vcMax.y, box.m_vcMax.z};
    // The part of the segment inside the box so far, as fractions of its length. Each axis narrows
    // it: from -2 to 2 against a box from -1 to 1 gives 0.25 to 0.75.
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces would divide by almost zero. It either lies
        // between them, and the axis sets no limit, or misses the box.
        if (std::fabs(ad[i]) < 1e-12f) {
            if (af[i] < aMin[i] || af[i] > aMax[i])
                return false;
            continue;
        }
        float tNear = (aMin[i] - af[i]) / ad[i];
        float tFar = (aMax[i] - af[i]) / ad[i];
        // A segment running towards smaller coordinates meets the maximum face first.
        if (tNear > tFar)
            std::swap(tNear, tFar);
        t0 = std::max(t0, tNear);
        t1 = std::min(t1, tFar);
        if (t0 > t1)
            return false;
    }
    // t0 is still 0 when the segment starts inside the box, which yields the start point itself.
    vcEntry = a + (b - a) * t0;
    return true;
}

bool IsFinite3(const float3& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A section's engine setting for a request in [-1, 1] in a mode: engine
// units carry the direction, so astern (x < 0) runs the screws backwards,
// at the reverse gear.
float EngineTarget(const CNavalMachineSection& section, float x, int nMode)
{
    // With a maximum of 100, a damage factor of 0.8, a request of -0.5 and a gear of 0.5 the
    // result is -20.
    return section.GetMaxSpeed() * section.GetDamageFactor() * x * section.GetGearForMode(nMode);
}

} // namespace navalcommands

// Runs a segment through the hit point, in the vessel's frame, against a box around each machine
// section and fuel tank that has a usable locator. Returns null when none is crossed, and then
// *pHitPoint is left as it was.
CAbstractInteractiveObject* CNavalObject::PickHitComponent(const float3& vcPoint, const float3& vcDirection,
                                                           float3* pHitPoint) const
{
    if (!navalcommands::IsFinite3(vcPoint) || !navalcommands::IsFinite3(vcDirection))
        return nullptr;
    const float R = m_fBoundingRadius;
    // The segment reaches R times vcDirection to both sides of the point, so a direction of unit
    // length covers one bounding radius each way.
    const float3 a = PointToLocal(vcPoint - vcDirection * R);
    const float3 b = PointToLocal(vcPoint + vcDirection * R);
    float fBest = 1000000.0f;
    CAbstractInteractiveObject* pChosen = nullptr;
    const TypeId machineKind = NavalKind::FromCode(NavalKind::kMachineSection);
    const TypeId tankKind = NavalKind::FromCode(NavalKind::kFuelTank);
    for (CNavalComponent* pComponent : m_vecComponent) {
        if (!pComponent || !pComponent->IsFormal() || pComponent->GetLocator().IsEmpty())
            continue;
        const TypeId kind = pComponent->GetTypeId();
        if (kind != machineKind && kind != tankKind)
            continue;
        auto* pPart = dynamic_cast<CGameObject*>(GetHullPartObject(pComponent->GetHullPart()));
        const CSceneObject* pMesh = pPart ? pPart->GetMesh() : nullptr;
        const StringA& sLocator = pComponent->GetLocator();
        // Only locators whose names begin with "lb_", in either case, take part. The length is
        // checked before the prefix is cut.
        if (!pMesh || pMesh->FindNode(sLocator) < 0 || sLocator.GetLength() < 3 ||
            sLocator.Left(3).CompareNoCase("lb_") != 0)
            continue;
        const float4x3 mxNode = pPart->GetNodeMatrixAtPose(pMesh->FindNode(sLocator), 0.0f, nullptr, -1);
        const float3 r0 = mxNode.Row(0);
        const float3 r1 = mxNode.Row(1);
        const float3 r2 = mxNode.Row(2);
        // Half extents of the upright box that encloses the node's own box, which reaches 1.5
        // along each node axis. An unrotated node gives 1.5 everywhere; turned 45 degrees about y
        // it gives 1.5 * (0.707 + 0.707), about 2.12, in x and z.
        const float3 vcHalf{1.5f * (std::fabs(r0.x) + std::fabs(r1.x) + std::fabs(r2.x)),
                            1.5f * (std::fabs(r0.y) + std::fabs(r1.y) + std::fabs(r2.y)),
                            1.5f * (std::fabs(r0.z) + std::fabs(r1.z) + std::fabs(r2.z))};
        const float3 vcCentre = mxNode.Translation();
        float3 vcEntry{};
        if (!navalcommands::ClipSegment(a, b, AABB{vcCentre - vcHalf, vcCentre + vcHalf}, vcEntry))
            continue;
        const float3 vcHit = PointToWorld(vcEntry);
        const float d = std::sqrt(LengthSq(vcHit - vcPoint));
        // A nearer hit always replaces the current choice, but a farther one can too, when the
        // random draw scales above 0.5. The result is therefore not necessarily the nearest
        // component, and equal calls may differ. fBest follows the chosen component, so it can
        // grow.
        if (d < fBest || static_cast<float>(os::Random::Next()) / 32767.0f > 0.5f) {
            fBest = d;
            pChosen = pComponent;
            if (pHitPoint)
                *pHitPoint = vcHit;
        }
    }
    return pChosen;
}

// --- Lookups -----------------------------------------------------------

uint32_t CNavalObject::CountComponents(TypeId kind) const
{
    uint32_t dwCount = 0;
    for (const CNavalComponent* pComponent : m_vecComponent)
        if (pComponent && pComponent->GetTypeId() == kind)
            ++dwCount;
    return dwCount;
}

CNavalComponent* CNavalObject::GetComponent(TypeId kind, uint32_t dwIndex) const
{
    // The index counts down only on components of the wanted kind, because the decrement is the
    // last test in the condition. Index 1 thus returns the second match in list order.
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent && pComponent->GetTypeId() == kind && dwIndex-- == 0)
            return pComponent;
    return nullptr;
}

CNavalComponent* CNavalObject::FindComponentByName(const StringA& sName) const
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent && pComponent->GetComponentName().CompareNoCase(sName.c_str()) == 0)
            return pComponent;
    return nullptr;
}

// Only the first component of that name is considered. If it is not a machine section the result
// is null, even when a later section has the same name.
CNavalMachineSection* CNavalObject::FindMachineSection(const StringA& sName) const
{
    return dynamic_cast<CNavalMachineSection*>(FindComponentByName(sName));
}

int32_t CNavalObject::GetComponentIndex(const CNavalComponent* pComponent) const
{
    if (!pComponent)
        return -1;
    int32_t nIndex = 0;
    // Null entries are counted as well, so the index is a position in the list and not a count of
    // live components.
    for (const CNavalComponent* p : m_vecComponent) {
        if (p == pComponent)
            return nIndex;
        ++nIndex;
    }
    return -1;
}

bool CNavalObject::IsComponentBurning(TypeId kind) const
{
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        const CNavalComponent* p = pNode->value;
        if (p && p->IsFormal() && p->GetTypeId() == kind && p->IsBurning())
            return true;
    }
    return false;
}

float CNavalObject::GetComponentsMinHP(TypeId kind) const
{
    // kNoComponentHP is both the starting value of the minimum and the answer when no formal
    // component of the kind exists.
    float fMin = kNoComponentHP;
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        const CNavalComponent* p = pNode->value;
        if (p && p->IsFormal() && p->GetTypeId() == kind && p->GetHP() < fMin)
            fMin = p->GetHP();
    }
    return fMin;
}

float CNavalObject::GetComponentsAverageMaxHP(TypeId kind) const
{
    float fSum = 0.0f;
    uint32_t dwCount = 0;
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        const CNavalComponent* p = pNode->value;
        if (p && p->IsFormal() && p->GetTypeId() == kind) {
            fSum += p->GetInitialHP();
            ++dwCount;
        }
    }
    // The average is taken over initial HP, not current HP, so damage does not lower it. With no
    // match it is 0 instead of a division by zero.
    return dwCount ? fSum / static_cast<float>(dwCount) : 0.0f;
}

CAbstract3DObject* CNavalObject::GetHullPartObject(uint32_t dwIndex) const
{
    // An index past the last part gives null, and so does a part that has no object; callers
    // cannot tell the two apart.
    for (const HullPart& part : hull_part)
        if (dwIndex-- == 0)
            return part.m_pObject;
    return nullptr;
}

CAbstract3DObject* CNavalObject::GetHullPartLocations(uint32_t dwIndex) const
{
    for (const HullPart& part : hull_part)
        if (dwIndex-- == 0)
            return part.m_pLocations;
    return nullptr;
}

float4x3 CNavalObject::GetOwnerSpaceTransform(const CNavalComponent& component) const
{
    // The locator's node in the part's mesh, in the vessel's frame: the hull
    // body's frame is the vessel's.
    auto* pPart = dynamic_cast<CGameObject*>(GetHullPartObject(component.GetHullPart()));
    const CSceneObject* pMesh = pPart ? pPart->GetMesh() : nullptr;
    const int nNode = pMesh && !component.GetLocator().IsEmpty() ? pMesh->FindNode(component.GetLocator()) : -1;
    if (nNode >= 0)
        return pPart->GetNodeMatrixAtPose(nNode, 0.0f, nullptr, -1);
    // A child is searched for only when the part is not a CGameObject. A CGameObject whose mesh
    // lacks the node goes straight to the component's own local matrix, the last resort.
    CAbstract3DObject* pPlain = pPart ? nullptr : GetHullPartObject(component.GetHullPart());
    if (CAbstract3DObject* pLocator =
            pPlain && !component.GetLocator().IsEmpty() ? pPlain->FindChild(component.GetLocator()) : nullptr)
        return pLocator->GetLocalMatrix();
    return const_cast<CNavalComponent&>(component).GetLocalMatrix();
}

bool CNavalObject::AttachToHullPart(CNavalComponent& component, uint32_t dwHullPart, const StringA& sLocator)
{
    CAbstract3DObject* pPart = GetHullPartObject(dwHullPart);
    if (!pPart) {
        // A hull part whose mesh could not be read has no object: what
        // stands on it is never updated, so a weapon on it never fires.
        Logger::Instance().Log(Logger::Warning, navalcommands::kNavalCommandsLog, __LINE__,
                               "Naval '%s': component '%s' stands on hull part %u, which has no mesh; it is left off "
                               "the vessel and does not work",
                               GetName().c_str(), component.GetName().c_str(), dwHullPart);
        return false;
    }
    return AttachToHullPartObject(pPart, component, sLocator);
}

void CNavalObject::AttachComponents()
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (pComponent)
            pComponent->AttachToOwner();
}

void CNavalObject::ExplodeAt(const float3& vcPoint, float fRadius)
{
    for (CNavalComponent* pComponent : m_vecComponent) {
        auto* pFormal = dynamic_cast<CNavalFormalComponent*>(pComponent);
        if (!pFormal || !pFormal->CanBurn() || pFormal->GetLocator().IsEmpty())
            continue;
        float3 vcLocator{};
        // A locator that cannot be resolved is skipped; otherwise the component would be tested as
        // if it stood at the origin.
        if (!GetLocatorPosition(pFormal->GetHullPart(), pFormal->GetLocator(), vcLocator))
            continue;
        // Squared distances spare the root: at distance 8 with radius 10, 64 <= 100 sets the
        // component alight. The edge of the radius counts as inside.
        if (LengthSq(vcLocator - vcPoint) <= fRadius * fRadius)
            pFormal->StartBurn(CNavalFormalComponent::kMaxFireIntensity);
    }
}

// A part that is a CGameObject resolves the locator as a mesh node, and another object as a named
// child. vcOut is written only when the result is true.
bool CNavalObject::GetLocatorPosition(uint32_t dwHullPart, const StringA& sLocator, float3& vcOut) const
{
    CAbstract3DObject* pObject = GetHullPartObject(dwHullPart);
    auto* pPart = dynamic_cast<CGameObject*>(pObject);
    if (!pPart) {
        CAbstract3DObject* pLocator = pObject && !sLocator.IsEmpty() ? pObject->FindChild(sLocator) : nullptr;
        if (pLocator)
            vcOut = pLocator->GetPosition();
        return pLocator != nullptr;
    }
    const CSceneObject* pMesh = pPart->GetMesh();
    if (!pMesh || sLocator.IsEmpty() || pMesh->FindNode(sLocator) < 0)
        return false;
    vcOut = pPart->GetLocatorMatrixShifted(sLocator).Translation();
    return true;
}

// Weld w joins parts w and w + 1. Breaking there takes one union that covers the parts up to w and
// another that covers the rest: with 5 parts, weld 1 needs a union of 2 starting at part 0 and one
// of 3 starting at part 2.
bool CNavalObject::IsWeldBreakable(uint32_t dwWeld) const
{
    const uint32_t dwParts = hull_part.GetSize();
    // The last part has no weld behind it. Adding to dwWeld, instead of subtracting from dwParts,
    // keeps a vessel without parts from wrapping below zero.
    if (dwWeld + 1 >= dwParts)
        return false;
    bool bFront = false;
    bool bBack = false;
    for (const HullUnion& hullUnion : hull_union) {
        // A union without a physics model cannot stand in for its half of the hull, so it does not
        // count.
        if (hullUnion.part.IsEmpty() || hullUnion.phys_model.IsEmpty())
            continue;
        // Only the first index and the size are compared. That identifies a run of parts only if
        // the list is in ascending order and free of gaps and duplicates.
        const uint32_t dwFirst = hullUnion.part.GetHead()->value;
        const uint32_t dwCount = hullUnion.part.GetSize();
        bFront = bFront || (dwFirst == 0 && dwCount == dwWeld + 1);
        bBack = bBack || (dwFirst == dwWeld + 1 && dwCount == dwParts - dwWeld - 1);
    }
    return bFront && bBack;
}

void CNavalObject::PrepareHullUnions()
{
    for (HullUnion& hullUnion : hull_union) {
        std::vector<uint32_t> parts;
        for (uint32_t dwPart : hullUnion.part)
            parts.push_back(dwPart);
        // IsWeldBreakable takes the head of the list as the lowest part, so the order in which the
        // parts were described must not matter.
        std::sort(parts.begin(), parts.end());
        hullUnion.part.Clear();
        for (uint32_t dwPart : parts)
            hullUnion.part.AddTail(dwPart);
        PhysModelManager* pCache = PhysicsAPI::Instance().GetModelCache();
        hullUnion.m_sModelPath =
            hullUnion.phys_model.IsEmpty() ? StringA() : CFileSystem::Instance().FindFile(hullUnion.phys_model, true);
        if (pCache && !hullUnion.m_sModelPath.IsEmpty())
            pCache->GetContainer(hullUnion.m_sModelPath);
    }
    // Checked after the loop above, once the part lists of all unions are sorted.
    for (uint32_t a = 0; a < weld.GetSize(); ++a)
        if (!IsWeldBreakable(a))
            Logger::Instance().Log(Logger::Warning, navalcommands::kNavalCommandsLog, __LINE__,
                                   "Hull unions of '%s' do not split the hull at weld %u; it sinks instead of breaking there",
                                   m_sName.c_str(), a);
}

// --- Orders ------------------------------------------------------------

bool CNavalObject::IsControlledByTeam() const
{
    // These cases need no crew. For other vessels at least one crew member must be left, or speed
    // orders and the smoke tender are ignored.
    if (control_without_team || !m_pCrewManager || GetNavalType() == NAVAL_TYPE_SUBMARINE)
        return true;
    return GetCrewCount() > 0;
}

// Mode 0 is stop, 1 is ahead and 2 is astern. Requests smaller than 1e-6 count as a stop.
int CNavalObject::ModeForRequest(float x) noexcept
{
    if (std::fabs(x) < 1e-6f)
        return 0;
    return x > 0.0f ? 1 : 2;
}

// Undoes EngineTarget to recover the share of power ordered, averaged over the machine sections.
// With a maximum of 100, a damage factor of 0.5 and a gear of 1, a target of 25 gives 0.5.
float CNavalObject::GetSpeed() const
{
    float fSum = 0.0f;
    uint32_t dwCount = 0;
    for (const CNavalComponent* p : m_vecComponent) {
        const auto* pSection = dynamic_cast<const CNavalMachineSection*>(p);
        if (!pSection || p->GetTypeId() != NavalKind::FromCode(NavalKind::kMachineSection))
            continue;
        const float fDenominator =
            pSection->GetMaxSpeed() * pSection->GetDamageFactor() * pSection->GetGearForMode(pSection->GetMode());
        // The target enters as a magnitude, so the sign comes from the denominator alone. A
        // section with no usable power adds 0 but is still counted: shares of 0.5 and 0 average to
        // 0.25.
        fSum += std::fabs(fDenominator) < 1e-6f ? 0.0f : std::fabs(pSection->GetTargetSpeed()) / fDenominator;
        ++dwCount;
    }
    return dwCount ? fSum / static_cast<float>(dwCount) : 0.0f;
}

void CNavalObject::SetSpeed(float x)
{
    if (!navalcommands::ClampRequest(x, "Speed"))
        return;
    m_fRequestedSpeed = x;
    // A dead vessel still accepts a stop, but nothing above 0.01 either way. The request has
    // already been stored by then.
    if (IsDead() && std::fabs(x) > 0.01f)
        return;
    // Repeating the last value sent causes no traffic. m_fLastSpeedSent moves only when something
    // is sent, so a change made without a sync object still goes out on a later call that has one.
    const bool bChanged = std::fabs(m_fLastSpeedSent - x) >= 1e-6f;
    // A network copy passes the request on and leaves its own sections alone.
    if (m_bNetworkCopy) {
        if (bChanged && m_pSyncObject) {
            m_fLastSpeedSent = x;
            m_pSyncObject->SendSpeed(x);
        }
        return;
    }
    // A client asks its server; the server tells every client.
    if (bChanged && m_pSyncObject) {
        m_fLastSpeedSent = x;
        m_pSyncObject->SendSpeed(x);
    }
    ApplySpeed(x);
}

void CNavalObject::ApplySpeed(float x)
{
    if (!IsControlledByTeam())
        return;
    const int nMode = ModeForRequest(x);
    const TypeId machineKind = NavalKind::FromCode(NavalKind::kMachineSection);
    bool bReversal = false;
    // On a slow vessel, neighbouring machine sections turning against each other are looked for:
    // speeds of 40 and -30 give a negative product. The list is walked from its tail, so pNext is
    // the section after this one.
    if (std::sqrt(LengthSq(GetVelocity())) < 3.0f) {
        const CNavalMachineSection* pNext = nullptr;
        for (auto* pNode = m_vecComponent.GetTail(); pNode && !bReversal; pNode = pNode->pPrev) {
            auto* pSection = dynamic_cast<CNavalMachineSection*>(pNode->value);
            if (!pSection || pSection->GetTypeId() != machineKind)
                continue;
            if (pNext && pNext->GetSpeed() * pSection->GetSpeed() < -0.001f)
                bReversal = true;
            pNext = pSection;
        }
    }
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        auto* pSection = dynamic_cast<CNavalMachineSection*>(pNode->value);
        if (!pSection || pSection->GetTypeId() != machineKind)
            continue;
        if (bReversal) {
            // Opposed sections are all brought to a zero target at once instead of receiving the
            // new target, though the slider below still shows the request.
            pSection->SetOrderImmediate(nMode, 0.0f);
        } else {
            pSection->SetOrder(nMode, navalcommands::EngineTarget(*pSection, x, nMode));
        }
        pSection->SetSpeedSlider(x);
    }
    m_fCommandTimer = 0.0f;
}

// Takes a speed in physical units and sets the sections at once, without clamping or sending: 30
// against a limit of 20 gives a share of 1.5. A limit near zero is replaced by 10, which avoids
// dividing by it.
void CNavalObject::SetNavalSpeed(float v)
{
    if (!std::isfinite(v))
        return;
    const float fMax = GetMaxPhysicalSpeed() < 0.001f ? 10.0f : GetMaxPhysicalSpeed();
    const float x = v / fMax;
    m_fRequestedSpeed = x;
    const int nMode = ModeForRequest(x);
    const TypeId machineKind = NavalKind::FromCode(NavalKind::kMachineSection);
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        auto* pSection = dynamic_cast<CNavalMachineSection*>(pNode->value);
        if (pSection && pSection->GetTypeId() == machineKind)
            pSection->SetSpeedImmediate(nMode, pSection->GetMaxSpeed() * pSection->GetDamageFactor() * x);
    }
}

void CNavalObject::SetSpeedOrder(int32_t nOrder)
{
    if (IsDead())
        return;
    // The range has to be known before the table is indexed. An unknown order becomes a stop.
    const bool bKnown = nOrder >= FullForward && nOrder <= FullBack;
    if (!bKnown)
        Logger::Instance().Log(Logger::Notice, navalcommands::kNavalCommandsLog, __LINE__,
                               "Unknown speed order %d taken as a stop", nOrder);
    SetSpeed(bKnown ? navalcommands::kSpeedOrderFractions[nOrder] : 0.0f);
}

void CNavalObject::SetSpeedPair(float fLeft, float fRight)
{
    if (IsDead() || !navalcommands::ClampRequest(fLeft, "Left speed") ||
        !navalcommands::ClampRequest(fRight, "Right speed"))
        return;
    // The mean drives the vessel and the difference turns it: left 1 and right 0.5 give a speed of
    // 0.75 and a rudder request of 0.5.
    m_fRequestedSpeed = (fLeft + fRight) * 0.5f;
    m_fRudderRequest = fLeft - fRight;
    // With a single machine section the two sides cannot be driven apart, so the mean goes the way
    // of an ordinary speed request.
    if (CountComponents(NavalKind::FromCode(NavalKind::kMachineSection)) <= 1) {
        SetSpeed(m_fRequestedSpeed);
        m_fRudderRequest = fLeft - fRight;
        return;
    }
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        CNavalComponent* pScrew = pNode->value;
        if (!pScrew || pScrew->GetTypeId() != NavalKind::FromCode(NavalKind::kScrew))
            continue;
        const float fSide = pScrew->GetLocalMatrix().Translation().x;
        // The screw's local x decides its side, negative being left. A screw on the centre line,
        // within 0.001, gets 0.
        const float fValue = fSide < -0.001f ? fLeft : (fSide > 0.001f ? fRight : 0.0f);
        CNavalMachineSection* pSection = GetScrewSection(*pScrew);
        if (!pSection)
            continue;
        const int nMode = ModeForRequest(fValue);
        pSection->SetOrderImmediate(nMode, navalcommands::EngineTarget(*pSection, fValue, nMode));
    }
    m_fCommandTimer = 0.0f;
}

// Null when the component does not offer INavalDriveLink or its link has no section, so callers
// must check.
CNavalMachineSection* CNavalObject::GetScrewSection(CNavalComponent& screw) const
{
    const auto* pLink = dynamic_cast<const INavalDriveLink*>(&screw);
    return pLink ? pLink->GetDriveSection() : nullptr;
}

void CNavalObject::SetRudder(float x)
{
    // Unlike a speed request, a dead vessel refuses even a centred rudder.
    if (IsDead() || !navalcommands::ClampRequest(x, "Rudder"))
        return;
    const bool bChanged = std::fabs(m_fLastRudderSent - x) >= 1e-6f;
    if (m_bNetworkCopy) {
        if (bChanged && m_pSyncObject) {
            m_fLastRudderSent = x;
            m_pSyncObject->SendRudder(x);
        }
        return;
    }
    // A client asks its server; the server tells every client.
    if (bChanged && m_pSyncObject) {
        m_fLastRudderSent = x;
        m_pSyncObject->SendRudder(x);
    }
    ApplyRudder(x);
}

void CNavalObject::ApplyRudder(float x)
{
    const TypeId roolKind = NavalKind::FromCode(NavalKind::kRoolSection);
    for (auto* pNode = m_vecComponent.GetTail(); pNode; pNode = pNode->pPrev) {
        auto* pSection = dynamic_cast<CNavalRoolSection*>(pNode->value);
        if (!pSection || pSection->GetTypeId() != roolKind)
            continue;
        const float fMin = pSection->GetMinAngle();
        const float fMax = pSection->GetMaxAngle();
        // Maps -1..1 linearly onto the section's own range: with -30 to 30, a request of 0.5 gives
        // 15. A request of 0 is the middle of the range, so limits of -20 and 40 give 10.
        pSection->SetTargetAngle(fMin + (fMax - fMin) * (x + 1.0f) * 0.5f);
    }
    m_fCommandTimer = 0.0f;
    m_fRudderRequest = x;
}

void CNavalObject::SetMaxPhysicalSpeed(float fValue)
{
    if (!std::isfinite(fValue) || fValue < 0.0f) {
        Logger::Instance().Log(Logger::Warning, navalcommands::kNavalCommandsLog, __LINE__,
                               "Speed limit %f refused", static_cast<double>(fValue));
        return;
    }
    m_fCurrentMaxPhysicalSpeed = fValue;
    if (m_pNavalAI)
        m_pNavalAI->OnMaxSpeedChanged(fValue);
    // Without a described maximum the sections keep their full power.
    const float fFactor = maximum_speed > 1e-6f ? fValue / maximum_speed : 1.0f;
    for (CNavalComponent* p : m_vecComponent)
        if (auto* pSection = dynamic_cast<CNavalMachineSection*>(p))
            pSection->SetSpeedFactor(fFactor);
}

void CNavalObject::Sink(float fTime)
{
    if (m_bNetworkCopy || !std::isfinite(fTime))
        return;
    // r is a rate. The described factor applies unless a time is given: 9.9 gives 1 / 10, so a
    // tenth of the initial mass per unit of time.
    float r = hull_damage_flood_mass_speed_factor;
    if (fTime > 0.001f)
        r = 1.0f / (fTime + 0.1f);
    // Written as a negation so that a NaN rate is turned away as well as one that is too small.
    if (!(r >= 1e-6f))
        return;
    m_massOffsetSpeed = initial_mass * r;
    const float fLength = std::sqrt(LengthSq(m_vLastHitPoint));
    // Without a hit point there is no direction to shift towards, but the mass offset set above
    // stays in force.
    if (fLength < 0.0001f)
        return;
    const float k = GetNavalType() == NAVAL_TYPE_CRUISER ? 60.0f : 12.0f;
    // Adds a step of length r * k towards the last hit: with r = 0.1 that is 1.2, or 6 for a
    // cruiser. Repeated calls add up here, while the mass offset speed is replaced.
    m_focusOffsetSpeed = m_focusOffsetSpeed + m_vLastHitPoint * (r * k / fLength);
}

void CNavalObject::Divide(bool bExplode, bool bDivide)
{
    if (m_bNetworkCopy)
        return;
    // Comes before the test for death, so a vessel already dead has its HP cleared too but is not
    // exploded, divided or sunk again.
    m_fHP = 0.0f;
    if (IsDead())
        return;
    if (m_fDestroyExplosionPower > 100.0f || bExplode)
        m_bNowExplode = 1;
    // Cutters never divide. They sink like a vessel not asked to divide, and the time of 0 selects
    // the described flood rate.
    if (bDivide && GetNavalType() != NAVAL_TYPE_CUTTER)
        m_bNowDivide = 1;
    else
        Sink(0.0f);
    // The explosion, division or sinking is settled before this, so OnDamageChanged runs with
    // those values in place.
    SetDead(true);
    OnDamageChanged();
}

void CNavalObject::SetRepairPriority(int nChoice)
{
    // One row per choice, each adding up to 1.
    static constexpr float kShares[4][3] = {
        {0.2f, 0.2f, 0.6f}, {0.2f, 0.6f, 0.2f}, {0.6f, 0.2f, 0.2f}, {0.5f, 0.25f, 0.25f}};
    if (nChoice < 0 || nChoice > 3) {
        Logger::Instance().Log(Logger::Notice, navalcommands::kNavalCommandsLog, __LINE__,
                               "Unknown repair choice %d: every share 0.2", nChoice);
        // This fallback adds up to only 0.6, and it returns before the AI or the network hears of
        // the choice.
        m_RepairSettings[0] = m_RepairSettings[1] = m_RepairSettings[2] = 0.2f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        m_RepairSettings[i] = kShares[nChoice][i];
    if (m_pNavalAI)
        m_pNavalAI->SetRepairSpread(nChoice == 3);
    if ((m_bNetworkCopy || NavalServices::Get().IsNetworkClient()) && m_pSyncObject)
        m_pSyncObject->SendRepairChoice(nChoice);
}

void CNavalObject::FightFire(float fRate)
{
    CNavalFormalComponent* pHardest = nullptr;
    for (CNavalComponent* p : m_vecComponent) {
        auto* pFormal = dynamic_cast<CNavalFormalComponent*>(p);
        // One component is treated per call, the one burning most fiercely. The strict comparison
        // keeps the earlier one on a tie.
        if (pFormal && pFormal->IsBurning() &&
            (!pHardest || pFormal->GetFireIntensity() > pHardest->GetFireIntensity()))
            pHardest = pFormal;
    }
    if (pHardest)
        pHardest->Extinguish(fRate);
}

void CNavalObject::RepairMachines(float fRate)
{
    CNavalMachineSection* pWorst = nullptr;
    float fWorst = 0.0f;
    for (CNavalComponent* p : m_vecComponent) {
        auto* pSection = dynamic_cast<CNavalMachineSection*>(p);
        if (!pSection || pSection->GetInitialHP() < 0.001f)
            continue;
        // Sections are compared by share of HP, not by amount: 50 of 200 is worse than 40 of 80.
        // Those with almost no initial HP were skipped above because they would be divided by.
        const float fRatio = pSection->GetHP() / pSection->GetInitialHP();
        if (!pWorst || fRatio < fWorst) {
            pWorst = pSection;
            fWorst = fRatio;
        }
    }
    // A section above this share counts as whole, so rounding does not keep repairs going.
    if (pWorst && fWorst < 0.9999f)
        pWorst->Repair(fRate);
}

void CNavalObject::SpawnSwarms(const float3& vcPosition, bool bSinking)
{
    // The delay doubles as a guard: the first call clears it, and later calls do nothing until it
    // is set again.
    if (m_fSwarmDelay < 0.001f)
        return;
    m_fSwarmDelay = 0.0f;
    // Testing before the decrement lets the unsigned index run down to 0 without wrapping, also
    // when there are no records.
    for (uint32_t i = swarm.GetSize(); i-- > 0;) {
        const SWARM& record = swarm[i];
        const int nSkip = bSinking ? record.skip_on_sinking : record.skip_on_explosion;
        if (nSkip != 0 || record.name.IsEmpty())
            continue;
        // The record's index is added to the name, so two records of the same swarm get different
        // names.
        NavalServices::Get().SpawnSwarm(record.name, FormatString("%s_%d", record.name.c_str(), static_cast<int>(i)),
                                        record.position_offset + vcPosition);
    }
}

float3 PerpendicularAtAngle(const float3& vcDirection, float fAngle)
{
    // The floor on the length turns a zero vector into zero instead of dividing by zero.
    const auto unit = [](const float3& v) { return v / std::max(Length(v), 1e-20f); };
    const float3 n = unit(vcDirection);
    // Square to n.
    const float3 p = unit(float3{n.x * n.y + n.z * n.z, n.y * n.z - n.x * n.x, -(n.x * n.z + n.y * n.y)});
    // Cross(n, p) and p span the plane square to n. For a direction of (0, 0, 1), p is (1, 0, 0):
    // angle 0 gives (0, 1, 0) and a quarter turn, in radians, gives (1, 0, 0).
    return Cross(n, p) * std::cos(fAngle) + p * std::sin(fAngle);
}

bool CNavalObject::SwitchSmokeTender()
{
    if (!IsControlledByTeam())
        return false;
    // The copy reports success once control is established, without looking at its own tenders.
    if (m_bNetworkCopy) {
        if (m_pSyncObject)
            m_pSyncObject->SendSmokeTender();
        return true;
    }
    if (NavalServices::Get().IsNetworkClient() && m_pSyncObject)
        m_pSyncObject->SendSmokeTender();
    bool bAny = false;
    for (CNavalComponent* pComponent : m_vecComponent)
        if (auto* pTender = dynamic_cast<INavalSmokeTender*>(pComponent); pTender && pTender->GetFuelLevel() >= 0.001f) {
            // Each tender with fuel flips its own state, so tenders that differ swap states
            // instead of falling into step.
            pTender->SetSmoking(!pTender->IsSmoking());
            bAny = true;
        }
    if (bAny)
        m_bSmoking = !m_bSmoking;
    return bAny;
}

float CNavalObject::GetRemainSmokeTender() const
{
    float fRemain = 0.0f;
    for (CNavalComponent* pComponent : m_vecComponent)
        if (const auto* pTender = dynamic_cast<const INavalSmokeTender*>(pComponent); pTender && pTender->GetCapacity() > 0.0f)
            fRemain = std::max(fRemain, pTender->GetFuelLevel() / pTender->GetCapacity());
    return fRemain;
}
