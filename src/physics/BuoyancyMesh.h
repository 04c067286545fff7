#pragma once
#include "core/StringA.h"
#include "physics/BuoyancyResult.h"
#include "physics/PhysicsAPI.h"

class CPhysActor;

// A closed hull that floats a whole actor, in full or in simple mode. The
// hull files and the hull computation join with the hull meshes; until then
// no hull loads and a solve finds the actor dry.
class BuoyancyMesh {
public:
    virtual ~BuoyancyMesh() = default;
    virtual bool LoadFromFile(const StringA& sName) { (void)sName; return false; }
    virtual bool Solve(CPhysActor& actor, const PhysicsAPI::WaterMedium& medium, BuoyancyResult& out);
    // A model's settings: a coefficient of 0 means unset (-1); unset ones
    // keep the hull's own; the height multiplier is kept within [0, 1].
    void ApplyCoefficients(float fPressure, float fFriction, float fViscosity, float fWaterHeightMul);

    bool m_bSimpleMode = false;
    float m_fPressureCoef = -1.0f;
    float m_fFrictionCoef = -1.0f;
    float m_fViscosityFact = -1.0f;
    float m_fWaterHeightMul = 1.0f;
};
