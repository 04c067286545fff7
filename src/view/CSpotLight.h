#pragma once
#include "render/SemanticValues.h"
#include "world/CLight.h"

// A searchlight's beam: it touches every box and points along its local +z.
class CSpotLight : public CLight {
public:
    static const char TYPEID[];
    // Its name among the kinds a description file lists.
    static constexpr const char* kKindName = "spot_light";

    CSpotLight();

    void Transfer(EdaxArchive& ar) override;
    bool Update(const float4x3& mParentWorld) override;
    bool TouchesBox(const AABB& box, const float4x3& mWorld) const override;
    const API3DPOINTLIGHT& GetLightRecord() const override { return m_world; }

    API3DSPOTLIGHT m_local;
    API3DSPOTLIGHT m_world;
};
