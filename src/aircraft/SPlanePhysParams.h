#pragma once
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

// The physical constants of an aircraft's flight model, in the aircraft's
// axes (x right, y up, z toward the nose), forces in newtons for part
// masses in kilograms. Two element names keep their historic spelling
// ("linear_drug_constant", "critical_hight"): descriptions are written so.
struct SPlanePhysParams : EdaxStruct {
    void Transfer(EdaxArchive& ar) override;

    // Quadratic drag per axis; z also fixes the thrust that holds a speed.
    float3 m_vcLinearDrugConstant{150.0f, 150.0f, 30.0f};
    // Quadratic angular drag per axis (pitch, yaw, roll).
    float3 m_vcAngularDrugConstant{80000.0f, 80000.0f, 40000.0f};
    // Damping gains of the pitch (x) and roll (z) holds.
    float3 m_vcAngularDissipationCoefficient{400.0f, 400.0f, 600.0f};
    float m_fLiftConstant = 5.15f;
    float m_fTurnCoefficient = 0.3f;
    // Thrust change per second when the throttle opens or closes.
    float m_fDeltaPropulsion = 200.0f;
    float m_fMaxPropulsion = 600000.0f;
    float m_fMinPropulsion = 10000.0f;
    // Below it a controlled aircraft starts falling; descriptions give it.
    float m_fCriticalHight = 0.0f;
    // Height of the origin above the water while floating.
    float m_fWaterHeight = 0.0f;
    float m_fParallelStabilityLever = 0.0f;
    float m_fPerpendicularStabilityLever = 0.0f;
    float m_fFloatingSlope = 0.0f;
};
