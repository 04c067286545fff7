/*
 * Passes a script's filled-in order on to the aircraft's AI: the kind selects the AI call, and the
 * order's fields are spread over its arguments. Callers go through Get, which returns the receiver
 * installed with Set or else the built-in one.
 */
#include "script/AirPilotOrders.h"

#include "aircraft/CAirPlane.h"
#include "aircraft/CAirplaneAI.h"

namespace {

// Not owned: whoever sets it must keep it alive until it is replaced or reset.
AirPilotOrders* g_pOrders = nullptr;

} // namespace

AirPilotOrders& AirPilotOrders::Get()
{
    static AirPilotOrders s_pilot;
    // Decided on each call, so Set takes effect from the next Get.
    return g_pOrders ? *g_pOrders : s_pilot;
}

void AirPilotOrders::Set(AirPilotOrders* pOrders)
{
    g_pOrders = pOrders;
}

void AirPilotOrders::Give(CAirPlane& airPlane, const AirPilotOrder& o)
{
    CAirplaneAI* pAI = airPlane.GetAI();
    if (!pAI)
        return;
    const std::array<float, 9>& x = o.x;
    // Each kind reads just the leading numbers it needs: Lift takes x[0] to x[2] and ignores the
    // rest.
    switch (o.eKind) {
    case AirPilotOrder::FastTorpedoAttackAt:
        pAI->FastTorpedoAttackAt(o.vcPoint, x[0], x[1], x[2], x[3]);
        break;
    case AirPilotOrder::FastTorpedoAttack:
        pAI->FastTorpedoAttack(o.pTarget, o.bFlag ? 1 : 0, x[0], x[1], x[2], x[3]);
        break;
    case AirPilotOrder::TopMastBombingTarget:
        pAI->TopMastBombingTarget(o.pTarget, o.nMode, o.bFlag ? 1 : 0, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7],
                                  o.fLast);
        break;
    case AirPilotOrder::TopMastBombingPoint:
        pAI->TopMastBombingPoint(o.vcPoint, o.nMode, o.bFlag ? 1 : 0, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7],
                                 o.bClear);
        break;
    case AirPilotOrder::Lift:
        pAI->Lift(x[0], x[1], x[2], o.bClear);
        break;
    case AirPilotOrder::Barrel:
        pAI->Barrel(x[0], x[1], o.bClear);
        break;
    case AirPilotOrder::Forward:
        pAI->Forward(x[0], x[1], x[2], x[3], x[4], o.bClear);
        break;
    case AirPilotOrder::TurnTo:
        pAI->TurnTo(o.vcSeaPoint, x[0], x[1], x[2], x[3], o.bClear);
        break;
    case AirPilotOrder::GoToPoint:
        pAI->GoToPoint(o.vcSeaPoint, x[0], x[1], x[2], x[3], x[4], x[5], o.bClear);
        break;
    }
}
