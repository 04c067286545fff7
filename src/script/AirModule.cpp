/*
 * Makes aircraft available to Python scripts through Boost.Python: a function that creates them,
 * the aircraft class and a class for each kind of component. Small static adapters stand between a
 * script's call and the engine where numbers must be checked, None or a dead aircraft needs an
 * answer, or a result must be wrapped; other calls are bound straight to the engine's methods.
 * RegisterAirModule ties it together and needs the class of CAbstractInteractiveObject registered
 * beforehand, because Boost.Python refuses a class whose base it does not know yet.
 */
#include "script/AirModule.h"

#include "aircraft/AirPlaneCreation.h"
#include "aircraft/CAerofoil.h"
#include "aircraft/CAileron.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlaneComponent.h"
#include "aircraft/CAirPlaneGadget.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CBurnEmy.h"
#include "aircraft/CCrewUnit.h"
#include "aircraft/CFlap.h"
#include "aircraft/CFoamEmy.h"
#include "aircraft/CPlane.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/CWaterTrack.h"
#include "config/Dictionary.h"
#include "script/NavalModule.h"
#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/SignalBridge.h"
#include "weapons/CWeaponObject.h"

#include <boost/python.hpp>

namespace bp = boost::python;

struct AirModuleFunctions {
    // The aircraft read from "/AIRPLANES/" + name, at a random spot above the
    // sea; None when its description gives no aircraft (logged).
    static bp::object Create(const StringA& sName)
    {
        // The text is looked up on every call, so it follows the dictionary as it stands then.
        const StringA sLine = NavalLoadingLine(Gui::Dictionary::Instance().Translate(StringA(kAirPlaneLoadingKey)),
                                               sName, kAirPlaneLoadingKey);
        return GetPythonWrapper(CreateScriptAirPlane(sName, sLine));
    }
};

// "AirPlane"'s members that are more than the engine call.
struct AirPlaneFunctions {
    using A = CAirPlane;
    using Target = CAbstractInteractiveObject*;

    // Each call builds a new list, so a script may change it without touching the aircraft's own
    // components.
    static bp::list Components(A& a)
    {
        bp::list result;
        for (CAirPlaneComponent* pComponent : a.GetComponents())
            result.append(GetPythonWrapper(pComponent));
        return result;
    }
    // Nothing, a 0 or a value not above 0 opens fire up to 100000.
    static void StartCourseFire(A& a, float fTime)
    {
        // NaN and infinity raise in the script before the engine sees them; zero and negative
        // values pass, as they have a meaning here.
        RequireFiniteArgument(fTime, "distance");
        a.StartCourseFire(fTime);
    }
    // Boost.Python does not see C++ default arguments, so the form without a number needs a
    // function of its own.
    static void StartCourseFire0(A& a) { a.StartCourseFire(0.0f); }
    // None asks whether the aircraft has no bombing target.
    static bool IsBombingTarget(const A& a, const CAbstract3DObject* pTarget)
    {
        // With None the question is turned round: the answer is true when there is no bombing
        // target at all.
        return pTarget ? a.IsBombingTarget(pTarget) : a.GetBombingTarget() == nullptr;
    }
    static bp::object BombingTarget(const A& a) { return GetPythonWrapper(a.GetBombingTarget()); }
    static int BombCount(const A& a) { return a.GetBombCount(); }
    // The orders at a target a vessel must be: None is no target at all and
    // is ignored, as is every order to a dead aircraft.
    template <void (A::*pfnOrder)(Target)>
    static void AtTarget(A& a, Target pTarget)
    {
        // The order is a template argument, so each instance is a plain function that can be
        // registered under its own name. A refused call returns quietly and raises nothing.
        if (pTarget && !a.IsDead())
            (a.*pfnOrder)(pTarget);
    }
    // The orders at a target of any kind hand None on as no target.
    template <void (A::*pfnOrder)(Target)>
    static void AtAny(A& a, Target pTarget)
    {
        // Only the death check remains here, so the engine's order must accept a null target.
        if (!a.IsDead())
            (a.*pfnOrder)(pTarget);
    }
    template <void (A::*pfnOrder)(const float3&)>
    static void AtPoint(A& a, const float3& vcPoint)
    {
        // The point is checked before the death test, so a bad point raises even when the aircraft
        // is dead and the order would be dropped.
        RequireWorldPoint(vcPoint, "AirPlane order", "point");
        if (!a.IsDead())
            (a.*pfnOrder)(vcPoint);
    }
    // The mode is fixed at compile time, which gives scripts calls without arguments: 0 for
    // normal, 1 for god and 2 for player.
    template <int32_t nMode>
    static void HitMode(A& a)
    {
        a.SetHitMode(nMode);
    }
    static void GoToWater(A& a, const float2& vcPoint, bool bStop)
    {
        // The sea point's y is the world's z, so (500, 200) is checked as (500, 0, 200). The
        // engine still gets the flat point.
        RequireWorldPoint(float3(vcPoint.x, 0.0f, vcPoint.y), "gotoWater", "point");
        a.GoToWater(vcPoint, bStop);
    }
    static void PatrolAround(A& a, const float3& vcCentre)
    {
        RequireWorldPoint(vcCentre, "patrol", "centre");
        a.Patrol(vcCentre);
    }
    static void AddWaypoint(A& a, const float3& vcPoint)
    {
        RequireWorldPoint(vcPoint, "addWaypoint", "point");
        a.AddWaypoint(vcPoint);
    }
    static void GoTo(A& a, const float3& vcDestination, const float3& vcDirection)
    {
        // The destination must lie in the world, while a direction is no place and need only be
        // finite. It is not normalized here.
        RequireWorldPoint(vcDestination, "goTo", "destination");
        RequireFiniteArgument(vcDirection, "direction");
        a.GoTo(vcDestination, vcDirection);
    }
    static void SetCourse(A& a, const float3& vcDirection, const float3& vcPoint)
    {
        // Both arguments are checked before the engine is called, so a refused course leaves the
        // old one untouched.
        RequireFiniteArgument(vcDirection, "direction");
        RequireWorldPoint(vcPoint, "setCourse", "point");
        a.SetCourse(vcDirection, vcPoint);
    }
    static void WaterLanding(A& a, const float3& vcPoint, const float3& vcDirection)
    {
        RequireWorldPoint(vcPoint, "waterLanding", "point");
        RequireFiniteArgument(vcDirection, "direction");
        a.WaterLanding(vcPoint, vcDirection);
    }
    // "ObjectType.None" scales every entry.
    static bool SetBombingAccuracyFactor(A& a, float fFactor, OBJECT_TYPE eType)
    {
        // Only finiteness is checked: zero and negative factors reach the engine, whose own result
        // goes back to the script.
        RequireFiniteArgument(fFactor, "factor");
        return a.ApplyAccuracyFactor(fFactor, static_cast<int32_t>(eType));
    }
    static void SetSpeed(A& a, float fSpeed)
    {
        // No range is applied here, only NaN and infinity are refused.
        RequireFiniteArgument(fSpeed, "speed");
        a.SetSpeed(fSpeed);
    }

    using VoidSignal = sigc::signal<void()>;
    // Turns a pointer to a signal member into a getter that returns the aircraft's own signal, not
    // a copy, so that a script connects to the one the engine emits. It fits only signals without
    // arguments.
    template <VoidSignal A::*pSignal>
    static VoidSignal& Signal(A& a)
    {
        return a.*pSignal;
    }
};

struct AirComponentFunctions {
    static bp::object Weapon(const CAirWeaponSocket& s) { return GetPythonWrapper(s.GetWeapon()); }
};

namespace airscript {

// The wrapper holds its object through PythonPtr, and noncopyable keeps Boost.Python from trying
// to copy engine objects into Python.
template <class T, class Base>
using ScriptClass = bp::class_<T, PythonPtr<T>, bp::bases<Base>, boost::noncopyable>;

// Where a name is registered more than once, Boost.Python tries the forms from the last registered
// to the first. For "bombAttack" the target form is therefore tried before the point form, and
// None, which converts to a null pointer, ends up there and is ignored. Changing the order of such
// lines can change which form a call reaches.
void RegisterAirPlane()
{
    using F = AirPlaneFunctions;
    using A = CAirPlane;
    // The signal lives inside the aircraft, so the policy keeps the aircraft's Python wrapper
    // alive for as long as the script holds the signal.
    auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    // Without a constructor, a script cannot make an aircraft by calling the class.
    ScriptClass<A, CAbstractInteractiveObject> plane("AirPlane", bp::no_init);
    plane.def("getComponents", &F::Components)
        .def("startCourseFire", &F::StartCourseFire0)
        .def("startCourseFire", &F::StartCourseFire)
        .def("stopCourseFire", &A::StopCourseFire)
        .def("bombAttack", &F::AtPoint<&A::BombAttackAt>)
        .def("isBombingTarget", &F::IsBombingTarget)
        .def("getBombingTarget", &F::BombingTarget)
        .def("getBombCount", &F::BombCount)
        .def("bombAttack", &F::AtTarget<&A::BombAttack>)
        .def("sharpBombing", &F::AtPoint<&A::SharpBombingAt>)
        .def("sharpBombing", &F::AtTarget<&A::SharpBombing>)
        .def("gunAttack", &F::AtPoint<&A::GunAttackAt>)
        .def("gunAttack", &F::AtTarget<&A::GunAttack>)
        .def("torpedoAttack", &F::AtPoint<&A::TorpedoAttackAt>)
        .def("torpedoAttack", &F::AtTarget<&A::TorpedoAttack>)
        .def("junkersBombing", &F::AtAny<&A::JunkersBombing>)
        .def("attack", &F::AtAny<&A::Attack>)
        .def("setTargetForAttack", &F::AtAny<&A::SetTargetForAttack>)
        .def("setHitModeNormal", &F::HitMode<0>)
        .def("setHitModeGod", &F::HitMode<1>)
        .def("setHitModePlayer", &F::HitMode<2>)
        .def("waterLanding", &F::WaterLanding)
        .def("directWaterLanding", &A::DirectWaterLanding)
        .def("waterTakeOff", &A::WaterTakeOff)
        .def("gotoWater", &F::GoToWater)
        .def("patrol", &F::PatrolAround)
        .def("patrolPoints", &A::PatrolPoints)
        .def("addWaypoint", &F::AddWaypoint)
        .def("goTo", &F::GoTo)
        .def("setBombingAccuracyFactor", &F::SetBombingAccuracyFactor)
        .def("orderAwaiting", &A::OrderAwaiting)
        .def("orderAwaitingOnWater", &A::OrderAwaitingOnWater)
        .def("sitOnWater", &A::SitOnWater)
        .def("setSpeed", &F::SetSpeed)
        .def("setCourse", &F::SetCourse)
        .def("detachPart", &A::DetachPart)
        .def("suicide", &A::Suicide)
        .def("setAirPortLandingMode", &A::SetAirPortLandingMode)
        .def("setSkin", &A::SetSkin)
        .def("calmDestroy", &A::CalmDestroy);
    // Adds further forms to the same class object. "goTo" gains its flat-point forms beside the
    // one with two vectors registered above, and the argument types decide between them.
    RegisterAirOrderForms(plane);
    // The properties have a getter and no setter: a script can connect to a signal but not replace
    // it.
    plane.add_property("signalLiftCompleted", internal(&F::Signal<&A::signalLiftCompleted>))
        .add_property("signalBarrelCompleted", internal(&F::Signal<&A::signalBarrelCompleted>))
        .add_property("signalForwardCompleted", internal(&F::Signal<&A::signalForwardCompleted>))
        .add_property("signalTurnToCompleted", internal(&F::Signal<&A::signalTurnToCompleted>))
        .add_property("signalBombingCompleted", internal(&F::Signal<&A::signalBombingCompleted>))
        .add_property("signalGunningCompleted", internal(&F::Signal<&A::signalGunningCompleted>))
        .add_property("signalGoToCompleted", internal(&F::Signal<&A::signalGoToCompleted>))
        .add_property("signalWaterLandingCompleted", internal(&F::Signal<&A::signalWaterLandingCompleted>))
        .add_property("signalDirectLandingCompleted", internal(&F::Signal<&A::signalDirectLandingCompleted>))
        .add_property("signalWaterTakeOffCompleted", internal(&F::Signal<&A::signalWaterTakeOffCompleted>))
        .add_property("signalReleaseAir", internal(&F::Signal<&A::signalReleaseAir>))
        .add_property("signalEnemyDetect", internal(&F::Signal<&A::signalEnemyDetect>));
}

// Every component kind an aircraft's parts carry, each under its own name so
// that a script sees the most-derived one.
void RegisterAirComponents()
{
    // Must come first, since each class below names it as its base.
    ScriptClass<CAirPlaneComponent, CAbstractInteractiveObject>("AirComponent", bp::no_init);
    // Classes such as this one add no methods; they let a script tell the kind of a part, and the
    // members come from the base.
    ScriptClass<CAerofoil, CAirPlaneComponent>("AirAerofoil", bp::no_init);
    ScriptClass<CAileron, CAirPlaneComponent>("AirAileron", bp::no_init);
    ScriptClass<CBurnEmy, CAirPlaneComponent>("AirBurnEmy", bp::no_init);
    ScriptClass<CCrewUnit, CAirPlaneComponent>("AirCrewUnit", bp::no_init);
    ScriptClass<CElevator, CAirPlaneComponent>("AirElevator", bp::no_init);
    ScriptClass<CFlap, CAirPlaneComponent>("AirFlap", bp::no_init);
    ScriptClass<CFoamEmy, CAirPlaneComponent>("AirFoamEmy", bp::no_init);
    ScriptClass<CAirPlaneGadget, CAirPlaneComponent>("AirGadget", bp::no_init);
    ScriptClass<CPlane, CAirPlaneComponent>("AirAerodynamicPlane", bp::no_init);
    ScriptClass<CPropulsor, CAirPlaneComponent>("AirPropulsor", bp::no_init);
    ScriptClass<CRudder, CAirPlaneComponent>("AirRudder", bp::no_init);
    ScriptClass<CWaterTrack, CAirPlaneComponent>("AirWaterTrack", bp::no_init);
    // The one component class here with a method of its own.
    ScriptClass<CAirWeaponSocket, CAirPlaneComponent>("AirWeaponSocket", bp::no_init)
        .def("getWeapon", &AirComponentFunctions::Weapon);
}

} // namespace airscript

// Boost.Python registers into the current scope, so the module's scope must be active when this is
// called.
void RegisterAirModule()
{
    bp::def("createAirPlane", &AirModuleFunctions::Create);
    airscript::RegisterAirPlane();
    airscript::RegisterAirComponents();
}
