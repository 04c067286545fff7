#pragma once
// The object types (a description's "object_type") the naval AI's rules,
// handlers and battle step tell apart.
#include <cstdint>

namespace NAI::objectkind {

enum Kind : int32_t {
    kLineShip = 1,
    kLineCruiser = 2,
    kCruiser = 3,
    kDestroyer = 4,
    kAuxiliaryCruiser = 5,
    kArmedTransport = 6,
    kTransport = 7,
    kTrawler = 8,
    kTorpedoBoat = 9,
    kSkerrow = 10,
    kAirPlane = 11,
    kSubmarine = 14,
    kIslandBase = 25,
};

} // namespace NAI::objectkind
