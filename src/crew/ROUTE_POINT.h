#pragma once
// One point of a walking route: a node of the path map, or a post's point,
// with the passage action the walker performs there.
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

struct ROUTE_POINT {
    // Node kind bits of the walk graph.
    static constexpr uint32_t kPlain = 2;
    static constexpr uint32_t kLadder = 4;
    static constexpr uint32_t kStairs = 8;
    static constexpr uint32_t kDoor = 0x10;
    static constexpr uint32_t kHatch = 0x20;
    static constexpr uint32_t kDiveRail = 0x40;
    static constexpr uint32_t kDive = 0x80;
    static constexpr uint32_t kStationExit = 0x200;
    static constexpr uint32_t kDoorOrHatch = kDoor | kHatch;
    static constexpr uint32_t kLockable = kLadder | kStairs | kDoor | kHatch;
    static constexpr uint32_t kClimb = kLadder | kStairs;

    StringA name;
    StringA action;
    int32_t node = -1;
    uint32_t kind = 0;
    int32_t slot = 0;
    float3 position;
    float3 direction;
    float2 tangent;

    // A copy that tells the walker to pass this point's door or hatch.
    ROUTE_POINT DoorCopy() const
    {
        ROUTE_POINT door = *this;
        if (kind & kDoor)
            door.action = "$DOOR";
        else if (kind & kHatch)
            door.action = "$HATCH";
        return door;
    }
};
