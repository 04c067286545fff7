#pragma once
#include "ambient/CGR_Ancestor.h"

// A piece of broken debris: it flies under gravity with air drag, slows in
// the water, splashes each time it crosses the surface (never on its first
// frame) and leaves once it has sunk deep enough.
class CGR_Fragment : public CGR_Ancestor {
public:
    static const char TYPEID[];

    struct SpawnRecord {
        float3 position;
        float3 angles;
        float3 angularVelocity;
        float3 velocity;
        float airLinear = 0.01f;
        float airAngular = 0.01f;
        float waterLinear = 0.05f;
        float waterAngular = 0.05f;
    };

    CGR_Fragment();

    void Create(const SpawnRecord& record);
    bool Update(const float4x3& mParentWorld) override;

    const float3& GetVelocity3() const noexcept { return m_vcVelocity; }
    const float3& GetAngles() const noexcept { return m_vcAngles; }

private:
    float3 m_vcAngles;
    float3 m_vcAngularVelocity;
    float3 m_vcVelocity;
    float m_fAirLinear = 0.0f;
    float m_fAirAngular = 0.0f;
    float m_fWaterLinear = 0.0f;
    float m_fWaterAngular = 0.0f;
    float m_fPrevDepth = 0.0f;
};
