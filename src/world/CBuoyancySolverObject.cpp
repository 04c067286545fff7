/*
 * Lets the property editor change the settings of a solver that lives outside the scene graph. The
 * object holds no settings itself: each editor pass looks the solver up and works on its fields
 * directly.
 */
#include "world/CBuoyancySolverObject.h"

#include "edax/RecordField.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysicsAPI.h"

CBuoyancySolverObject::CBuoyancySolverObject() { m_sName = kName; }

void CBuoyancySolverObject::Release() { DetachFromParent(); }

bool CBuoyancySolverObject::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

CBuoyancySolver& CBuoyancySolverObject::Solver()
{
    // Looked up on each call and not kept, so a physics system created or destroyed between passes
    // is noticed.
    if (PhysicsAPI::HasInstance())
        if (CBuoyancySolver* pSolver = PhysicsAPI::Instance().GetBuoyancySolver())
            return *pSolver;
    // Static, so values edited without a physics system last from one pass to the next.
    static CBuoyancySolver s_detachedBuoyancySolver;
    return s_detachedBuoyancySolver;
}

void CBuoyancySolverObject::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    if (!ar.IsEditor())
        return;
    CBuoyancySolver& solver = Solver();
    RecordField(ar, solver.m_fPressureDumpFactor, "pressure_dump_factor");
    RecordField(ar, solver.m_fFrictionDumpFactor, "friction_dump_factor");
    RecordField(ar, solver.m_fViscosityDumpFactor, "viscosity_dump_factor");
    RecordField(ar, solver.m_bNormalPressure, "enable_buoyancy_normal_pressure_method");
    RecordField(ar, solver.m_fMediumDensity, "medium_density");
    solver.m_fPressureFactor = solver.m_fPressureDumpFactor;
    solver.m_fFrictionFactor = solver.m_fFrictionDumpFactor;
    solver.m_fViscosityFactor = solver.m_fViscosityDumpFactor;
}
