#pragma once
#include "core/Vector.h"

#include <array>
#include <cstdint>

class CAirPlane;
class CAbstractInteractiveObject;

// One order with numbers that a script gives an aircraft's pilot, as the
// pilot receives it: the omitted numbers are filled in and the numbers the
// pilot does not take are left out.
struct AirPilotOrder {
    enum Kind : int32_t {
        FastTorpedoAttackAt,
        FastTorpedoAttack,
        TopMastBombingTarget,
        TopMastBombingPoint,
        Lift,
        Barrel,
        Forward,
        TurnTo,
        GoToPoint,
    };

    Kind eKind = Forward;
    CAbstractInteractiveObject* pTarget = nullptr;
    float3 vcPoint;
    float2 vcSeaPoint;
    int32_t nMode = 0;
    bool bFlag = false;
    // The numbers in the order the pilot takes them; the rest stay 0.
    std::array<float, 9> x{};
    // The target form of the top-mast run: its last number.
    float fLast = 0.0f;
    // Whether the pilot first drops the maneuvers it flies.
    bool bClear = true;
};

// Where these orders go: the aircraft's own pilot, or what a test puts in
// to note them.
class AirPilotOrders {
public:
    virtual ~AirPilotOrders() = default;

    // The one in use.
    static AirPilotOrders& Get();
    // Null puts the pilot back.
    static void Set(AirPilotOrders* pOrders);

    // Nothing without a pilot.
    virtual void Give(CAirPlane& airPlane, const AirPilotOrder& order);
};
