#pragma once
// One point of a ship's route, as the steering follows it and the path
// finder hands planned legs back.

#include "core/Vector.h"

#include <cstdint>

namespace NAI {

struct WayNode {
    // 0: intermediate point of a planned path, 1: ordinary, 2: exact (stop at it).
    enum State : int32_t { kIntermediate = 0, kOrdinary = 1, kExact = 2 };
    static constexpr float kDefaultMaxError = 20.0f;

    float3 m_vPosition{0.0f, 0.0f, 0.0f};
    float m_fMaxError = kDefaultMaxError;
    float3 m_vDirection{0.0f, 0.0f, 0.0f};
    int32_t m_eState = kOrdinary;
    float m_fTime = 0.0f;
    bool m_bPathPoint = false;  // made by the path finder; never saved

    WayNode() = default;
    static WayNode WayNodeAt(const float3& vPosition, int32_t eState, float fTime);
};

} // namespace NAI
