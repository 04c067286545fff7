#pragma once
// Light records of the graphics API and the fixed-function light they turn
// into (the Direct3D 9 light record: type, colours, position, direction and
// the attenuation terms, in that order).

#include "core/Vector.h"

#include <cstdint>

struct API3DFIXEDLIGHT {
    static constexpr uint32_t kPoint = 1;
    static constexpr uint32_t kSpot = 2;
    static constexpr uint32_t kDirectional = 3;

    uint32_t Type = 0;
    float4 Diffuse;
    float4 Specular;
    float4 Ambient;
    float3 Position;
    float3 Direction;
    float Range = 0;
    float Falloff = 0;
    float Attenuation0 = 0;
    float Attenuation1 = 0;
    float Attenuation2 = 0;
    float Theta = 0;
    float Phi = 0;
};

struct API3DLIGHT {
    float4 Diffuse;
    float4 Specular;
    float4 Ambient;

    virtual ~API3DLIGHT() = default;
    virtual API3DFIXEDLIGHT ToFixedLight() const = 0;
};

// A light from one direction (the sun): every other field of its fixed
// light is zero.
struct API3DDIRECTIONLIGHT : API3DLIGHT {
    float3 Direction;

    API3DFIXEDLIGHT ToFixedLight() const override
    {
        API3DFIXEDLIGHT light;
        light.Type = API3DFIXEDLIGHT::kDirectional;
        light.Diffuse = Diffuse;
        light.Specular = Specular;
        light.Ambient = Ambient;
        light.Direction = Direction;
        return light;
    }
};
