#pragma once
// The record of one hit on a person, as every hit source builds it.
#include "core/Vector.h"

#include <cstdint>

struct HUMAN_HIT {
    // 2 projectile contact, 4 bullet or close blast, 8 distant blast,
    // 16 crushed or killed outright, 32 script kill or crew-wide blast,
    // 64 crew-wide blast with an impulse.
    int32_t type = 0;
    // Projectile contacts only: the contact point lies behind the person.
    int32_t behind = 0;
    // Absolute world coordinates.
    float3 position;
    float3 vector;
    float force = 0.0f;
    float time = 0.0f;
};
