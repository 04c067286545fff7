/*
 * Exchanges an aircraft type's approach and attack values with an archive and weeds out the two
 * that cannot serve as divisors. Transfer pairs each field with a text key equal to its member
 * name, after the base structure has had its turn. CheckDivisors works on the values already in
 * the fields, so it has to run after they are loaded; a later Transfer could bring an unusable
 * value back.
 */
#include "aircraft/SPlaneCharacteristics.h"

#include "core/Logger.h"
#include "edax/MemberKey.h"

#include <cmath>

// The keys are part of the data format, including spellings such as Hight and Torpeding. Renaming
// a member is harmless as long as its key text stays, but changing the text breaks the match with
// existing descriptions. A new field needs its own line here, or it keeps its initial value.
void SPlaneCharacteristics::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    MemberField(ar, m_fSetCourseDirPrecision, "m_fSetCourseDirPrecision");
    MemberField(ar, m_fSetCoursePerpendicularPrecision, "m_fSetCoursePerpendicularPrecision");
    MemberField(ar, m_fSetCourseDestinationPosCorrection, "m_fSetCourseDestinationPosCorrection");
    MemberField(ar, m_fGoToFinishLineLength, "m_fGoToFinishLineLength");
    MemberField(ar, m_fGroundFiringAzimuthPrecision, "m_fGroundFiringAzimuthPrecision");
    MemberField(ar, m_fGroundFiringElevationPrecision, "m_fGroundFiringElevationPrecision");
    MemberField(ar, m_fGroundFiringForestallingCoefficient, "m_fGroundFiringForestallingCoefficient");
    MemberField(ar, m_fGroundFiringZeroForestalling, "m_fGroundFiringZeroForestalling");
    // A divisor for the gun attack's lead; CheckDivisors turns an unusable value into 0.
    MemberField(ar, m_fGroundFiringBulletVelocity, "m_fGroundFiringBulletVelocity");
    MemberField(ar, m_fGroundFiringFiringDistance, "m_fGroundFiringFiringDistance");
    MemberField(ar, m_fGroundFiringCriticalHeight, "m_fGroundFiringCriticalHeight");
    MemberField(ar, m_fBombingAzimuthPrecision, "m_fBombingAzimuthPrecision");
    MemberField(ar, m_fBombingElevationPrecision, "m_fBombingElevationPrecision");
    // The sign is free, since CheckDivisors judges the magnitude only.
    MemberField(ar, m_fBombingMinPitch, "m_fBombingMinPitch");
    MemberField(ar, m_fBombingPitchAimingDistance, "m_fBombingPitchAimingDistance");
    MemberField(ar, m_fBombingPitchAimingCoefficient, "m_fBombingPitchAimingCoefficient");
    MemberField(ar, m_fBombingHitSpot, "m_fBombingHitSpot");
    MemberField(ar, m_fBombingHomingSpotCoefficient, "m_fBombingHomingSpotCoefficient");
    MemberField(ar, m_fBombingInitialHight, "m_fBombingInitialHight");
    MemberField(ar, m_fBombingCriticalHight, "m_fBombingCriticalHight");
    // The one field here passed with EDAX_F_KEEP, and the one whose initial value is not 0: it
    // starts at 1, which leaves a script's accuracy factor unchanged.
    MemberField(ar, m_fBombingAccuracyFactor, "m_fBombingAccuracyFactor", EDAX_F_KEEP);
    MemberField(ar, m_fTopMastBombingFirstRad, "m_fTopMastBombingFirstRad");
    MemberField(ar, m_fTopMastBombingSecondRad, "m_fTopMastBombingSecondRad");
    MemberField(ar, m_fTopMastBombingInitHeight, "m_fTopMastBombingInitHeight");
    MemberField(ar, m_fTopMastBombingFinalMinHeight, "m_fTopMastBombingFinalMinHeight");
    MemberField(ar, m_fTopMastBombingFinalMaxHeight, "m_fTopMastBombingFinalMaxHeight");
    MemberField(ar, m_fTopMastBombingForestallingTime, "m_fTopMastBombingForestallingTime");
    MemberField(ar, m_fTopMastBombingAzimuthPrecision, "m_fTopMastBombingAzimuthPrecision");
    MemberField(ar, m_fTopMastBombingElevationPrecision, "m_fTopMastBombingElevationPrecision");
    MemberField(ar, m_fTorpedingTimeCoefficient, "m_fTorpedingTimeCoefficient");
    MemberField(ar, m_fTorpedingAzimuthPrecision, "m_fTorpedingAzimuthPrecision");
    MemberField(ar, m_fTorpedingContactDistance, "m_fTorpedingContactDistance");
    MemberField(ar, m_fTorpedingFiringDistance, "m_fTorpedingFiringDistance");
    MemberField(ar, m_fTorpedingMinCriticalDistance, "m_fTorpedingMinCriticalDistance");
    MemberField(ar, m_fTorpedingMaxCriticalDistance, "m_fTorpedingMaxCriticalDistance");
    MemberField(ar, m_fTorpedingInitialHight, "m_fTorpedingInitialHight");
    MemberField(ar, m_fTorpedingAttackHight, "m_fTorpedingAttackHight");
    MemberField(ar, m_fTorpedingCriticalHight, "m_fTorpedingCriticalHight");
    MemberField(ar, m_fTorpedingTakingSector, "m_fTorpedingTakingSector");
    MemberField(ar, m_fFastTorpedingFirstRad, "m_fFastTorpedingFirstRad");
    MemberField(ar, m_fFastTorpedingFireRad, "m_fFastTorpedingFireRad");
    MemberField(ar, m_fFastTorpedingSecondRad, "m_fFastTorpedingSecondRad");
    MemberField(ar, m_fWaterLandingAzimuthPrecision, "m_fWaterLandingAzimuthPrecision");
    MemberField(ar, m_fWaterLandingPreparingDistance, "m_fWaterLandingPreparingDistance");
    MemberField(ar, m_fWaterLandingLandingHeight, "m_fWaterLandingLandingHeight");
    MemberField(ar, m_fWaterLandingElevationAngle, "m_fWaterLandingElevationAngle");
    MemberField(ar, m_fCrashWaterLandingLandingHeight, "m_fCrashWaterLandingLandingHeight");
    MemberField(ar, m_fCrashWaterLandingPreparingDistance, "m_fCrashWaterLandingPreparingDistance");
    MemberField(ar, m_fCrashWaterLandingElevationAngle, "m_fCrashWaterLandingElevationAngle");
    MemberField(ar, m_fWaterTakeOffLandingHeight, "m_fWaterTakeOffLandingHeight");
    MemberField(ar, m_fWaterTakeOffElevationAngle, "m_fWaterTakeOffElevationAngle");
}

// Repairs in place and reports through the log, with pszWhere naming the aircraft in the message.
// Running it again is quiet, because a repaired value is 0 and 0 is not reported.
void SPlaneCharacteristics::CheckDivisors(const char* pszWhere)
{
    // The negated comparison catches zero, negative values and NaN in one go; infinity passes it
    // and needs the separate finite test.
    if (!(m_fGroundFiringBulletVelocity > 0.0f) || !std::isfinite(m_fGroundFiringBulletVelocity)) {
        // A plain 0 means no velocity was given and passes without a message. Values such as -5,
        // NaN or infinity are mistakes in the description and are logged.
        if (m_fGroundFiringBulletVelocity != 0.0f || !std::isfinite(m_fGroundFiringBulletVelocity))
            Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                                   "Airplane '%s': ground firing bullet velocity %g is no speed; its gun attacks aim "
                                   "without lead",
                                   pszWhere, double(m_fGroundFiringBulletVelocity));
        m_fGroundFiringBulletVelocity = 0.0f;
    }
    // A dive pitch of no angle or a right angle has no tangent to divide by.
    const float fPitch = std::fabs(m_fBombingMinPitch);
    // The upper bound lies just below a quarter turn, about 1.5708, where the tangent grows
    // without limit. An angle of 0.6 or -0.6 passes, while 45, written in degrees, is refused. NaN
    // fails both comparisons and is refused too.
    if (!(fPitch > 1e-6f && fPitch < 1.5707f)) {
        // As with the velocity, only an exact 0 stays silent; a tiny pitch such as 1e-7 is logged
        // before it is cleared.
        if (m_fBombingMinPitch != 0.0f)
            Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                                   "Airplane '%s': bombing dive pitch %g has no usable tangent; its dives start at "
                                   "the throw distance",
                                   pszWhere, double(m_fBombingMinPitch));
        m_fBombingMinPitch = 0.0f;
    }
}
