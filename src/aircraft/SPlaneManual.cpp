/*
 * Loads an aircraft's flight limits and tolerances, fills in usable defaults, and keeps a table of
 * turn samples indexed by angle. LoadXml reads first and repairs afterwards. StoreTurnSample
 * writes the table and LookupTurnTable reads it; both go through TurnIndex, so they agree on which
 * entry an angle belongs to.
 */
#include "aircraft/SPlaneManual.h"

#include "core/Logger.h"
#include "edax/MemberKey.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A value that is not above 0 (never given, 0, negative, not a number)
// takes the default.
void DefaultUnlessPositive(float& fValue, float fDefault)
{
    if (!(fValue > 0.0f))
        fValue = fDefault;
}

// The entry index of an angle; -1 for an angle no entry holds.
int TurnIndex(float fAngle)
{
    if (!(fAngle >= 0.0f))
        return -1;
    // Twenty entries to the radian: 0.12 falls into entry 2. Capping while still a float matters,
    // because converting an oversized float to int is undefined; kTurnEntries itself serves as the
    // mark for past the end.
    const float fIndex = std::floor(fAngle * 20.0f);
    return fIndex < float(SPlaneManual::kTurnEntries) ? int(fIndex) : int(SPlaneManual::kTurnEntries);
}

} // namespace

// The turn table is not among the fields exchanged here.
void SPlaneManual::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    MemberField(ar, m_vcAngularAcceleration, "m_vcAngularAcceleration");
    MemberField(ar, m_vcControlVelocities, "m_vcControlVelocities");
    MemberField(ar, m_fMaxRoll, "m_fMaxRoll");
    MemberField(ar, m_fMaxPitch, "m_fMaxPitch", EDAX_F_KEEP);
    MemberField(ar, m_fMinPitch, "m_fMinPitch", EDAX_F_KEEP);
    MemberField(ar, m_fSpeed, "m_fSpeed");
    MemberField(ar, m_fTurnRad, "m_fTurnRad");
    MemberField(ar, m_fMaxHeight, "m_fMaxHeight");
    MemberField(ar, m_fMinHeight, "m_fMinHeight");
    MemberField(ar, m_fCruiseHeight, "m_fCruiseHeight");
    MemberField(ar, m_fDefAzimuthPrecision, "m_fDefAzimuthPrecision");
    MemberField(ar, m_fDefElevationPrecision, "m_fDefElevationPrecision");
    MemberField(ar, m_fDefHeightPrecision, "m_fDefHeightPrecision");
    MemberField(ar, m_fDefSpeedPrecision, "m_fDefSpeedPrecision");
    MemberField(ar, m_fDefHeightSpeedPrecision, "m_fDefHeightSpeedPrecision");
    MemberField(ar, m_fDefYawPrecision, "m_fDefYawPrecision");
    MemberField(ar, m_fDefPitchPrecision, "m_fDefPitchPrecision");
    MemberField(ar, m_fDefRollPrecision, "m_fDefRollPrecision");
    MemberField(ar, m_fMaxVerticalSpeed, "m_fMaxVerticalSpeed");
    MemberField(ar, m_fMaxVerticalAccel, "m_fMaxVerticalAccel");
}

void SPlaneManual::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    ApplyAfterLoadDefaults();
}

// Speed, turn radius, pitch limits and the heights get no default and stay as loaded.
void SPlaneManual::ApplyAfterLoadDefaults()
{
    DefaultUnlessPositive(m_fMaxRoll, 1.2f);
    // A bank of half a turn or more gives no turn at all: the turn radius
    // would divide by nothing.
    if (!(m_fMaxRoll < std::numbers::pi_v<float>) || !(std::sin(m_fMaxRoll) > 1e-3f)) {
        // Both tests are needed: 7.0 has a usable sine but exceeds half a turn, and 3.1415 is
        // below half a turn but has almost no sine. A missing bank is already 1.2 by now and
        // raises no error.
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "Flight manual's bank %g gives no turn; 1.2 is used",
                               double(m_fMaxRoll));
        m_fMaxRoll = 1.2f;
    }
    DefaultUnlessPositive(m_fDefAzimuthPrecision, 0.05f);
    DefaultUnlessPositive(m_fDefElevationPrecision, 0.05f);
    DefaultUnlessPositive(m_fDefHeightPrecision, 10.0f);
    DefaultUnlessPositive(m_fDefSpeedPrecision, 10.0f);
    DefaultUnlessPositive(m_fDefHeightSpeedPrecision, 5.0f);
    DefaultUnlessPositive(m_fDefYawPrecision, 0.1f);
    DefaultUnlessPositive(m_fDefPitchPrecision, 0.1f);
    DefaultUnlessPositive(m_fDefRollPrecision, 0.1f);
    DefaultUnlessPositive(m_fMaxVerticalSpeed, 10.0f);
    DefaultUnlessPositive(m_fMaxVerticalAccel, 3.0f);
}

// Always yields an entry: negative angles and NaN get the first, angles past the end the last. The
// reference points into the manual and lives no longer than it does.
const SPlaneManual::STurnEntry& LookupTurnTable(const SPlaneManual& manual, float fAngle)
{
    const int nIndex = TurnIndex(fAngle);
    if (nIndex < 0)
        return manual.m_aTurnTable.front();
    return manual.m_aTurnTable[std::min<uint32_t>(uint32_t(nIndex), SPlaneManual::kTurnEntries - 1)];
}

// Unlike the lookup, this refuses angles outside the table, so a stray sample cannot overwrite an
// end entry.
bool StoreTurnSample(SPlaneManual& manual, float fAngle, const float3& vcPosition, const float3& vcDirection)
{
    const int nIndex = TurnIndex(fAngle);
    if (nIndex < 0 || nIndex >= int(SPlaneManual::kTurnEntries)) {
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__, "Turn angle %g is outside the turn table; ignored",
                               double(fAngle));
        return false;
    }
    SPlaneManual::STurnEntry& entry = manual.m_aTurnTable[uint32_t(nIndex)];
    // The key is the lower edge of the entry, not the sample's own angle; a later sample for the
    // same entry replaces the earlier one.
    entry.fKey = float(nIndex) * SPlaneManual::kTurnStep;
    entry.vcPosition = vcPosition;
    entry.vcDirection = vcDirection;
    return true;
}
