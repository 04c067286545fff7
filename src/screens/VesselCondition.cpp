/*
 * Derives a vessel's state from its components: a mean over machine sections and a fire test over
 * two kinds.
 */
#include "screens/VesselCondition.h"

#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"

namespace Gui {

float MachineHealth(const CNavalObject& vessel)
{
    float sum = 0.0f;
    int count = 0;
    for (const CNavalComponent* p : vessel.GetComponentList())
        if (p && p->IsFormal() && p->GetTypeId() == NavalKind::FromCode(NavalKind::kMachineSection)) {
            sum += p->GetDamage();
            ++count;
        }
    // Sections at 1 and 0.5 give 0.75; the -1 avoids a division by zero and cannot be taken for a
    // mean of 0.
    return count ? sum / float(count) : -1.0f;
}

bool IsVesselBurning(const CNavalObject& vessel)
{
    return vessel.IsComponentBurning(NavalKind::FromCode(NavalKind::kFuelTank)) || vessel.IsComponentBurning(NavalKind::FromCode(NavalKind::kMachineSection));
}

} // namespace Gui
