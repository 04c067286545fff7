// What mission scripts order an aircraft: the pilot's orders and maneuvers,
// course fire, hit modes, speed, parts breaking off, parking and the skin.
#include "aircraft/CAirPlane.h"

#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "core/Logger.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>

using AirplaneAI::SManeuver;

namespace {

// Stands in when StartCourseFire gets no usable distance.
constexpr float kOpenCourseFire = 100000.0f;
// Dealt to each collected part by Suicide.
constexpr float kDestroyingDamage = 1000000.0f;

// True for naval and submarine objects only, and false for null, so callers need no null check of
// their own. Most of the attack orders on an object below drop other targets without a message.
bool IsShip(const CAbstractInteractiveObject* pTarget)
{
    if (!pTarget)
        return false;
    const auto id = pTarget->GetTypeId();
    return id == WorldTypeIds::kNaval || id == WorldTypeIds::kSubmarine;
}

} // namespace

// Logs the refused order by name. Orders that take a ground point pass it with a height of zero,
// so only their two real coordinates can fail.
bool CAirPlane::IsUsableVector(const float3& v, const char* pszOrder) const
{
    if (IsValidFloat3(v))
        return true;
    Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "Airplane '%s': %s refused a vector that is not a number",
                           GetName().c_str(), pszOrder);
    return false;
}

// Replaces the queued maneuvers with one of the given kind. The lookup comes before the clearing,
// so a missing maneuver or pilot costs nothing and returns null. The returned maneuver is already
// pushed, and the caller may still set its fields, as PatrolPoints does.
SManeuver* CAirPlane::StartKind(int32_t nId)
{
    // A maneuver this pilot cannot fly leaves the flight as it is.
    SManeuver* p = m_pAI ? m_pAI->FindManeuver(nId) : nullptr;
    if (!p)
        return nullptr;
    m_pAI->ClearManeuvers();
    m_pAI->PushManeuver(p);
    return p;
}

// ---- guns and hits -------------------------------------------------------------------

void CAirPlane::StartCourseFire(float fDistance)
{
    if (!m_pControls || !m_pPartMain || !m_pPartMain->GetAccumulatedState().m_bGunsLoaded)
        return;
    // A distance of 250 is kept; zero, a negative, an infinity or a NaN becomes 100000. Zero is
    // therefore never stored here and is left to StopCourseFire.
    m_pControls->m_fCourseFireDistance = fDistance > 0.0f && std::isfinite(fDistance) ? fDistance : kOpenCourseFire;
}

void CAirPlane::StopCourseFire()
{
    if (!m_pControls || !m_pPartMain || !m_pPartMain->GetAccumulatedState().m_bGunsLoaded)
        return;
    m_pControls->m_fCourseFireDistance = 0.0f;
}

void CAirPlane::SetHitMode(int32_t nMode)
{
    // Values outside 0 to 2 are ignored and the current mode stays.
    if (m_pControls && nMode >= 0 && nMode <= 2)
        m_pControls->m_eHitMode = nMode;
}

// ---- attacks -------------------------------------------------------------------------

void CAirPlane::BombAttack(CAbstractInteractiveObject* pTarget)
{
    // The kind looked up depends on the aircraft: a dive bomber needs JUNKERS_BOMBING, another one
    // BOMBING_TARGET. Both then go through the same BombingTarget call.
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(IsDiveBomber() ? SManeuver::JUNKERS_BOMBING
                                                                        : SManeuver::BOMBING_TARGET))
        m_pAI->BombingTarget(pTarget, true);
    // Held weakly: the record clears itself when the target goes.
    SetBombingTarget(pTarget);
}

void CAirPlane::BombAttackAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "bombAttack") && m_pAI && m_pAI->FindManeuver(SManeuver::BOMBING_POINT))
        m_pAI->BombingPoint(vcPoint);
}

bool CAirPlane::IsBombingTarget(const CAbstract3DObject* pObject) const
{
    // The null test matters: without it a null argument would match an empty record.
    return pObject && m_pBombingTarget.Get() == pObject;
}

void CAirPlane::SharpBombing(CAbstractInteractiveObject* pTarget)
{
    // Unlike BombAttack, this does not call SetBombingTarget.
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(SManeuver::BOMBING_TARGET))
        m_pAI->SharpBombingTarget(pTarget);
}

void CAirPlane::SharpBombingAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "sharpBombing") && m_pAI && m_pAI->FindManeuver(SManeuver::BOMBING_POINT))
        m_pAI->SharpBombingPoint(vcPoint);
}

void CAirPlane::GunAttack(CAbstractInteractiveObject* pTarget)
{
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(SManeuver::GROUND_FIRING))
        m_pAI->GroundFiringTarget(pTarget);
}

void CAirPlane::GunAttackAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "gunAttack") && m_pAI && m_pAI->FindManeuver(SManeuver::GROUND_FIRING))
        m_pAI->GroundFiringPoint(vcPoint);
}

void CAirPlane::TorpedoAttack(CAbstractInteractiveObject* pTarget)
{
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(SManeuver::TORPEDING))
        m_pAI->TorpedoAttack(pTarget);
}

void CAirPlane::TorpedoAttackAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "torpedoAttack") && m_pAI && m_pAI->FindManeuver(SManeuver::TORPEDING))
        m_pAI->TorpedoAttackAt(vcPoint);
}

void CAirPlane::FastTorpedoAttack(CAbstractInteractiveObject* pTarget)
{
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(SManeuver::FAST_TORPEDING))
        m_pAI->FastTorpedoAttack(pTarget, 0, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CAirPlane::FastTorpedoAttackAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "fastTorpedoAttack") && m_pAI && m_pAI->FindManeuver(SManeuver::FAST_TORPEDING))
        m_pAI->FastTorpedoAttackAt(vcPoint, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CAirPlane::TopMastBombing(CAbstractInteractiveObject* pTarget)
{
    if (IsShip(pTarget) && m_pAI && m_pAI->FindManeuver(SManeuver::TOP_MAST_BOMBING))
        m_pAI->TopMastBombingTarget(pTarget, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CAirPlane::TopMastBombingAt(const float3& vcPoint)
{
    if (IsUsableVector(vcPoint, "topMastBombing") && m_pAI && m_pAI->FindManeuver(SManeuver::TOP_MAST_BOMBING))
        m_pAI->TopMastBombingPoint(vcPoint, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
}

void CAirPlane::JunkersBombing(CAbstractInteractiveObject* pTarget)
{
    // Accepts any target that is not null, with no test for a ship.
    if (pTarget && m_pAI && m_pAI->FindManeuver(SManeuver::JUNKERS_BOMBING))
        m_pAI->JunkersBombing(pTarget, true);
}

void CAirPlane::Attack(CAbstractInteractiveObject* pTarget)
{
    // The target goes on unchecked, null included, and is recorded below whether or not the pilot
    // can fly the maneuver.
    if (m_pAI && m_pAI->FindManeuver(SManeuver::ATTACK))
        m_pAI->Attack(pTarget);
    SetBombingTarget(pTarget);
}

void CAirPlane::SetTargetForAttack(CAbstractInteractiveObject* pTarget)
{
    // Needs only a pilot; no maneuver is looked up, so this works where Attack would start
    // nothing.
    if (m_pAI)
        m_pAI->SetAttackTarget(pTarget);
}

// ---- the water -----------------------------------------------------------------------

float3 CAirPlane::WaterLandingDirection(const float3& vcDirection, const float3& vcHeading)
{
    // Height is dropped so that a climbing or diving aircraft still gets a level landing line. A
    // heading of (3, 5, 4) becomes (0.6, 0, 0.8).
    const float3 vcFlatHeading{vcHeading.x, 0.0f, vcHeading.z};
    // No direction to land along: straight on.
    if (!IsValidFloat3(vcDirection) || LengthSq(vcDirection) < 1e-10f) {
        const float3 v = Normalize(vcFlatHeading);
        // A heading that points straight up or down has no flat part left; the z axis then serves
        // as a fixed fallback.
        return LengthSq(v) > 0.0f ? v : float3{0.0f, 0.0f, 1.0f};
    }
    // A direction that is already of unit length passes through unchanged, others are scaled: (0,
    // 0, 2) becomes (0, 0, 1). Its height is kept, unlike that of the heading.
    return std::fabs(LengthSq(vcDirection) - 1.0f) > 1e-6f ? Normalize(vcDirection) : vcDirection;
}

void CAirPlane::WaterLanding(const float3& vcPoint, const float3& vcDirection)
{
    if (!IsUsableVector(vcPoint, "waterLanding"))
        return;
    // No direction given: the landing runs along the heading.
    const float3 vcHeading = m_pFlight ? m_pFlight->m_vcForward : GetDirection();
    if (m_pAI && m_pAI->FindManeuver(SManeuver::WATER_LANDING))
        m_pAI->WaterLanding(vcPoint, WaterLandingDirection(vcDirection, vcHeading));
}

void CAirPlane::DirectWaterLanding()
{
    StartKind(SManeuver::CRASH_WATER_LANDING);
}

void CAirPlane::WaterTakeOff()
{
    StartKind(SManeuver::WATER_TAKE_OFF);
}

void CAirPlane::GoToWater(const float2& vcPoint, bool bStopAtPoint)
{
    // The y of a flat point is the world's z. The vector is tested first, so a bad one is logged
    // even when there is no pilot.
    if (IsUsableVector({vcPoint.x, 0.0f, vcPoint.y}, "gotoWater") && m_pAI &&
        m_pAI->FindManeuver(SManeuver::GO_TO_WATER))
        m_pAI->GoToWater(vcPoint, bStopAtPoint);
}

void CAirPlane::OrderAwaitingOnWater()
{
    StartKind(SManeuver::ORDER_AWAITING_ON_WATER);
}

// The order counts. SetSpeed chooses its route by whether the main part is kinematic, so it runs
// before the flight state changes, and the controller syncs with the actor only after that change.
void CAirPlane::SitOnWater()
{
    SetSpeed(0.0f);
    if (m_pControls && m_pFlight)
        m_pControls->m_fThrust = m_pFlight->m_fThrust;
    if (m_pAI)
        m_pAI->OrderAwaiting();
    SetFlightStatePhysical();
    if (m_pFlight)
        m_pFlight->SyncWithActor();
}

// ---- routes and simple orders --------------------------------------------------------

void CAirPlane::Patrol(const float3& vcAround)
{
    if (m_pAI && IsUsableVector(vcAround, "patrol"))
        m_pAI->Patrol(vcAround);
}

void CAirPlane::PatrolPoints(bool bLoop)
{
    // StartKind gives null when the maneuver is missing, and dynamic_cast passes null through, so
    // the one test covers both that and a wrong type.
    if (auto* p = dynamic_cast<AirplaneAI::SPatrolPoints*>(StartKind(SManeuver::PATROL_POINTS)))
        p->m_bLoop = bLoop ? 1 : 0;
}

void CAirPlane::AddWaypoint(const float3& vcPoint)
{
    // Points are added only while the current maneuver is an SPatrolPoints, so PatrolPoints has to
    // be ordered first. Under another maneuver the point is dropped without a message.
    auto* p = m_pAI ? dynamic_cast<AirplaneAI::SPatrolPoints*>(m_pAI->GetCurrentManeuver()) : nullptr;
    if (p && IsUsableVector(vcPoint, "addWaypoint"))
        p->AddWaypoint(vcPoint);
}

void CAirPlane::Lift(float fHeight, float fPrecision, float fTime)
{
    // Only the height is tested; precision and time are handed on as given.
    if (m_pAI && std::isfinite(fHeight))
        m_pAI->Lift(fHeight, fPrecision, fTime, true);
}

void CAirPlane::Barrel(float fRotations, float fTime)
{
    if (m_pAI && std::isfinite(fRotations) && m_pAI->FindManeuver(SManeuver::BARREL))
        m_pAI->Barrel(fRotations, fTime, true);
}

void CAirPlane::Forward(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision)
{
    if (m_pAI && std::isfinite(fDistance))
        m_pAI->Forward(fDistance, fMinHeight, fMaxHeight, fTime, fAzimuthPrecision, true);
}

void CAirPlane::TurnTo(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime,
                       float fAzimuthPrecision)
{
    if (m_pAI && IsUsableVector({vcPoint.x, 0.0f, vcPoint.y}, "turnTo"))
        m_pAI->TurnTo(vcPoint, fMinHeight, fMaxHeight, fTime, fAzimuthPrecision, true);
}

void CAirPlane::GoTo(const float3& vcDestination, const float3& vcDirection)
{
    if (!IsUsableVector(vcDestination, "goTo") || !IsUsableVector(vcDirection, "goTo"))
        return;
    // The maneuver is found and its type confirmed before the queue is cleared, so a failure
    // leaves the present flight alone. The destination is set before the push, so it is never
    // queued with old values.
    if (auto* p = dynamic_cast<AirplaneAI::SGoTo*>(m_pAI ? m_pAI->FindManeuver(SManeuver::GO_TO) : nullptr)) {
        m_pAI->ClearManeuvers();
        p->Set(vcDestination, vcDirection, 10000.0f);
        m_pAI->PushManeuver(p);
    }
}

void CAirPlane::GoToPoint(const float2& vcPoint, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
                          float fStraightDistance, float fAzimuthPrecision)
{
    if (m_pAI && IsUsableVector({vcPoint.x, 0.0f, vcPoint.y}, "goTo"))
        m_pAI->GoToPoint(vcPoint, fRadius, fMinHeight, fMaxHeight, fTime, fStraightDistance, fAzimuthPrecision,
                         true);
}

void CAirPlane::SetCourse(const float3& vcDirection, const float3& vcPoint)
{
    // The second vector is tested only if the first one passes, so one call logs at most one
    // refusal.
    if (m_pAI && IsUsableVector(vcDirection, "setCourse") && IsUsableVector(vcPoint, "setCourse"))
        m_pAI->SetCourse(true, vcDirection, vcPoint);
}

void CAirPlane::OrderAwaiting()
{
    StartKind(SManeuver::ORDER_AWAITING);
}

// ---- speed, parts, parking and skin --------------------------------------------------

void CAirPlane::SetFullPropulsion() {}

void CAirPlane::SetSpeed(float fSpeed)
{
    if (!m_pPartMain || !std::isfinite(fSpeed))
        return;
    // A kinematic aircraft is moved by its flight controller, so the speed goes there. Otherwise
    // the part tree gets the forward velocity, and no controller is needed.
    if (m_pPartMain->IsKinematic()) {
        if (m_pFlight)
            m_pFlight->SetSpeed(fSpeed);
    } else {
        m_pPartMain->SetTreeForwardVelocity(fSpeed);
    }
}

void CAirPlane::DetachPart(const StringA& sName)
{
    if (!m_pPartMain)
        return;
    // Collecting first means the loop walks a list of its own rather than the tree while parts
    // break off. Every collected part with this name goes, not just the first.
    ARRAY<CPart*> parts;
    m_pPartMain->CollectParts(parts);
    for (CPart* pPart : parts)
        if (pPart->GetName() == sName)
            pPart->BreakOff();
}

void CAirPlane::Suicide()
{
    if (!m_pPartMain)
        return;
    ARRAY<CPart*> parts;
    m_pPartMain->CollectParts(parts);
    for (CPart* pPart : parts)
        pPart->TakeDamage(kDestroyingDamage, float3{});
}

void CAirPlane::SetAirPortLandingMode(bool bOn)
{
    // Remembered even when there is no main part yet to switch.
    m_bAirPortLandingMode = bOn;
    if (!m_pPartMain)
        return;
    if (bOn)
        m_pPartMain->DeactivateTree();
    else if (!m_pPartMain->IsTreeActive())
        m_pPartMain->ActivateTree();
}

void CAirPlane::SetSkin(const StringA& sFolder)
{
    // Only the first call has an effect; a second skin is ignored.
    if (m_bSkinApplied)
        return;
    m_bSkinApplied = true;
    StringA sPrefix = m_sFolder + sFolder;
    const uint32_t dwLength = sPrefix.GetLength();
    // The length test comes first because an empty prefix has no last character, and dwLength - 1
    // would wrap around. A prefix of "planes/red" gains a slash, while "planes/red/" stays as it
    // is.
    if (dwLength > 0 && sPrefix.c_str()[dwLength - 1] != '/' && sPrefix.c_str()[dwLength - 1] != '\\')
        sPrefix = sPrefix + StringA("/");
    if (!m_pPartMain)
        return;
    ARRAY<CPart*> parts;
    // The main part is put in by hand ahead of the collected ones, so its mesh is certain to get
    // the skin. Parts without a mesh are passed over.
    parts.Add(m_pPartMain);
    m_pPartMain->CollectParts(parts);
    for (CPart* pPart : parts)
        if (CGameObject* pMesh = pPart->GetMesh())
            pMesh->ApplyTextureFolder(sPrefix, StringA());
}
