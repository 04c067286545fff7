// Path flight: each mode moves the aircraft kinematically along its path
// and sets its attitude and control channels; the ending builds the pose.
#include "aircraft/SFlightController.h"

#include "aircraft/CAirPlane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float>;

// Rounds tiny remainders to an exact 0. The easing steps below shrink a value by a fraction at a
// time and would otherwise leave it creeping near zero. A NaN fails the comparison and stays, so
// EndStep can still catch it.
void Snap(float& f)
{
    if (std::fabs(f) < 1e-5f)
        f = 0.0f;
}

void Snap(float3& v)
{
    Snap(v.x);
    Snap(v.y);
    Snap(v.z);
}

// The floor on the length keeps the division finite: a zero vector comes back as zero, not as NaN.
float3 Normalised(const float3& v)
{
    return v * (1.0f / std::max(std::sqrt(LengthSq(v)), 1e-20f));
}

// Zero when every component is below 1e-5 in magnitude, then normalised.
float3 GuardedNormal(const float3& v)
{
    if (std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f)
        return {};
    return Normalised(v);
}

// Climbing gives a negative pitch: a direction of (0, 1, 1) yields minus a quarter of pi. The
// result stays within a quarter turn either way, which is why StepLoop has to handle the far side
// of vertical itself.
float PathPitch(const float3& d)
{
    return -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

// Yaw is measured from +z toward +x, so (1, 0, 0) gives a quarter turn. A zero direction gives 0.
float PathYaw(const float3& d)
{
    return std::atan2(d.x, d.z);
}

bool IsZero(const float3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

float SFlightController::RollRate() const
{
    // Without a largest roll every roll counts as the largest.
    const float f = m_fMaxRoll > 0.0f ? std::fabs(m_fRoll) / m_fMaxRoll : 1.0f;
    return std::fabs(m_fRoll) < 0.5f * m_fMaxRoll ? 0.1f + 0.8f * f : 0.1f + 0.8f * (1.0f - f);
}

// The vertical component of the cross product of m_vcForward and m_vcPathDir. It is positive when
// the path direction lies toward greater yaw than the forward axis, and 0 when both agree.
float SFlightController::TurnSide() const
{
    return m_vcForward.z * m_vcPathDir.x - m_vcPathDir.z * m_vcForward.x;
}

// Adds the vertical motion on top of a step already made, so the callers run it before they derive
// pitch from the distance covered.
void SFlightController::HoldHeight(float dt)
{
    const float e = m_fTargetHeight - m_vcPosition.y;
    m_fClimbRate += m_fClimbAccel * Sign(e) * dt;
    if (std::fabs(m_fClimbRate) > m_fMaxClimbRate)
        m_fClimbRate = std::copysign(m_fMaxClimbRate, m_fClimbRate);
    // Near the target the rate built up above is replaced by one proportional to the error, so the
    // climb fades out instead of swinging about the height. It meets the full rate at 50 and is
    // half of it at 25.
    if (std::fabs(e) < 50.0f)
        m_fClimbRate = m_fMaxClimbRate * e * 0.02f;
    m_vcPosition.y += m_fClimbRate * dt;
}

// Moves along m_vcPathDir and adds the centripetal pull of speed squared over radius: 50 at a
// radius of 500 pulls with 5. The pull only bends this step's displacement; the path keeps curving
// because the callers then take a new m_vcPathDir from that displacement.
void SFlightController::TurnMotion(const float3& vcPoint, float fRadius, float dt)
{
    // No radius: no pull toward the point, the path goes straight on.
    const float a = fRadius > 0.0f ? m_fSpeed * m_fSpeed / fRadius : 0.0f;
    const float3 u = GuardedNormal(vcPoint - m_vcPosition);
    m_vcPosition = m_vcPosition + m_vcPathDir * (m_fSpeed * dt) + u * (a * dt * dt);
}

void SFlightController::LevelRoll(float r, float dt)
{
    // The step may cross zero; the test after it then ends the roll at 0 instead of letting it
    // flip sides each step. A roll of 0.01 with a step of 0.02 becomes -0.01 and then 0.
    m_fRoll -= Sign(m_fRoll) * r * dt;
    if (std::fabs(m_fRoll) < std::fabs(r * dt))
        m_fRoll = 0.0f;
}

// Height takes the weight at once, while pitch and roll approach the water's slope at four times
// the weight per second. With weight 1 the aircraft sits exactly at the water height but still
// rocks softly into its attitude.
void SFlightController::SettleOnWater(float fWeight, float dt)
{
    float3 w;
    const float fHeight = AlignToWater(w);
    m_vcPosition.y = (1.0f - fWeight) * m_vcPosition.y + fWeight * fHeight;
    const float k = 4.0f * fWeight * dt;
    m_fPitch = (1.0f - k) * m_fPitch + k * w.x;
    m_fRoll = (1.0f - k) * m_fRoll + k * w.z;
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
}

void SFlightController::StepPath(float dt)
{
    // A zero vector means not yet set. Seeding from the forward axis gives the first step a usable
    // direction; it also restores m_vcPathDir after a turn step too short to yield one, since
    // GuardedNormal then stored zero.
    if (IsZero(m_vcPrevPos))
        m_vcPrevPos = m_vcPosition - m_vcForward;
    if (IsZero(m_vcPathDir))
        m_vcPathDir = m_vcForward;
    m_vcVelocity = m_vcForward * m_fSpeed;
    // Taken once, before a mode changes m_fRoll, so that a step's bank and its zero test use the
    // same rate.
    const float r = RollRate();
    switch (m_eMode) {
    case FM_STRAIGHT:
    case FM_STRAIGHT_DAMPED:
        StepStraight(r, dt);
        break;
    case FM_TURN_TO:
        StepTurn(r, dt);
        break;
    case FM_LEVEL_TURN_TO:
        StepLevelTurn(r, dt);
        break;
    case FM_LOOP:
        StepLoop(dt);
        break;
    case FM_GLIDE:
    case FM_TOUCHDOWN:
    case FM_TRANSFER:
    case FM_TAKEOFF_RUN:
        StepCurve(r, dt);
        break;
    case FM_FLOAT:
        SetSpeed(0.0f);
        SettleOnWater(1.0f, dt);
        break;
    case FM_TAXI:
    case FM_TAXI_TURN:
        StepTaxi(dt);
        break;
    case FM_PURSUE:
        StepPursue(r, dt);
        break;
    }
    EndStep();
}

void SFlightController::EndStep()
{
    // Angles that are no longer numbers leave the last pose standing.
    if (!IsValidFloat3({m_fPitch, m_fYaw, m_fRoll}) || !IsValidFloat3(m_vcPosition))
        return;
    // The modes add to the angles freely, StepLoop even by half turns, so they are brought back
    // into range before the pose is built. FreeFlightStep ends here too.
    m_fPitch = WrapAngle(m_fPitch);
    m_fYaw = WrapAngle(m_fYaw);
    m_fRoll = WrapAngle(m_fRoll);
    m_mxTransform = MatrixFromAngles(m_fYaw, m_fPitch, m_fRoll, m_vcPosition);
}

// Flies along m_vcHeading while HoldHeight sets the climb, then reads the attitude from the
// distance covered. The damped mode eases yaw as well, whereas the plain one takes it directly.
void SFlightController::StepStraight(float r, float dt)
{
    m_vcPosition = m_vcPosition + m_vcHeading * (m_fSpeed * dt);
    HoldHeight(dt);
    const float3 d = GuardedNormal(m_vcPosition - m_vcPrevPos);
    if (m_eMode == FM_STRAIGHT_DAMPED) {
        m_fPitch = LerpAngle(PathPitch(d), m_fPitch, 10.0f * dt);
        m_fYaw = LerpAngle(PathYaw(d), m_fYaw, 5.0f * dt);
        m_fRoll = LerpAngle(0.0f, m_fRoll, r * dt);
    } else {
        m_fPitch = LerpAngle(PathPitch(d), m_fPitch, dt);
        m_fYaw = PathYaw(d);
        m_fRoll -= Sign(m_fRoll) * r * dt;
    }
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    // Each channel keeps 1 - dt of its old value, so it follows its goal with a lag of about a
    // second. The other two channels have 0 as their goal and just die away.
    m_vcControl.x = ControlFromAngle(m_fPitch) * dt + (1.0f - dt) * m_vcControl.x;
    m_vcControl.y *= 1.0f - dt;
    m_vcControl.z *= 1.0f - dt;
    if (std::fabs(m_fRoll) < std::fabs(r * dt))
        m_fRoll = 0.0f;
    Snap(m_vcControl);
    m_vcPathDir = m_vcHeading;
    m_vcPrevPos = m_vcPosition;
}

void SFlightController::StepTurn(float r, float dt)
{
    // The side must be read before m_vcPathDir is renewed at the end of the step. A side of
    // exactly 0 counts as positive.
    const float fSide = TurnSide() < 0.0f ? -1.0f : 1.0f;
    TurnMotion(m_vcTarget, m_fTurnRadius, dt);
    m_fYaw = PathYaw(m_vcPathDir);
    m_fPitch *= 1.0f - dt;
    if (std::fabs(m_fRoll) < m_fMaxRoll)
        m_fRoll -= fSide * r * dt;
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    m_vcControl.x *= 1.0f - dt;
    m_vcControl.y = fSide * dt + (1.0f - dt) * m_vcControl.y;
    m_vcControl.z = Sign(m_fRoll) * dt + (1.0f - dt) * m_vcControl.z;
    Snap(m_vcControl);
    const float3 d = m_vcPosition - m_vcPrevPos;
    // The vertical part is dropped, so a turn point at another height cannot tilt the direction of
    // the next step.
    m_vcPathDir = GuardedNormal({d.x, 0.0f, d.z});
    m_vcPrevPos = m_vcPosition;
}

void SFlightController::StepLevelTurn(float r, float dt)
{
    const float fSide = TurnSide() < 0.0f ? -1.0f : 1.0f;
    // The radius widens as the bank gets shallower: with a largest roll of 1.2 and a turn radius
    // of 300, a roll of 0.3 flies a radius of 1200. Almost level, a fixed 10000 avoids dividing by
    // nearly nothing.
    const float fRadius = std::fabs(m_fRoll) <= 0.01f ? 10000.0f : m_fTurnRadius * m_fMaxRoll / std::fabs(m_fRoll);
    TurnMotion(m_vcTarget, fRadius, dt);
    m_fYaw = PathYaw(m_vcPathDir);
    const float fCap = std::fabs(m_fBankLimit) * 2.5f;
    if (std::fabs(m_fRoll) > fCap)
        m_fRoll = m_fRoll < 0.0f ? -fCap : fCap;
    else if (std::fabs(m_fRoll) < m_fMaxRoll)
        m_fRoll -= fSide * r * dt;
    HoldHeight(dt);
    const float3 d = GuardedNormal(m_vcPosition - m_vcPrevPos);
    m_fPitch = LerpAngle(PathPitch(d), m_fPitch, 10.0f * dt);
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    m_vcControl.x *= 1.0f - dt;
    m_vcControl.y *= 1.0f - dt;
    m_vcControl.z = Sign(m_fRoll) * dt + (1.0f - dt) * m_vcControl.z;
    Snap(m_vcControl);
    const float3 h = m_vcPosition - m_vcPrevPos;
    m_vcPathDir = GuardedNormal({h.x, 0.0f, h.z});
    m_vcPrevPos = m_vcPosition;
}

// Circles m_vcTarget in whatever plane the path lies; unlike the turns it keeps the vertical part
// of m_vcPathDir. Yaw is not read from the path but changes only by half turns.
void SFlightController::StepLoop(float dt)
{
    TurnMotion(m_vcTarget, m_fTurnRadius, dt);
    const float3 d = m_vcPosition - m_vcPrevPos;
    m_fPitch = PathPitch(d);
    // The sign against m_vcLoopRef tells which side of vertical the path is on. PathPitch folds
    // back there, so yaw and roll each jump half a turn to keep the attitude continuous, and
    // m_bInverted makes that happen once per crossing.
    if (Dot(m_vcLoopRef, d) >= 0.0f) {
        if (!m_bInverted) {
            m_fYaw += kHalfTurn;
            m_fRoll += kHalfTurn;
            m_bInverted = 1;
        } else {
            const float s1 = m_fRoll < 0.0f ? -1.0f : 1.0f;
            // While inverted, roll heads for the half turn of its own sign: 3.0 grows toward pi,
            // -3.0 falls toward -pi. The test below stops it there.
            m_fRoll += (s1 * kHalfTurn - m_fRoll < 0.0f ? -1.0f : 1.0f) * dt;
            const float s2 = m_fRoll < 0.0f ? -1.0f : 1.0f;
            if (std::fabs(m_fRoll - s2 * kHalfTurn) < dt)
                m_fRoll = s2 * kHalfTurn;
        }
    } else if (!m_bInverted) {
        m_fRoll -= Sign(m_fRoll) * dt;
        if (std::fabs(m_fRoll) < dt)
            m_fRoll = 0.0f;
    } else {
        m_fYaw += kHalfTurn;
        m_fRoll += kHalfTurn;
        m_bInverted = 0;
    }
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    m_vcControl.x = (1.0f - dt) * m_vcControl.x - ControlFromAngle(m_fPitch) * dt;
    m_vcControl.y *= 1.0f - dt;
    m_vcControl.z = Sign(m_fRoll) * dt + (1.0f - dt) * m_vcControl.z;
    Snap(m_vcControl);
    m_vcPathDir = GuardedNormal(d);
    m_vcPrevPos = m_vcPosition;
}

void SFlightController::StepCurve(float r, float dt)
{
    SFlightCurve& c = m_Curve;
    // A curve without duration is over: at its end, or settled on the
    // water after a touchdown.
    const bool bTimed = c.m_fDuration > 0.0f;
    float s = 0.0f;
    if (m_eMode == FM_TAKEOFF_RUN) {
        s = bTimed ? std::clamp(c.m_fElapsed / c.m_fDuration, 0.01f, 1.0f) : 1.0f;
        // The run gains pace with its own progress: a tenth of the way in, the curve advances at a
        // tenth of real time. Without the floor of 0.01 a run starting at 0 would never move.
        c.m_fElapsed += s * dt;
    } else if (m_eMode == FM_TOUCHDOWN) {
        s = bTimed ? std::min(c.m_fElapsed / c.m_fDuration, 1.49f) : 1.49f;
        // The run slows by the progress it has made, so that it comes to
        // rest at one and a half and never passes it.
        const float fMade = bTimed ? std::min(c.m_fElapsed / c.m_fDuration, 1.5f) : 1.5f;
        const float q = fMade * (2.0f / 3.0f);
        c.m_fElapsed = std::min(c.m_fElapsed + 0.5f * dt * (1.0f - q * q), 1.5f * c.m_fDuration);
    } else {
        c.m_fElapsed += dt;
    }
    m_vcPosition = EvaluateCurve(c);
    const float3 d = m_vcPosition - m_vcPrevPos;
    m_vcPrevPos = m_vcPosition;
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (m_eMode != FM_TAKEOFF_RUN && dt > 0.0f)
        SetSpeed(h / dt);
    const float3 u = GuardedNormal({d.x, 0.0f, d.z});
    const bool bOnWater = m_eMode == FM_TOUCHDOWN && s > 1.0f;
    if (bOnWater)
        m_fPitch = (1.0f - dt) * m_fPitch + PathPitch(d) * dt;
    else if (m_eMode == FM_TOUCHDOWN)
        m_fPitch = (1.0f - 0.2f * dt) * m_fPitch - PlaneParams().m_fFloatingSlope * 0.2f * dt;
    else
        m_fPitch = LerpAngle(PathPitch(d), m_fPitch, 10.0f * dt);
    m_fYaw = LerpAngle(std::atan2(u.x, u.z), m_fYaw, 5.0f * dt);
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    m_vcControl.x = LerpAngle(ControlFromAngle(PathPitch(d)), m_vcControl.x, dt);
    m_vcControl.y = LerpAngle(0.0f, m_vcControl.y, dt);
    m_vcControl.z = LerpAngle(0.0f, m_vcControl.z, dt);
    Snap(m_vcControl);
    if (m_eMode == FM_TAKEOFF_RUN || bOnWater) {
        // The water's hold fades as the take-off run progresses, from 0.99 to 0. After a touchdown
        // it grows from 0 at progress 1 through 0.5 at 1.25 to 0.98 at the cap of 1.49.
        const float f = std::min(m_eMode == FM_TAKEOFF_RUN ? 1.0f - s : 1.0f - 2.0f * (1.5f - s), 1.0f);
        SettleOnWater(f, dt);
    } else if (m_eMode == FM_TRANSFER) {
        const float c = TurnSide();
        // In this mode m_vcPathDir holds the forward axis kept by the previous step, so the side
        // measures how far the nose has swung since. That reverses its sign against the turn
        // modes, hence the added roll, and makes the threshold a rate of about 0.1 radians a
        // second.
        if (std::fabs(c) >= 0.1f * dt) {
            if (std::fabs(m_fRoll) < m_fMaxRoll)
                m_fRoll += (c < 0.0f ? -1.0f : 1.0f) * r * dt;
        } else {
            LevelRoll(r, dt);
        }
        Snap(m_fRoll);
        m_vcPathDir = m_vcForward;
    } else {
        LevelRoll(r, dt);
        Snap(m_fRoll);
    }
}

void SFlightController::StepTaxi(float dt)
{
    // The factor scales taxi speed; a negative rate slows the aircraft, but the floor keeps it
    // creeping forward.
    m_fTaxiFactor = std::clamp(m_fTaxiFactor + m_fTaxiFactorRate * dt, 0.01f, 1.0f);
    if (m_eMode == FM_TAXI) {
        const float3 u = GuardedNormal({m_vcTaxiTarget.x - m_vcPosition.x, 0.0f, m_vcTaxiTarget.y - m_vcPosition.z});
        m_fYaw = std::atan2(u.x, u.z);
        m_vcForward = u;
        m_vcPosition = m_vcPosition + u * (m_fSpeed * m_fTaxiFactor * dt);
        SettleOnWater(1.0f, dt);
        return;
    }
    const float F = m_fTaxiFactor;
    const float a = m_fTurnRadius > 0.0f ? m_fSpeed * m_fSpeed / m_fTurnRadius : 0.0f;
    const float3 n =
        Normalised({m_vcTaxiTurnTarget.x - m_vcPosition.x, 0.0f, m_vcTaxiTurnTarget.y - m_vcPosition.z});
    // Both the motion and the pull see time scaled by the factor, so the turn keeps its radius at
    // any taxi speed. At factor 0.5 the speed halves and the pull drops to a quarter.
    m_vcPosition = m_vcPosition + (m_vcPathDir * m_fSpeed + n * (a * dt * F)) * (dt * F);
    const float3 d = m_vcPosition - m_vcPrevPos;
    if (!(std::fabs(d.x) < 1e-5f && std::fabs(d.y) < 1e-5f && std::fabs(d.z) < 1e-5f))
        m_fYaw = std::atan2(d.x, d.z);
    SettleOnWater(1.0f, dt);
    m_vcPathDir = m_vcForward;
    m_vcPrevPos = m_vcPosition;
}

void SFlightController::StepPursue(float r, float dt)
{
    const float3 u = GuardedNormal(m_vcPursuePoint - m_vcPosition);
    // Three parts forward and one part toward the point bend the path gradually. The sum is not
    // normalised: with the point square to the side the aircraft covers only about 0.79 of its
    // speed.
    m_vcPosition = m_vcPosition + (m_vcForward * 0.75f + u * 0.25f) * (m_fSpeed * dt);
    const float3 d = GuardedNormal(m_vcPosition - m_vcPrevPos);
    m_fPitch = LerpAngle(PathPitch(d), m_fPitch, 10.0f * dt);
    m_fYaw = LerpAngle(PathYaw(d), m_fYaw, 5.0f * dt);
    const float c = TurnSide();
    // As in the transfer, this compares the forward axis with the one from the last step, here
    // with a threshold of 0.03 radians a second and banking only up to half the largest roll.
    if (std::fabs(c) >= 0.03f * dt) {
        if (std::fabs(m_fRoll) < 0.5f * m_fMaxRoll)
            m_fRoll += (c < 0.0f ? -1.0f : 1.0f) * r * dt;
    } else {
        LevelRoll(r, dt);
    }
    Snap(m_fPitch);
    Snap(m_fYaw);
    Snap(m_fRoll);
    m_vcControl.x = LerpAngle(ControlFromAngle(m_fPitch), m_vcControl.x, dt);
    m_vcControl.y = LerpAngle(0.0f, m_vcControl.y, dt);
    m_vcControl.z = LerpAngle(0.0f, m_vcControl.z, dt);
    Snap(m_vcControl);
    if (std::fabs(m_fRoll) < std::fabs(r * dt))
        m_fRoll = 0.0f;
    m_vcPathDir = m_vcForward;
    m_vcPrevPos = m_vcPosition;
}
