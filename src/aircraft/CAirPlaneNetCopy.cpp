// The aircraft over the network: what the sending machine gathers between
// its sends, and how a copy follows the snapshots it receives.
#include "aircraft/CAirPlane.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/SFlightController.h"
#include "config/FrameValues.h"
#include "core/Logger.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsFiniteSnapshot(const SAirSnapshot& s)
{
    return IsValidFloat3(s.vcPosition) && IsValidFloat3(s.vcVelocity) && IsValidFloat3(s.vcAccel) &&
           IsValidFloat3(s.vcAngles) && IsValidFloat3(s.vcAngVelocity) && IsValidFloat3(s.vcAngAccel) &&
           std::isfinite(s.fInterval);
}

// Packs pitch into x, yaw into y and roll into z, the order TakeNetPose unpacks.
float3 Angles(const SFlightController& flight)
{
    return {flight.m_fPitch, flight.m_fYaw, flight.m_fRoll};
}

// Ahead by t under a rate and its acceleration.
float3 Ahead(const float3& v, const float3& rate, const float3& accel, float t)
{
    // From 10 with rate 4 and acceleration 2, half a unit of time gives 10 + 2 + 0.25 = 12.25.
    return v + rate * t + accel * (0.5f * t * t);
}

float3 WrappedDifference(const float3& to, const float3& from)
{
    return {SFlightController::WrapAngle(to.x - from.x), SFlightController::WrapAngle(to.y - from.y),
            SFlightController::WrapAngle(to.z - from.z)};
}

} // namespace

// Only records the snapshot; ApplySnapshot then decides how the copy starts to follow it. The
// check comes before the first write, so a refused snapshot leaves the previous one whole.
bool CAirPlane::StoreSnapshot(const SAirSnapshot& snapshot)
{
    // One number gone bad would poison the pose and the bodies with it.
    if (!IsFiniteSnapshot(snapshot)) {
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                               "Airplane '%s' dropped a snapshot that is not all numbers", GetName().c_str());
        return false;
    }
    SAirNetSync& s = m_NetSync;
    s.m_vcSnapPos = snapshot.vcPosition;
    s.m_vcNetVelocity = snapshot.vcVelocity;
    s.m_vcSnapAccel = snapshot.vcAccel;
    s.m_vcSnapAngles = snapshot.vcAngles;
    s.m_vcNetAngVelocity = snapshot.vcAngVelocity;
    s.m_vcSnapAngAccel = snapshot.vcAngAccel;
    // The blend and prediction times are both derived from this interval, so bounding it here
    // bounds them too.
    s.m_fSnapInterval = std::clamp(snapshot.fInterval, SAirNetSync::kMinInterval, SAirNetSync::kMaxInterval);
    return true;
}

// Moves the sync state on after StoreSnapshot. Only the first snapshot sets the pose directly; for
// later ones StepNetCopy starts a new blend from wherever the copy is, even in the middle of an
// earlier blend.
void CAirPlane::ApplySnapshot()
{
    SAirNetSync& s = m_NetSync;
    if (s.m_eSyncState != SAirNetSync::SYNC_WAITING) {
        s.m_eSyncState = SAirNetSync::SYNC_ARRIVED;
        return;
    }
    // The first one: straight there.
    TakeNetPose(s.m_vcSnapPos, s.m_vcSnapAngles);
    if (m_pFlight) {
        m_pFlight->m_vcVelocity = s.m_vcNetVelocity;
        m_pFlight->m_vcAngularVelocity = s.m_vcNetAngVelocity;
    }
    // After a jump there is no gap to close, so with an interval above 2 the copy goes straight to
    // extrapolating. At 2 or less it blends toward the predicted pose.
    s.m_eSyncState = s.m_fSnapInterval > 2.0f ? SAirNetSync::SYNC_EXTRAPOLATING : SAirNetSync::SYNC_ARRIVED;
}

void CAirPlane::TakeNetPose(const float3& vcPosition, const float3& vcAngles)
{
    // A pose that overflowed on the way keeps the last one standing.
    if (!IsValidFloat3(vcPosition) || !IsValidFloat3(vcAngles))
        return;
    // MatrixFromAngles takes yaw first, then pitch, then roll, hence the order y, x, z.
    SetFlightTransform(MatrixFromAngles(vcAngles.y, vcAngles.x, vcAngles.z, vcPosition));
    if (!m_pFlight)
        return;
    // The controller must hold the same pose as the transform, because StepNetCopy reads its
    // starting point from here on the next step.
    m_pFlight->m_vcPosition = vcPosition;
    m_pFlight->m_fPitch = vcAngles.x;
    m_pFlight->m_fYaw = vcAngles.y;
    m_pFlight->m_fRoll = vcAngles.z;
}

// Moves a copy by one step. ARRIVED sets up a blend and falls through into BLENDING within the
// same call; a finished blend hands over to extrapolation, which runs until ApplySnapshot reports
// another arrival.
void CAirPlane::StepNetCopy(float fStep)
{
    SAirNetSync& s = m_NetSync;
    if (s.m_eSyncState == SAirNetSync::SYNC_WAITING || !m_pFlight)
        return;
    const float3 vcPosition = m_pFlight->m_vcPosition;
    const float3 vcAngles = Angles(*m_pFlight);
    if (s.m_eSyncState == SAirNetSync::SYNC_ARRIVED) {
        // From the present pose toward the snapshot a little ahead.
        s.m_fBlendTime = 0.25f * s.m_fSnapInterval;
        s.m_fBlendTimer = 0.0f;
        // The blend lasts a quarter of the interval but aims one and a quarter intervals past the
        // snapshot. An interval of 0.4 gives a blend time of 0.1 and a prediction time of 0.5.
        s.m_fPredictTime = 1.25f * s.m_fSnapInterval;
        s.m_vcBlendStart = vcPosition;
        s.m_vcBlendStartAngles = vcAngles;
        s.m_vcBlendEnd = Ahead(s.m_vcSnapPos, s.m_vcNetVelocity, s.m_vcSnapAccel, s.m_fPredictTime);
        s.m_vcBlendEndAngles = Ahead(s.m_vcSnapAngles, s.m_vcNetAngVelocity, s.m_vcSnapAngAccel, s.m_fPredictTime);
        s.m_eSyncState = SAirNetSync::SYNC_BLENDING;
    }
    if (s.m_eSyncState == SAirNetSync::SYNC_BLENDING) {
        s.m_fBlendTimer += fStep;
        // Written as a negation so that a NaN is caught as well as zero, before the division
        // below. The pose stays put for this step.
        if (!(s.m_fBlendTime > 0.0f)) {
            s.m_eSyncState = SAirNetSync::SYNC_EXTRAPOLATING;
            return;
        }
        // Capping the timer makes k exactly 1 on the last blend step, so the copy lands on the
        // blend's end and extrapolates from there on the next step.
        if (s.m_fBlendTimer > s.m_fBlendTime) {
            s.m_fBlendTimer = s.m_fBlendTime;
            s.m_eSyncState = SAirNetSync::SYNC_EXTRAPOLATING;
        }
        const float k = s.m_fBlendTimer / s.m_fBlendTime;
        // Angles the short way round: a heading across the half turn must
        // not spin the copy through a whole turn.
        TakeNetPose(s.m_vcBlendStart + (s.m_vcBlendEnd - s.m_vcBlendStart) * k,
                    s.m_vcBlendStartAngles + WrappedDifference(s.m_vcBlendEndAngles, s.m_vcBlendStartAngles) * k);
        return;
    }
    TakeNetPose(Ahead(vcPosition, s.m_vcNetVelocity, s.m_vcSnapAccel, fStep),
                Ahead(vcAngles, s.m_vcNetAngVelocity, s.m_vcSnapAngAccel, fStep));
}

// On the sending side the two net velocity fields hold sums of velocity times step, not rates.
// Velocity 50 over steps adding up to 0.2 leaves 10, which CollectSendState turns back into a
// rate.
void CAirPlane::AccumulateSendMotion(float fStep)
{
    if (!m_NetSync.m_bServer || !m_pFlight)
        return;
    m_NetSync.m_vcNetVelocity = m_NetSync.m_vcNetVelocity + m_pFlight->m_vcVelocity * fStep;
    m_NetSync.m_vcNetAngVelocity = m_NetSync.m_vcNetAngVelocity + m_pFlight->m_vcAngularVelocity * fStep;
}

// Builds the outgoing snapshot and resets the sums, so call it once per send. Without a flight
// controller the pose and accelerations keep the defaults of SAirSnapshot.
SAirSnapshot CAirPlane::CollectSendState()
{
    SAirNetSync& s = m_NetSync;
    const float fNow = CurrentFrame().fGameTime;
    const bool bAny = s.m_SendTimes.IsFilled() || s.m_SendTimes.GetPosition() > 0;
    const float t = bAny ? fNow - s.m_SendTimes.GetAverage() : 0.0f;
    // No time since the sends: no rate rather than a division by nothing.
    const float fInverse = SafeReciprocal(t);
    SAirSnapshot out;
    if (m_pFlight) {
        out.vcPosition = m_pFlight->m_vcPosition;
        out.vcAccel = m_pFlight->m_vcLocalAccel;
        out.vcAngles = Angles(*m_pFlight);
        out.vcAngAccel = m_pFlight->m_vcControlAccel;
    }
    out.vcVelocity = s.m_vcNetVelocity * fInverse;
    out.vcAngVelocity = s.m_vcNetAngVelocity * fInverse;
    // Added only after t has been worked out, since this send's own time would pull the average
    // toward now and shorten t.
    s.m_SendTimes.AddSample(fNow);
    s.m_vcNetVelocity = {};
    s.m_vcNetAngVelocity = {};
    return out;
}
