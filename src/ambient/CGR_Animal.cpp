/*
 * Steers the living members from waypoint to waypoint and sorts what touches them. A kind's update
 * calls BeginUpdate, then AimAtWaypoint, then SteerToWaypoint, which relies on the distance and
 * angle just measured. Steering only sets thrust, speeds and mode; turning them into movement is
 * left to the kind. Hits and contacts come in through the signals of the trigger body, and death
 * is final: neither the start nor the end of a migration changes that state.
 */
#include "ambient/CGR_Animal.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

CGR_Animal::~CGR_Animal()
{
    // The connected lambdas hold a plain `this`, so they must be cut before the member goes. If
    // Create made no body the connections are empty, and disconnecting them does nothing.
    m_connContact.disconnect();
    m_connHit.disconnect();
}

void CGR_Animal::Create(const SpawnRecord& record)
{
    m_vcPosition = record.position;
    m_fHeading = record.heading;
    m_fHealth = record.health;
    m_fSphereRadius = record.sphereRadius;
    m_fRadius = record.sphereRadius;
    // Starting on its own waypoint puts the distance at 0, so a cruising member with a group picks
    // a fresh one on its first step.
    m_vcWaypoint = record.position;
    CPhysActor* pActor =
        CreateTriggerBody(m_fSphereRadius, 2.0f, MatrixFromAngles(m_fHeading, m_fPitch, m_fRoll, m_vcPosition));
    if (!pActor)
        return;
    m_connHit = pActor->m_sigBulletHit.connect([this](const ProjectileHitReport& report) { OnHit(report); });
    m_connContact = pActor->m_sigContact.connect([this](const PhysContactInfo& info) { OnContact(info); });
}

void CGR_Animal::StartMigration()
{
    // The dead stay dead when their group leaves.
    if (m_nState == kDead || !m_pGroup)
        return;
    m_nState = kMigrating;
    m_vcWaypoint = CGR_AbstractGeneral::RandomPointNearTarget(*m_pGroup);
}

void CGR_Animal::EndMigration()
{
    if (m_nState != kDead)
        m_nState = kNormal;
}

float CGR_Animal::BeginUpdate()
{
    const float t = FrameStep();
    m_fStep = t;
    // Without a camera the last answer stands.
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        m_bAsleep = Length(pCamera->GetEyePosition() - m_vcPosition) > kSleepDistance;
    if (m_nState == kMigrating && m_pGroup)
        CGR_AbstractGeneral::CheckArrival(*m_pGroup, m_vcPosition);
    return t;
}

void CGR_Animal::AimAtWaypoint()
{
    m_vcToWaypoint = m_vcWaypoint - m_vcPosition;
    // Height is dropped, so a waypoint counts as reached when the member is level with it on the
    // map, however deep it swims.
    m_vcToWaypoint.y = 0.0f;
    m_fAngle = ambient::SignedAngle(m_vcVelocity, m_vcToWaypoint);
}

bool CGR_Animal::SteerToWaypoint(float t, int k, const CruiseRules& rules)
{
    switch (m_steer.steer) {
    case ambient::Steering::kCruise:
        if (Length(m_vcToWaypoint) < 1.0f && m_pGroup) {
            m_vcWaypoint = CGR_AbstractGeneral::RandomPointNearTarget(*m_pGroup);
            // Measured again because the far test below would otherwise see the old distance of
            // under 1.
            AimAtWaypoint();
        }
        if (Length(m_vcToWaypoint) > rules.fFarWaypoint) {
            m_steer.turnTimer = 0.0f;
            m_steer.steer = ambient::Steering::kMatchSpeed;
        }
        m_steer.speedTimer += t;
        if (m_steer.speedTimer > rules.fThrustPeriod) {
            m_steer.speedTimer = 0.0f;
            // A migrating member thrusts whatever k says, so chance cannot stall the journey.
            m_steer.thrust = m_nState == kMigrating ? 1 : k;
        }
        // Comes after the random choice and overrides it. With a minimum of 1 that is held, a
        // speed of 0.4 becomes 1 at once.
        if (m_steer.forwardSpeed < rules.fMinSpeed) {
            if (rules.bHoldMinSpeed)
                m_steer.forwardSpeed = rules.fMinSpeed;
            m_steer.thrust = 1;
        }
        return true;
    case ambient::Steering::kMatchSpeed:
        m_steer.MatchSpeed(rules.fMatchRate, Length(m_vcToWaypoint), rules.fFarWaypoint, m_fAngle);
        return true;
    case ambient::Steering::kTurnOne:
    case ambient::Steering::kTurnOther:
        if (m_steer.Turn(m_fAngle, t, rules.fTurnTimeLimit) && m_pGroup)
            m_vcWaypoint = CGR_AbstractGeneral::RandomPointNearTarget(*m_pGroup);
        return true;
    default:
        return false;
    }
}

float CGR_Animal::ContactDamage(IWeaponHit* pOther)
{
    const float fEnergy = CAbstractInteractiveObject::GetKineticEnergy(pOther);
    // The share runs from 0.3 up to 1: energy 100 with a draw of 0.5 gives 65.
    return (0.3f + 0.7f * ambient::RandUnit()) * (std::isfinite(fEnergy) ? fEnergy : 0.0f);
}

float3 CGR_Animal::AwayFrom(const float3& vcPoint) const
{
    const float3 d = m_vcPosition - vcPoint;
    return d * ambient::SafeInverse(Length(d));
}

float CGR_Animal::BlastRatio(const IExplosionHit& explosion) const
{
    const float fDistance = Length(m_vcPosition - explosion.GetCentre());
    // Written as a negation so that NaN ends here too, along with a zero distance that cannot be
    // divided by.
    if (!(fDistance > 0.0f))
        return 0.0f;
    const float fRatio = std::min(explosion.GetMaxRadius() / fDistance, 10.0f);
    // Radius 20 gives 4 at distance 5, the cap of 10 at distance 1, and 0 at distance 40, where
    // the ratio is only 0.5.
    return fRatio > 1.0f ? fRatio : 0.0f;
}

int CGR_Animal::OnObjectContact(CAbstractInteractiveObject* pObject)
{
    switch (CollisionGroupOf(pObject)) {
    case PhysicsAPI::GROUP_BULLET:
        OnCollision(dynamic_cast<IWeaponHit*>(pObject), pObject->GetPosition());
        break;
    case PhysicsAPI::GROUP_NAVAL:
        OnRammed(*pObject);
        break;
    case PhysicsAPI::GROUP_EXPLOSION:
        if (const auto* pExplosion = dynamic_cast<const IExplosionHit*>(pObject))
            OnExplosionNear(*pExplosion);
        break;
    default:
        break;
    }
    return 0;
}
