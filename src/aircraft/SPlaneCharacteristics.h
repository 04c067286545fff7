#pragma once
#include "edax/EdaxStruct.h"

// The approach and attack values of an aircraft type, grouped by the
// maneuver that reads them. A name ending in Rad is a radius in metres,
// Hight or Height a height in metres, Angle an angle in radians, Precision
// a tolerance. Descriptions give every value; only the bombing accuracy
// factor has a default.
struct SPlaneCharacteristics : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;
    // Values the attacks divide by that cannot be used are logged and set
    // to 0, which the attacks read as none: no lead on the strafing run, no
    // pitch-aiming leg before a dive.
    void CheckDivisors(const char* pszWhere);

    // Setting a course.
    float m_fSetCourseDirPrecision = 0.0f;
    float m_fSetCoursePerpendicularPrecision = 0.0f;
    float m_fSetCourseDestinationPosCorrection = 0.0f;
    // Flying to a destination.
    float m_fGoToFinishLineLength = 0.0f;
    // Firing at the ground.
    float m_fGroundFiringAzimuthPrecision = 0.0f;
    float m_fGroundFiringElevationPrecision = 0.0f;
    float m_fGroundFiringForestallingCoefficient = 0.0f;
    float m_fGroundFiringZeroForestalling = 0.0f;
    float m_fGroundFiringBulletVelocity = 0.0f;
    float m_fGroundFiringFiringDistance = 0.0f;
    float m_fGroundFiringCriticalHeight = 0.0f;
    // Bombing.
    float m_fBombingAzimuthPrecision = 0.0f;
    float m_fBombingElevationPrecision = 0.0f;
    float m_fBombingMinPitch = 0.0f;
    float m_fBombingPitchAimingDistance = 0.0f;
    float m_fBombingPitchAimingCoefficient = 0.0f;
    float m_fBombingHitSpot = 0.0f;
    float m_fBombingHomingSpotCoefficient = 0.0f;
    float m_fBombingInitialHight = 0.0f;
    float m_fBombingCriticalHight = 0.0f;
    // Multiplies the accuracy factor a script gives.
    float m_fBombingAccuracyFactor = 1.0f;
    // Bombing at mast height.
    float m_fTopMastBombingFirstRad = 0.0f;
    float m_fTopMastBombingSecondRad = 0.0f;
    float m_fTopMastBombingInitHeight = 0.0f;
    float m_fTopMastBombingFinalMinHeight = 0.0f;
    float m_fTopMastBombingFinalMaxHeight = 0.0f;
    float m_fTopMastBombingForestallingTime = 0.0f;
    float m_fTopMastBombingAzimuthPrecision = 0.0f;
    float m_fTopMastBombingElevationPrecision = 0.0f;
    // Torpedo attack.
    float m_fTorpedingTimeCoefficient = 0.0f;
    float m_fTorpedingAzimuthPrecision = 0.0f;
    float m_fTorpedingContactDistance = 0.0f;
    float m_fTorpedingFiringDistance = 0.0f;
    float m_fTorpedingMinCriticalDistance = 0.0f;
    float m_fTorpedingMaxCriticalDistance = 0.0f;
    float m_fTorpedingInitialHight = 0.0f;
    float m_fTorpedingAttackHight = 0.0f;
    float m_fTorpedingCriticalHight = 0.0f;
    float m_fTorpedingTakingSector = 0.0f;
    // Fast torpedo attack.
    float m_fFastTorpedingFirstRad = 0.0f;
    float m_fFastTorpedingFireRad = 0.0f;
    float m_fFastTorpedingSecondRad = 0.0f;
    // Landing on the water.
    float m_fWaterLandingAzimuthPrecision = 0.0f;
    float m_fWaterLandingPreparingDistance = 0.0f;
    float m_fWaterLandingLandingHeight = 0.0f;
    float m_fWaterLandingElevationAngle = 0.0f;
    // Forced landing on the water.
    float m_fCrashWaterLandingLandingHeight = 0.0f;
    float m_fCrashWaterLandingPreparingDistance = 0.0f;
    float m_fCrashWaterLandingElevationAngle = 0.0f;
    // Taking off from the water.
    float m_fWaterTakeOffLandingHeight = 0.0f;
    float m_fWaterTakeOffElevationAngle = 0.0f;
};
