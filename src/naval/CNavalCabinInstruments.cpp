// The wheelhouse's instruments: their records, their binding to the
// high-detail house and the vessel's sections, and their poses each frame.
#include "naval/CNavalCabin.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "naval/NavalCabinParts.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace navalinstruments {

// A divisor at or below this gives the instrument's rest pose.
constexpr float kMinDivisor = 1e-6f;
// Factors that turn radians, degrees and sixtieths into shares of one turn: 720 degrees become 2
// turns, and 15 sixtieths become 0.25.
constexpr float kInvTwoPi = 0.15915494f;
constexpr float kInv360 = 0.0027777778f;
constexpr float kSixtieth = 0.016666668f;
// The clocks start at 2:10:00.
constexpr float kClockStart = 7800.0f;

// The rudder's share of its range; 0 (amidships) for a section without one.
float RudderShare(const CNavalRoolSection& section)
{
    // Written as a negated test so that a NaN maximum also counts as no range. An angle of -10
    // with a maximum of 40 gives -0.25.
    const float fMax = section.GetMaxAngle();
    if (!(fMax > kMinDivisor))
        return 0.0f;
    return section.GetAngle() / fMax;
}

// Unit length, or zero for a zero or broken vector.
float2 Unit(const float2& v)
{
    // Squaring large components can overflow to infinity, and a NaN fails the comparison below;
    // both give the zero vector.
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 1e-20f && std::isfinite(l) ? float2{v.x / l, v.y / l} : float2{};
}

int FindAnimation(const CSceneObject* pScene, const StringA& sName)
{
    // -1 stands for no animation, and Pose skips it, so an instrument with an empty name is
    // harmless.
    return pScene && !sName.IsEmpty() ? pScene->FindAnimation(sName) : -1;
}

} // namespace navalinstruments

void CNavalCabin::Compass::Transfer(EdaxArchive& ar)
{
    // The records carry names only; the animation indices and section pointers beside them are
    // filled in by BindInstruments.
    RecordField(ar, ani, "ani");
    RecordField(ar, north_dir, "north_dir");
}

void CNavalCabin::Tachometer::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, meter_maximum, "meter_maximum");
    RecordField(ar, machine_section, "machine_section");
}

void CNavalCabin::ThrottleControl::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, machine_section, "machine_section");
    // Not checked here: a type above 2 is accepted, and ThrottlePosition answers 0 for it.
    RecordField(ar, throttle_type, "throttle_type");
}

void CNavalCabin::Clock::Transfer(EdaxArchive& ar)
{
    RecordField(ar, second_ani, "second_ani");
    RecordField(ar, minute_ani, "minute_ani");
    RecordField(ar, hour_ani, "hour_ani");
}

void CNavalCabin::SteeringWheel::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, max_angle, "max_angle");
    RecordField(ar, rool_section, "rool_section");
}

void CNavalCabin::CourseSlider::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, rool_section, "rool_section");
}

void CNavalCabin::BindInstruments()
{
    using navalinstruments::FindAnimation;
    // Indices are looked up in the high-detail mesh and mean nothing on the other one, which is
    // why poses are set only while the high-detail house is current.
    const CSceneObject* pScene = m_meshes.High() ? m_meshes.High()->GetMesh() : nullptr;
    // A name that is not found, or that belongs to another kind of component, gives null, and the
    // loops that use the sections skip it. The pointers kept are plain ones, so they hold only
    // while the vessel keeps those components.
    const auto machine = [this](const StringA& sName) {
        return m_pOwner ? dynamic_cast<CNavalMachineSection*>(m_pOwner->FindComponentByName(sName)) : nullptr;
    };
    const auto steering = [this](const StringA& sName) {
        return m_pOwner ? dynamic_cast<CNavalRoolSection*>(m_pOwner->FindComponentByName(sName)) : nullptr;
    };
    for (Compass& c : compass)
        c.m_nAni = FindAnimation(pScene, c.ani);
    for (Tachometer& t : tachometer) {
        t.m_nAni = FindAnimation(pScene, t.ani);
        t.m_pSection = machine(t.machine_section);
    }
    for (SteeringWheel& w : steering_wheel) {
        w.m_nAni = FindAnimation(pScene, w.ani);
        w.m_pSection = steering(w.rool_section);
    }
    for (CourseSlider& s : course_slider) {
        s.m_nAni = FindAnimation(pScene, s.ani);
        s.m_pSection = steering(s.rool_section);
    }
    for (ThrottleControl& t : throttle_control) {
        t.m_nAni = FindAnimation(pScene, t.ani);
        t.m_pSection = machine(t.machine_section);
    }
    for (Clock& c : clock) {
        c.m_nSecondAni = FindAnimation(pScene, c.second_ani);
        c.m_nMinuteAni = FindAnimation(pScene, c.minute_ani);
        c.m_nHourAni = FindAnimation(pScene, c.hour_ani);
    }
}

// ---- the positions ---------------------------------------------------------------

float2 CNavalCabin::GetHeading() const
{
    // Row 2 is the cabin's forward axis in the world. Its height is dropped, and the world z goes
    // into the y of the result.
    const float3 z = m_mxWorld.Row(2);
    return float2{z.x, z.z};
}

float CNavalCabin::CompassPosition(const Compass& c) const
{
    // The heading flattened onto the sea: a pitching or rolling hull shortens
    // it, and a dot past 1 would have no angle.
    const float2 f = navalinstruments::Unit(GetHeading());
    const bool bNoNorth = c.north_dir.x == 0.0f && c.north_dir.y == 0.0f;
    // The north direction is scaled to unit length too, so (0, 5) in a record works like (0, 1).
    const float2 n = bNoNorth ? float2{0.0f, 1.0f} : navalinstruments::Unit(c.north_dir);
    float fTheta = std::acos(std::clamp(n.x * f.x + n.y * f.y, -1.0f, 1.0f));
    // The arc cosine gives 0 to pi without a side, so the sign of the cross product tells left
    // from right. With north at (0, 1), a heading of (1, 0) gives a positive product and the angle
    // becomes -pi/2.
    if (n.y * f.x - f.y * n.x > 0.0f)
        fTheta = -fTheta;
    // The angle is between -0.5 and 0.5 turns, so adding 1.5 keeps the sum positive for fmod.
    // Heading north gives 0.5, heading (1, 0) gives 0.25 and heading (-1, 0) gives 0.75.
    return std::fmod(fTheta * navalinstruments::kInvTwoPi + 1.5f, 1.0f);
}

float CNavalCabin::TachometerPosition(const CNavalMachineSection& s)
{
    float fLimit = s.GetSpeedFactor();
    // Above three quarters of its hit points a section keeps its full limit; below, the limit
    // shrinks with the share left. At 50 of 100 it is halved, and an initial value of 0 skips the
    // scaling.
    if (s.GetInitialHP() > 0.0f && s.GetHP() < 0.75f * s.GetInitialHP())
        fLimit *= s.GetHP() / s.GetInitialHP();
    const float b = s.GetMaxSpeed() * fLimit + 0.000001f;
    // A top speed of 0 leaves just the small addend in b, which is not above kMinDivisor, so the
    // needle rests at 0. A gear of zero or less does the same.
    if (!(s.GetDriveGear() > navalinstruments::kMinDivisor) || !(b > navalinstruments::kMinDivisor))
        return 0.0f;
    const float a = s.GetEngineSetting() / s.GetDriveGear();
    // With a maximum speed of 10, a factor of 1 and half the hit points, b is about 5; an engine
    // setting of 8 in gear 2 gives a = 4 and a reading of about 0.8. A negative setting reads by
    // its size, and the next line holds the result below 1.
    const float v = std::fabs(std::min(a, b) / b);
    return std::isfinite(v) ? std::min(v, 0.999f) : 0.0f;
}

float CNavalCabin::WheelPosition(const SteeringWheel& w)
{
    const float fTurn = w.max_angle * navalinstruments::kInv360;
    const float fShare = w.m_pSection ? navalinstruments::RudderShare(*w.m_pSection) : 0.0f;
    // For a max_angle of 720 the wheel makes 2 turns: amidships gives 0.5, a rudder share of 0.1
    // gives 0.3 and a share of -0.1 gives 0.7. The outer fmod keeps the sign, so a full share of 1
    // gives -0.5.
    return std::fmod(std::fmod(fTurn, 1.0f) - fShare * fTurn + 0.5f, 1.0f);
}

float CNavalCabin::SliderPosition(const CNavalRoolSection& section)
{
    // Maps a share of -1 to 0, amidships to 0.5 and 1 to 1.
    return (navalinstruments::RudderShare(section) + 1.0f) * 0.5f;
}

float CNavalCabin::ThrottlePosition(const CNavalMachineSection& section, uint32_t dwType)
{
    // A slider at -0.5 gives 0.25 for type 0, 0.5 for type 1 and 0 for type 2; at rest the three
    // give 0.5, 0 and 0.5.
    const float c = section.GetSpeedSlider();
    switch (dwType) {
    case 0: return (c + 1.0f) * 0.5f;
    case 1: return std::fabs(c);
    case 2: return ((c > 0.0f ? 1.0f : c < 0.0f ? -1.0f : 0.0f) + 1.0f) * 0.5f;
    default: return 0.0f;
    }
}

float3 CNavalCabin::ClockPositions(float fGameTime)
{
    const float T = fGameTime + navalinstruments::kClockStart;
    // At game time 95 the clock stands at 7895 seconds: 131 whole minutes, so hour 2, minute 11
    // and second 35. The hour and minute hands move in whole steps, while the second keeps its
    // fraction.
    const float fMinutes = std::floor(T / 60.0f);
    const float s = std::fmod(T, 60.0f);
    const float m = std::fmod(fMinutes, 60.0f);
    const float h = std::fmod(std::floor(fMinutes / 60.0f), 60.0f);
    return float3{h * navalinstruments::kSixtieth, m * navalinstruments::kSixtieth, s * navalinstruments::kSixtieth};
}

// ---- each frame ------------------------------------------------------------------

void CNavalCabin::Pose(int nAnimation, float fPosition)
{
    // A position that is not finite leaves the animation where it was.
    if (nAnimation >= 0 && std::isfinite(fPosition))
        m_meshes.Current()->SetAnimationPosition(fPosition, nullptr, nAnimation);
}

void CNavalCabin::UpdateInstruments()
{
    if (m_meshes.IsHighCurrent())
        PoseInstruments();
    else
        HandOverWithoutPoses();
    // Runs in both levels of detail, and after the wheel and throttle have reached the team, so
    // the slots are asked with this pass's values already given.
    HoldSectionsForTheHelm();
}

void CNavalCabin::PoseInstruments()
{
    for (const Compass& c : compass)
        Pose(c.m_nAni, CompassPosition(c));
    for (const Tachometer& t : tachometer)
        if (t.m_pSection)
            Pose(t.m_nAni, TachometerPosition(*t.m_pSection));
    bool bFirst = true;
    for (const SteeringWheel& w : steering_wheel) {
        if (w.m_pSection) {
            const float v = WheelPosition(w);
            Pose(w.m_nAni, v);
            // The first wheel in the list is the helm's. The flag falls even if that wheel has no
            // section, so a later wheel never takes its place; the throttles below follow the same
            // rule.
            if (bFirst && m_pTeam)
                m_pTeam->SetRule(v);
        }
        bFirst = false;
    }
    for (const CourseSlider& s : course_slider)
        if (s.m_pSection)
            Pose(s.m_nAni, SliderPosition(*s.m_pSection));
    bFirst = true;
    for (const ThrottleControl& t : throttle_control) {
        if (t.m_pSection) {
            const float v = ThrottlePosition(*t.m_pSection, t.throttle_type);
            Pose(t.m_nAni, v);
            if (bFirst && m_pTeam)
                m_pTeam->SetThrottle(v);
        }
        bFirst = false;
    }
    const float3 hms = ClockPositions(CurrentFrame().fGameTime);
    for (const Clock& c : clock) {
        Pose(c.m_nSecondAni, hms.z);
        Pose(c.m_nMinuteAni, hms.y);
        Pose(c.m_nHourAni, hms.x);
    }
}

// In low detail nothing is posed, but the helm still takes the wheel and
// the telegraph.
void CNavalCabin::HandOverWithoutPoses()
{
    // Without a bound first throttle nothing is handed over, not even the wheel.
    if (!m_pTeam || throttle_control.IsEmpty())
        return;
    const CNavalMachineSection* pSection = throttle_control.GetHead()->value.m_pSection;
    if (!pSection)
        return;
    const bool bWheel = !steering_wheel.IsEmpty() && steering_wheel.GetHead()->value.m_pSection;
    const float fWheel = bWheel ? WheelPosition(steering_wheel.GetHead()->value) : 0.0f;
    m_pTeam->SetRule(fWheel);
    // Type 0 is used here whatever throttle_type the record names, so the team gets the full range
    // with 0.5 at rest.
    m_pTeam->SetThrottle(ThrottlePosition(*pSection, 0));
}

// While a helmsman still has a change to carry out, his section waits.
void CNavalCabin::HoldSectionsForTheHelm()
{
    if (!m_pTeam)
        return;
    // Set on each pass in both directions, so a section is freed on the first pass in which the
    // slots report ready. All wheels get the same answer, as the team is asked as a whole.
    for (const SteeringWheel& w : steering_wheel)
        if (w.m_pSection)
            w.m_pSection->SetForbidRool(!m_pTeam->AreRuleSlotsReady());
    for (const ThrottleControl& t : throttle_control)
        if (t.m_pSection)
            t.m_pSection->SetThrottleLock(!m_pTeam->AreThrottleSlotsReady());
}
