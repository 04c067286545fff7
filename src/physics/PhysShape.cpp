/*
 * Ties one library shape to its wrapper through the user data and works out the buoyancy of that
 * shape. SolveBuoyancy places the shape against the water first, then moves its water mesh to the
 * current pose and lets the shape's own solver integrate it.
 */
#include "physics/PhysShape.h"

#include "physics/BuoyancySolver.h"
#include "physics/PhysConvert.h"
#include "physics/WaterMesh.h"
#include "physics/WaterSeam.h"
#include "platform/rigid/Shape.h"

CPhysShape::CPhysShape(CPhysActor* pActor, rigid::Shape* pShape) : m_pActor(pActor), m_pShape(pShape)
{
    if (m_pShape)
        m_pShape->userData = this;
}

CPhysShape::~CPhysShape()
{
    // The user data may have been cleared or given to another wrapper since, so only this
    // wrapper's own link is removed.
    if (m_pShape && m_pShape->userData == this)
        m_pShape->userData = nullptr;
}

void CPhysShape::AdoptWaterMesh(std::unique_ptr<WaterMesh> pMesh)
{
    if (!m_pWaterMesh)
        m_pWaterMesh = std::move(pMesh);
    ComputeVolume();
}

int CPhysShape::GetWaterState() const
{
    if (!m_pShape)
        return AboveWater;
    const rigid::Bounds bounds = m_pShape->getWorldBounds();
    // The surface stays within -h..h: with h = 2, a lowest point of 2.5 is above, a highest point
    // of -3 is under, and the rest counts as crossing.
    const float h = WaterSeam::CurrentHeightBound();
    if (bounds.min.y >= h)
        return AboveWater;
    if (bounds.max.y <= -h)
        return UnderWater;
    return Crossing;
}

bool CPhysShape::SolveBuoyancy(float fStep, BuoyancyResult& out)
{
    (void)fStep;
    // The early exits leave the result untouched, so a caller may read it only after true.
    if (!m_bFloating || !m_pShape || !m_pWaterMesh)
        return false;
    if (!m_pBuoyancySolver)
        m_pBuoyancySolver = std::make_unique<CBuoyancySolver>();
    if (GetWaterState() == AboveWater)
        return false;
    CBuoyancySolver& solver = *m_pBuoyancySolver;
    solver.ResetResults();
    const float4x3 pose = FromNxMat34(m_pShape->getGlobalPose());
    m_pWaterMesh->TransformToWorld(pose.Rotation(), pose.Translation());
    solver.SolveShape(*m_pActor, pose, *m_pWaterMesh);
    if (solver.GetVolume() > 0.0f) {
        out = solver.GetResult();
        return true;
    }
    out.Reset();
    return false;
}
