#pragma once
#include "render/SemanticValues.h"
#include "world/CLight.h"

// A light that reaches every box within its end distance.
class CPointLight : public CLight {
public:
    static const char TYPEID[];

    CPointLight();

    void Transfer(EdaxArchive& ar) override;
    // Enrols the light and places its world record.
    bool Update(const float4x3& mParentWorld) override;
    // Touches when end + the box's half-diagonal exceeds the distance to the
    // box's centre.
    bool TouchesBox(const AABB& box, const float4x3& mWorld) const override;
    const API3DPOINTLIGHT& GetLightRecord() const override { return m_world; }

    // Only the position is read: an offset in the light's own frame.
    API3DPOINTLIGHT m_local;
    // The description's values, and the position placed every frame.
    API3DPOINTLIGHT m_world;
};
