#include "physics/BuoyancyMesh.h"

#include <algorithm>
#include <cmath>

bool BuoyancyMesh::Solve(CPhysActor& actor, const PhysicsAPI::WaterMedium& medium, BuoyancyResult& out)
{
    (void)actor;
    (void)medium;
    out.Reset();
    return false;
}

void BuoyancyMesh::ApplyCoefficients(float fPressure, float fFriction, float fViscosity, float fWaterHeightMul)
{
    auto apply = [](float fValue, float& fTarget) {
        if (fValue == 0.0f)
            fValue = -1.0f;
        if (fValue != -1.0f && std::isfinite(fValue))
            fTarget = fValue;
    };
    apply(fPressure, m_fPressureCoef);
    apply(fFriction, m_fFrictionCoef);
    apply(fViscosity, m_fViscosityFact);
    m_fWaterHeightMul = std::isfinite(fWaterHeightMul) ? std::clamp(fWaterHeightMul, 0.0f, 1.0f) : 1.0f;
}
