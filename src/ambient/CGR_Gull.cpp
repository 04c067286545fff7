/*
 * Moves a gull with a small flight model driven by the steering codes in m_steer. Update lets
 * Decide choose the codes for a normal or migrating gull and Fall for a dead one, then publishes
 * the current pose and has Integrate compute the next. Hits, collisions and blasts arrive between
 * updates: they lower m_fHealth and disturb the speeds in m_steer, and Die switches the state that
 * Update branches on.
 */
#include "ambient/CGR_Gull.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "weapons/CExplosion.h"
#include "world/HitSources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaxIntensity = 300.0f;

} // namespace

const char CGR_Gull::TYPEID[] = "CGR_Gull::TYPEID";

CGR_Gull::CGR_Gull()
{
    m_pTypeId = TYPEID;
}

void CGR_Gull::ResetBehaviour()
{
    CGR_AbstractGeneral::ResetAnimation(*this);
    // A random starting phase keeps the gulls of a group from flapping in step.
    m_fWingPhase = ambient::RandUnit();
    m_steer.desiredSpeed = 3.0f;
}

bool CGR_Gull::Update(const float4x3& mParentWorld)
{
    const float t = BeginUpdate();
    if (m_nState == kNormal || m_nState == kMigrating)
        Decide(t, os::Random::Next() % 3);
    else if (m_nState == kDead)
        Fall();
    else
        return true;
    // The pose is taken before Integrate runs, so the actor and the drawn matrix show the same
    // step and the new position appears in the next update.
    const float4x3 mxLocal = MatrixFromAngles(m_fHeading, m_fPitch, m_fRoll, m_vcPosition);
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(mxLocal);
    m_mxDraw = mxLocal * mParentWorld;
    Integrate(t);
    AnimateWings(t);
    if (m_vcPosition.y < kLeaveHeight)
        Leave();
    return true;
}

// k is the caller's random draw: every two seconds it becomes the vertical code (0 level, 1 climb,
// 2 descend), and it is also passed on to the waypoint steering. The height limits come afterwards
// so that they override the random choice.
void CGR_Gull::Decide(float t, int k)
{
    AimAtWaypoint();
    m_fAltitudeTimer += t;
    if (m_fAltitudeTimer > 2.0f) {
        m_fAltitudeTimer = 0.0f;
        m_steer.vertical = k;
    }
    const float h = m_vcPosition.y;
    if (h < kLowHeight)
        m_steer.vertical = 1;
    else if (h > kHighHeight)
        m_steer.vertical = 2;
    // Migration replaces both choices above with a narrow band: at 50 the gull climbs, at 99 it
    // holds level, at 101 it descends.
    if (m_nState == kMigrating)
        m_steer.vertical = h < kMigrationLow ? 1 : (h <= kHighHeight ? 0 : 2);
    static constexpr CruiseRules kRules{kFarWaypoint, kTurnTimeLimit, 0.1f, 2.0f, 1.5f, false};
    SteerToWaypoint(t, k, kRules);
}

void CGR_Gull::Fall()
{
    const float fDepth = WaterHeightAt(m_vcPosition.x, m_vcPosition.z) - m_vcPosition.y;
    // A negative product means the depth changed sign, so the gull crossed the surface.
    // m_fPrevDepth starts at 0, so the first falling step only records a depth and cannot splash.
    if (fDepth * m_fPrevDepth < 0.0f)
        StartEffect("SplashShell20", m_vcPosition);
    m_fPrevDepth = fDepth;
    if (m_fHealth < -150.0f)
        m_vcPosition.y = kGoneHeight;
    m_steer.vertical = 3;
    m_steer.thrust = 0;
    if (m_steer.turn == 0)
        m_steer.turn = (os::Random::Next() & 1) != 0 ? 2 : 1;
}

void CGR_Gull::Integrate(float t)
{
    ambient::Steering& st = m_steer;
    float& s = st.forwardSpeed;
    float& q = st.verticalSpeed;
    float& r = st.turnRate;
    const float fForward = st.thrust == 1 ? 5.0f : (st.thrust == 2 ? -0.5f : 0.0f);
    float fVertical = 0.0f;
    // Lift and sink grow with the square of the forward speed: at speed 3 a climb accelerates by
    // 0.45 and a descent by 1.35. Code 3 is free fall, which also escapes the vertical drag below.
    if (st.vertical == 1)
        fVertical = 0.05f * s * s;
    else if (st.vertical == 2)
        fVertical = -0.15f * s * s;
    else if (st.vertical == 3)
        fVertical = -ambient::kGravityAccel;
    float fTurn = 0.0f;
    if (st.turn == 1)
        fTurn = 0.5f;
    else if (st.turn == 2)
        fTurn = -0.5f;
    else if (st.turn == 3)
        fTurn = 0.8f * std::fabs(r) * r;
    q += fVertical * t;
    s += fForward * t;
    r = std::clamp(r + fTurn * t, -ambient::kPi / 2.0f, ambient::kPi / 2.0f);
    m_fHeading += r * t;
    if (st.thrust != 3)
        s = ambient::QuadraticDrag(s, 0.05f, t);
    if (st.vertical != 3)
        q = ambient::QuadraticDrag(q, 0.1f, t);
    if (st.steer == ambient::Steering::kCruise || st.steer == ambient::Steering::kMatchSpeed)
        r = ambient::QuadraticDrag(r, 0.5f, t);
    m_fHeading = ambient::WrapTurns(m_fHeading);
    m_vcVelocity = {s * std::sin(m_fHeading), q, s * std::cos(m_fHeading)};
    m_vcPosition = m_vcPosition + m_vcVelocity * t;
    m_fPitch = -0.5f * std::atan(q * ambient::SafeInverse(s));
    m_fRoll = std::atan(-0.20387359f * s * r);
}

void CGR_Gull::AnimateWings(float t)
{
    const int nThrust = m_steer.thrust;
    if (nThrust == 1 || nThrust == 3) {
        // Flapping runs at 2 to 4 cycles a second: speed 3 gives 1.5, raised to 2, and speed 8 or
        // more gives 4. Without thrust the phase runs back to 0 and rests there.
        m_fWingPhase += t * std::clamp(m_steer.forwardSpeed / 2.0f, 2.0f, 4.0f);
        if (m_fWingPhase > 1.0f)
            m_fWingPhase = 0.0f;
    } else if (m_fWingPhase > 0.0f) {
        m_fWingPhase = std::max(0.0f, m_fWingPhase - 2.0f * t);
    }
    CGR_Ancestor::Animate(1, m_fWingPhase);
}

// ---- reactions ------------------------------------------------------------------

void CGR_Gull::Die()
{
    // Further blows on a dead gull must not send the group migrating again.
    if (m_nState == kDead)
        return;
    if (m_pGroup)
        CGR_AbstractGeneral::StartMigration(*m_pGroup);
    m_nState = kDead;
}

void CGR_Gull::TakeBlow(float fDamage, const float3& n)
{
    // The health left does not decide death here, since Die follows in any case. It still counts
    // later, because Fall tests it against -150.
    m_fHealth -= fDamage;
    const float fAlong = Dot(m_vcVelocity, n);
    m_steer.verticalSpeed += n.y * fAlong * 0.02f * fDamage;
    m_steer.forwardSpeed += n.z * fAlong * 0.02f * fDamage;
    m_steer.turnRate += Spread(0.02f * fDamage);
    StartEffect("ClashBlood", m_vcPosition);
    Die();
}

void CGR_Gull::OnHit(const ProjectileHitReport& report)
{
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    const float fDamage = (3.0f + 7.0f * ambient::RandUnit()) * HitMagnitude(report);
    TakeBlow(fDamage, AwayFrom(HitterPosition(report)));
}

void CGR_Gull::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    const float fDamage = ContactDamage(pOther);
    TakeBlow(fDamage, AwayFrom(vcPoint));
}

void CGR_Gull::OnExplosionNear(const IExplosionHit& explosion)
{
    const float fRatio = BlastRatio(explosion);
    // Written as a negated test so that a NaN ratio is rejected too. Unlike a bullet, a blast
    // kills only once the health drops below zero.
    if (!(fRatio > 1.0f))
        return;
    m_fHealth -= (5.0f + 5.0f * ambient::RandUnit()) * explosion.GetMaxRadius() * fRatio;
    m_steer.turnRate += Spread(0.05f * fRatio);
    if (m_fHealth < 0.0f)
        Die();
}

void CGR_Gull::OnContact(const PhysContactInfo& info)
{
    if (!info.pOther || info.pOther->GetCollisionGroup() != PhysicsAPI::GROUP_EXPLOSION)
        return;
    const auto* pExplosion = dynamic_cast<const CExplosion*>(info.pOther->GetOwner());
    if (!pExplosion)
        return;
    // The cap bounds the loss of one contact: at 300 it costs 150 to 300 health, while an
    // intensity of 10 or less is ignored.
    const float m = std::min(pExplosion->GetIntensityAt(m_vcPosition), kMaxIntensity);
    if (!(m > 10.0f))
        return;
    m_fHealth -= (0.5f + 0.5f * ambient::RandUnit()) * m;
    m_steer.turnRate += Spread(0.005f * m);
    if (m_fHealth < 0.0f)
        Die();
}
