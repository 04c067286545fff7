/*
 * Swims, jumps and, once dead, floats a dolphin. While it lives, Decide picks thrust, vertical and
 * turn codes, with Jump taking over during a leap, and Integrate turns those codes into speeds,
 * heading and position. A dead one goes through Drift instead. Either way the new pose then goes
 * to the trigger body and the drawing matrix, the tail follows the thrust, and the test for
 * leaving comes last because it ends the object.
 */
#include "ambient/CGR_Dolphin.h"

#include "ambient/AmbientRandom.h"
#include "config/FrameValues.h"
#include "environment/EnvironmentObject.h"
#include "environment/LandObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"

#include <algorithm>
#include <cmath>


const char CGR_Dolphin::TYPEID[] = "CGR_Dolphin::TYPEID";

CGR_Dolphin::CGR_Dolphin()
{
    m_pTypeId = TYPEID;
}

void CGR_Dolphin::ResetBehaviour()
{
    CGR_AbstractGeneral::ResetAnimation(*this);
    m_fTailPhase = ambient::RandUnit();
    // Random starting values keep the members of a group from beating their tails and leaping in
    // step.
    m_fJumpTimer = ambient::RandUnit() * 50.0f;
    m_steer.desiredSpeed = 4.0f;
}

bool CGR_Dolphin::Update(const float4x3& mParentWorld)
{
    const float t = BeginUpdate();
    if (m_nState == kNormal || m_nState == kMigrating) {
        // One draw serves the whole frame: the same k may set both the vertical code and the
        // thrust.
        Decide(t, os::Random::Next() % 3);
        Integrate(t);
    } else if (m_nState == kDead) {
        Drift(t);
    } else {
        return true;
    }
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(MatrixFromAngles(m_fHeading, m_fPitch, m_fRoll, m_vcPosition));
    // The mesh is drawn half a turn from the heading; the trigger body above is not turned.
    m_mxDraw = MatrixFromAngles(m_fHeading + ambient::kPi, m_fPitch, m_fRoll, m_vcPosition) * mParentWorld;
    AnimateTail(t);
    if (m_vcPosition.y < kLeaveHeight)
        Leave();
    return true;
}

void CGR_Dolphin::Decide(float t, int k)
{
    AimAtWaypoint();
    m_fDepthTimer += t;
    if (m_fDepthTimer > 2.0f) {
        m_fDepthTimer = 0.0f;
        m_steer.vertical = k;
    }
    const float h = m_vcPosition.y;
    // The depth limits follow the random choice and override it in the same frame, so k cannot
    // steer a dolphin further out of its band. A jumping one is exempt from the upper limit.
    if (h < -kDeepest - kSeaLevel) {
        m_steer.vertical = 1;
    } else if (h > -kShallowest - kSeaLevel && m_steer.steer != ambient::Steering::kJump) {
        m_steer.thrust = 1;
        m_steer.vertical = 2;
    }
    m_fJumpTimer -= t;
    if (m_fJumpTimer < 0.0f) {
        // The next leap comes 30 to 80 units of game time later.
        m_fJumpTimer = 30.0f + ambient::RandUnit() * 50.0f;
        m_steer.steer = ambient::Steering::kJump;
    }
    static constexpr CruiseRules kRules{kFarWaypoint, kTurnTimeLimit, 0.2f, 1.0f, 1.0f, true};
    // SteerToWaypoint answers false for the jump mode, which hands the frame to Jump.
    if (!SteerToWaypoint(t, k, kRules) && m_steer.steer == ambient::Steering::kJump)
        Jump();
}

// Runs one leap over many frames: gather speed, climb until out of the water, fly, then pull out
// of the plunge. Each phase sets the codes Integrate reads in the same frame; a change of phase
// shows in the next one.
void CGR_Dolphin::Jump()
{
    ambient::Steering& st = m_steer;
    const bool bOut = WaterHeightAt(m_vcPosition.x, m_vcPosition.z) - m_vcPosition.y < 0.0f;
    switch (m_nJumpPhase) {
    case 0:
        st.thrust = 1;
        st.vertical = 0;
        st.turn = 0;
        // Lift grows with the square of the speed, so the climb waits for it: at 5 Integrate gives
        // 0.15 * 25 = 3.75 upward.
        if (st.forwardSpeed > 5.0f)
            m_nJumpPhase = 1;
        break;
    case 1:
        st.thrust = 1;
        st.vertical = st.verticalSpeed > 4.0f ? 0 : 1;
        st.turn = 0;
        if (bOut) {
            StartEffect("SplashHuman", m_vcPosition);
            m_nJumpPhase = 2;
        }
        break;
    case 2:
        st.thrust = 0;
        // Code 3 adds no lift and skips the vertical drag in Integrate, so in the air gravity
        // alone bends the path.
        st.vertical = 3;
        if (!bOut) {
            StartEffect("SplashHuman", m_vcPosition);
            m_nJumpPhase = 3;
        }
        break;
    default:
        st.thrust = 1;
        st.vertical = 1;
        st.turn = 0;
        // Rising again ends the leap; the phase returns to 0 so that the next one starts from the
        // beginning.
        if (st.verticalSpeed > 0.0f) {
            st.vertical = 2;
            m_nJumpPhase = 0;
            st.steer = ambient::Steering::kCruise;
        }
        break;
    }
}

void CGR_Dolphin::Integrate(float t)
{
    // The references below write straight into the steering state, so the speeds carry over to the
    // next frame.
    ambient::Steering& st = m_steer;
    float& s = st.forwardSpeed;
    float& q = st.verticalSpeed;
    float& r = st.turnRate;
    const float fForward = (st.thrust == 1 || st.thrust == 3) ? 12.0f : (st.thrust == 2 ? -2.0f : 0.0f);
    float fVertical = st.vertical == 1 ? 0.15f * s * s : (st.vertical == 2 ? -0.45f * s * s : 0.0f);
    if (IsOutOfWater())
        fVertical -= ambient::kGravityAccel;
    float fTurn = 0.0f;
    if (st.turn == 1)
        fTurn = 0.8f;
    else if (st.turn == 2)
        fTurn = -0.8f;
    else if (st.turn == 3)
        fTurn = 0.5f * std::fabs(r) * r;
    q += fVertical * t;
    s += fForward * t;
    r = std::clamp(r + fTurn * t, -ambient::kPi, ambient::kPi);
    m_fHeading += r * t;
    // Water slows the forward speed; in the air it is kept.
    if (!IsOutOfWater()) {
        s = ambient::QuadraticDrag(s, 0.3f, t);
        if (st.thrust == 3)
            s = std::min(s, 6.0f);
    }
    if (st.vertical != 3)
        q = ambient::QuadraticDrag(q, 0.7f, t);
    if (st.steer == ambient::Steering::kCruise || st.steer == ambient::Steering::kMatchSpeed)
        r = ambient::QuadraticDrag(r, 0.5f, t);
    m_fHeading = ambient::WrapTurns(m_fHeading);
    // Heading 0 points along +z. The push from land is added here and stays out of the steering
    // speeds.
    m_vcVelocity = float3{s * std::sin(m_fHeading), q, s * std::cos(m_fHeading)} + m_vcPush;
    m_vcPosition = m_vcPosition + m_vcVelocity * t;
    // Half the climb angle: equal vertical and forward speeds climb at 45 degrees but pitch the
    // body by 22.5.
    m_fPitch = 0.5f * std::atan(q * ambient::SafeInverse(s));
    m_fRoll = std::atan(s * r / ambient::kGravityAccel);
    // A step of 0.1 leaves 91 percent of the push; the floor of 0 keeps a long step from reversing
    // it.
    m_vcPush = m_vcPush * std::max(0.0f, 1.0f - 0.9f * t);
    KeepOffLand();
}

void CGR_Dolphin::KeepOffLand()
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    const CLandObject* pLand = pEnvironment ? pEnvironment->GetLand() : nullptr;
    if (!pLand || !pLand->GetLandMesh())
        return;
    float afSurface[4] = {};
    pLand->GetSurfaceAt(afSurface, float2(m_vcPosition.x, m_vcPosition.z));
    // Ground at -3 under a dolphin at -2.9 with radius 0.3 gives 0.2, which lifts it to -2.7. The
    // sideways push added below acts from the next frame, since this frame's move is already made.
    const float fBelow = afSurface[3] - (m_vcPosition.y - m_fSphereRadius);
    if (!(fBelow > 0.0f) || !std::isfinite(fBelow))
        return;
    m_vcPosition.y += fBelow;
    m_vcPush.x += afSurface[0];
    m_vcPush.z += afSurface[2];
}

void CGR_Dolphin::Drift(float t)
{
    ambient::Steering& st = m_steer;
    if (!m_bDriftStarted) {
        m_bDriftStarted = true;
        // Picks, once per death, a roll between about 126 and 234 degrees, so the body ends more
        // or less belly up.
        m_fRollTarget = 2.1991148f + ambient::RandUnit() * 1.8849556f;
        st.thrust = 0;
    }
    // Puts a badly torn body under the leaving height of -50, for Update to remove; the rise is
    // held to 1.5, too slow to bring it back within an ordinary step.
    if (m_fHealth < -300.0f)
        m_vcPosition.y = kGoneHeight;
    const float fDepth = WaterHeightAt(m_vcPosition.x, m_vcPosition.z) - m_vcPosition.y;
    float& s = st.forwardSpeed;
    float& q = st.verticalSpeed;
    float& r = st.turnRate;
    // Under water the upward pull equals the depth, so it fades toward the surface; above it
    // gravity takes over.
    q = std::min(q + (fDepth > 0.0f ? fDepth : -ambient::kGravityAccel) * t, 1.5f);
    s = ambient::QuadraticDrag(s, 4.5f, t);
    q = ambient::QuadraticDrag(q, 4.9f, t);
    r = ambient::QuadraticDrag(r, 0.9f, t);
    const float3 vcOwn{s * std::sin(m_fHeading), q, s * std::cos(m_fHeading)};
    if (!m_bFloating) {
        m_fRoll = std::min(m_fRoll + 0.8f * t, m_fRollTarget);
        m_fPitch = 0.0f;
        m_fHeading = ambient::WrapTurns(m_fHeading + r * t);
        m_vcVelocity = vcOwn + m_vcPush;
        // Floating begins once the roll is complete and the body is less than 0.3 deep. From then
        // on roll and heading stay as they are.
        m_bFloating = !(m_fRoll < m_fRollTarget) && fDepth < 0.3f;
    } else {
        // Afloat the push is spent and the speeds alone move the body; adding
        // them to the last velocity every frame would sum the sinking speed
        // into a plunge to the bottom.
        m_vcVelocity = vcOwn;
    }
    m_vcPosition = m_vcPosition + m_vcVelocity * t;
}

void CGR_Dolphin::AnimateTail(float t)
{
    const int nThrust = m_steer.thrust;
    if (nThrust == 1 || nThrust == 3) {
        // The swing narrows with speed, and since the phase moves at a fixed rate the beats
        // quicken: speed 2 gives 0.125, a phase between 0.125 and 0.375, while speed 5 gives 0.05,
        // raised to 0.07.
        const float a = std::clamp(0.25f * ambient::SafeInverse(m_steer.forwardSpeed), 0.07f, 0.25f);
        m_fTailPhase += m_bTailRising ? t : -t;
        if (m_fTailPhase > 0.25f + a) {
            m_fTailPhase = 0.25f + a;
            m_bTailRising = false;
        } else if (m_fTailPhase < 0.25f - a) {
            m_fTailPhase = 0.25f - a;
            m_bTailRising = true;
        }
    } else if (m_fTailPhase > 0.25f) {
        // Without thrust the tail eases back to its middle at 0.25; max here and min below stop it
        // from overshooting.
        m_fTailPhase = std::max(0.25f, m_fTailPhase - t);
    } else {
        m_fTailPhase = std::min(0.25f, m_fTailPhase + t);
    }
    CGR_Ancestor::Animate(1, m_fTailPhase);
}
