#pragma once
// The records of a group in formation: its stations, the state of each
// member, the formation kinds, the preview points and the scratch of a turn.
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>

namespace NAI {

// A group never holds more members than this; further members are refused.
inline constexpr uint32_t kMaxGroupMembers = 20;

enum class FormationType : int32_t {
    None = 0,  // every station on the leader
    Column = 1,
    LineAbreast = 2,
    Wedge = 3,
    Ring = 4,
    Convoy = 5,
    Custom = 6,
};

enum class MemberState : int32_t {
    InFormation = 0,  // the group steers it to keep station
    Detached = 1,     // it acts on its own; the group ignores it
    Returning = 2,    // it sails back to its station by way nodes
};

enum class GroupMovementState : int32_t {
    Holding = 0,
    FormingUp = 1,
    Moving = 2,
    Rotating = 3,
};

// One station: where a member sails in the leader's own frame (x to the
// side, z ahead) and which member takes it.
struct FormationNode {
    float3 m_vLocalPosition{0.0f, 0.0f, 0.0f};
    float3 m_vLocalDirection{0.0f, 0.0f, 1.0f};
    int32_t m_iNavalIndex = -1;
    int32_t m_iNavalPrioritet = 0;
    bool m_bFlagmanPlace = false;
    bool m_bTransportPlace = false;
};

// A station of a formation shown before it is ordered, in world space.
struct FormationPreviewPoint {
    float3 m_vPosition{0.0f, 0.0f, 0.0f};
    float3 m_vDirection{0.0f, 0.0f, 1.0f};
    uint32_t m_dwReserved = 0;
};

// One step of a formation turn: the leader's position when the turn was
// planned and the frame turned to this step's heading.
struct FormationRotationStep {
    float3 m_vPosition{0.0f, 0.0f, 0.0f};
    float3 m_vDirection{0.0f, 0.0f, 1.0f};
    float4x3 m_tmFrame = float4x3::Identity();
    float m_fReserved = 0.0f;
};

} // namespace NAI
