/*
 * Adds the beam's falloff and angles to what the base light loads, and keeps the world record in
 * step with the light's matrix. Loading fills the world record directly, while an update replaces
 * its direction.
 */
#include "view/CSpotLight.h"

#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "view/LightRecord.h"


const char CSpotLight::TYPEID[] = "CSpotLight::TYPEID";

CSpotLight::CSpotLight() {
    m_pTypeId = TYPEID;
}

void CSpotLight::Transfer(EdaxArchive& ar) {
    CLight::Transfer(ar);
    lightrecord::TransferPointFields(ar, m_world);
    RecordField(ar, m_world.Falloff, "falloff");
    RecordField(ar, m_world.Theta, "theta");
    RecordField(ar, m_world.Phi, "phi");
}

bool CSpotLight::Update(const float4x3& mParentWorld) {
    const bool bAlive = CLight::Update(mParentWorld);
    // A light that does not enrol keeps its previous direction, and the base result is returned
    // either way.
    if (Enrol()) {
        lightrecord::PlaceRecord(m_local, m_world, m_mxWorld);
        // The local +z axis in world axes, scale kept.
        const float3 z = m_mxWorld.Row(2);
        m_world.Direction[0] = z.x;
        m_world.Direction[1] = z.y;
        m_world.Direction[2] = z.z;
    }
    return bAlive;
}

bool CSpotLight::TouchesBox(const AABB& box, const float4x3& mWorld) const {
    (void)box;
    (void)mWorld;
    return true;
}
