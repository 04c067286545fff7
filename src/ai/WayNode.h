#pragma once
#include "core/Vector.h"

#include <cstdint>

namespace NAI {

// One point of a ship's route, and one point of a path the path finder
// plans around islands.
struct WayNode {
    // 0: an intermediate point the path finder made; 1: an ordinary point;
    // 2: an exact point the ship stops at.
    enum State : int32_t { kPathPoint = 0, kOrdinary = 1, kExact = 2 };

    WayNode() = default;
    // A node at a position with a state and a time (the other fields keep
    // their defaults).
    static WayNode WayNodeAt(const float3& vPosition, int32_t eState, float fTime)
    {
        WayNode node;
        node.m_vPosition = vPosition;
        node.m_eState = eState;
        node.m_fTime = fTime;
        return node;
    }

    // Only x and z count for reaching it.
    float3 m_vPosition{0.0f, 0.0f, 0.0f};
    // Within this horizontal radius the point counts as reached.
    float m_fMaxError = 20.0f;
    // The heading wanted at the point.
    float3 m_vDirection{0.0f, 0.0f, 0.0f};
    int32_t m_eState = kOrdinary;
    // Game time by which the point should be reached; 0 or a past time
    // means as fast as allowed.
    float m_fTime = 0.0f;
    // Set on points the path finder inserted; never saved, so a restored
    // route holds only ordinary points.
    bool m_bPathPoint = false;
};

// A route never holds more nodes than this; further nodes are dropped.
inline constexpr uint32_t kMaxWayNodes = 500;

} // namespace NAI
