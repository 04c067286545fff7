/*
 * Moves a loose piece by its own integration, with no physics actor. Create copies the start state
 * and the drag factors; each Update then applies gravity, drag and motion in that order and
 * rebuilds the draw matrix. The water depth read at the start of a frame picks the air or water
 * factors, and m_fPrevDepth carries it to the next frame.
 */
#include "ambient/CGR_Fragment.h"

#include "ambient/GroupSteering.h"

#include <cmath>

namespace {


// Each axis is slowed on its own, from its own component and not from the total speed.
float3 Dragged(const float3& v, float k, float t)
{
    return {ambient::QuadraticDrag(v.x, k, t), ambient::QuadraticDrag(v.y, k, t), ambient::QuadraticDrag(v.z, k, t)};
}


} // namespace

const char CGR_Fragment::TYPEID[] = "CGR_Fragment::TYPEID";

CGR_Fragment::CGR_Fragment()
{
    m_pTypeId = TYPEID;
}

void CGR_Fragment::Create(const SpawnRecord& record)
{
    m_vcPosition = record.position;
    m_vcAngles = record.angles;
    m_vcAngularVelocity = record.angularVelocity;
    m_vcVelocity = record.velocity;
    m_fAirLinear = record.airLinear;
    m_fAirAngular = record.airAngular;
    m_fWaterLinear = record.waterLinear;
    m_fWaterAngular = record.waterAngular;
}

bool CGR_Fragment::Update(const float4x3& mParentWorld)
{
    const float t = FrameStep();
    const float fDepth = WaterHeightAt(m_vcPosition.x, m_vcPosition.z) - m_vcPosition.y;
    m_vcVelocity.y -= ambient::kGravityAccel * t;
    const bool bUnder = fDepth >= 0.0f;
    m_vcVelocity = Dragged(m_vcVelocity, bUnder ? m_fWaterLinear : m_fAirLinear, t);
    m_vcAngularVelocity = Dragged(m_vcAngularVelocity, bUnder ? m_fWaterAngular : m_fAirAngular, t);
    m_vcPosition = m_vcPosition + m_vcVelocity * t;
    m_vcAngles = m_vcAngles + m_vcAngularVelocity * t;
    m_vcAngles = {ambient::WrapTurns(m_vcAngles.x), ambient::WrapTurns(m_vcAngles.y), ambient::WrapTurns(m_vcAngles.z)};
    // A negative product means the depth changed sign between frames: -0.2 before and 0.3 now
    // gives -0.06 and a splash.
    if (fDepth * m_fPrevDepth < 0.0f)
        StartEffect("SplashTorpedoDrop", m_vcPosition);
    m_fPrevDepth = fDepth;
    const float3x3 turn =
        MatrixRotationX3x3(m_vcAngles.x) * MatrixRotationY3x3(m_vcAngles.y) * MatrixRotationZ3x3(m_vcAngles.z);
    m_mxDraw = float4x3(turn, m_vcPosition) * mParentWorld;
    if (m_vcPosition.y < kLeaveHeight)
        Leave();
    return true;
}
