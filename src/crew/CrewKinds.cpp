#include "crew/CrewKinds.h"

#include "crew/CAirController.h"
#include "crew/CCabinTeam.h"
#include "crew/CCrewManager.h"
#include "crew/CDriftController.h"
#include "crew/CGroundController.h"
#include "crew/CHumanObject.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CNavalCrew.h"

#include "naval/NavalServices.h"
#include "naval/CNavalObject.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmedInteractiveObject.h"

void RegisterCrewKinds()
{
    // A weapon with a team fires only when its men are at their posts; a
    // cabin's helmsmen carry out its wheel and throttle.
    CMachineGunTeam::RegisterKind();
    CCabinTeam::RegisterKind();
    // People walk the decks, fall through the air and swim or float with
    // the controllers their types name.
    CGroundController::RegisterKind();
    CAirController::RegisterKind();
    CDriftController::RegisterKind();
    // Carriers get their people from crew templates.
    CCrewManager::RegisterKind();
    // A vessel's crew element makes the crew of its kind.
    CNavalCrew::RegisterKinds();
}

void UnregisterCrewKinds()
{
    CWeaponObject::TeamKinds().Unregister(CMachineGunTeam::kTeamKind);
    NavalCabinItems().Unregister(CCabinTeam::kTeamKind);
    for (CHumanObject::ControllerKind eKind :
         {CHumanObject::kGroundController, CHumanObject::kAirController, CHumanObject::kDriftController})
        CHumanObject::SetControllerMaker(eKind, nullptr);
    CArmedInteractiveObject::Items().Unregister(CCrewManager::kBasicKind);
    for (const char* pszKind : {"naval_crew", "boat_crew", "battleship_crew"})
        CNavalObject::RegisterItem(pszKind, nullptr);
}
