/*
 * Keeps a point light's world record current as its parent moves, and tests boxes against the
 * light's reach.
 */
#include "view/CPointLight.h"

#include "view/LightRecord.h"

const char CPointLight::TYPEID[] = "CPointLight::TYPEID";


CPointLight::CPointLight() {
    m_pTypeId = TYPEID;
}

void CPointLight::Transfer(EdaxArchive& ar) {
    CLight::Transfer(ar);
    lightrecord::TransferPointFields(ar, m_world);
}

bool CPointLight::Update(const float4x3& mParentWorld) {
    const bool bAlive = CLight::Update(mParentWorld);
    if (Enrol())
        lightrecord::PlaceRecord(m_local, m_world, m_mxWorld);
    return bAlive;
}

bool CPointLight::TouchesBox(const AABB& box, const float4x3& mWorld) const {
    const float3 c = TransformPoint(box.Center(), mWorld);
    const float r = Length(box.Size()) * 0.5f;
    const float3 d = float3{m_world.Position[0], m_world.Position[1], m_world.Position[2]} - c;
    // Comparing squares avoids a root, and equality is a miss: range 10, radius 2 and distance 12
    // give 144 > 144, false.
    const float fReach = m_world.Range + r;
    return fReach * fReach > LengthSq(d);
}
