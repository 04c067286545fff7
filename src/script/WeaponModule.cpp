/*
 * Exposes weapons, torpedoes and air bombs to Python as classes derived from the interactive
 * object class. Engine methods are bound directly where their signature suits scripts; otherwise
 * small static functions stand between, filling in fixed arguments, checking floats, limiting
 * counts or turning engine objects into their Python wrappers. These adapters keep no state of
 * their own, so each call acts straight on the engine object. Scripts can't construct any of the
 * classes and only receive instances from the engine.
 */
#include "script/WeaponModule.h"

#include "crew/CTeam.h"
#include "script/HumanModule.h"
#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/SignalBridge.h"
#include "weapons/CAirBomb.h"
#include "weapons/CTorpedo.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bp = boost::python;

// "Torpedo"'s members that are more than the engine call.
struct TorpedoFunctions {
    // None stands for no launcher.
    static bool OwnerIs(const CTorpedo& t, const CAbstractInteractiveObject* pObject) { return t.GetShooter() == pObject; }
    // Asks GetOwner, while OwnerIs compares with GetShooter; a change to one doesn't carry over to
    // the other.
    static bp::object Owner(const CTorpedo& t) { return GetPythonWrapper(t.GetOwner()); }
    // Sets it off at its next update, and ends it there whatever the draw.
    static void Explode(CTorpedo& t) { t.Detonate(); }
};

// "WeaponObject"'s members that are more than the engine call.
struct WeaponObjectFunctions {
    using W = CWeaponObject;

    // An ordinary round count, not a mode: SetUnlimitedAmmo passes it through SetAmmoCount like
    // any other number, and no flag is set here.
    static constexpr uint32_t kUnlimitedAmmo = 10000;

    // A rocket launcher counts as both a flak and a heavy gun.
    static bool IsFlakGun(const W& w) { return w.isFlakGun() || w.isRocketLauncher(); }
    static bool IsHeavyGun(const W& w) { return w.isHeavyGun() || w.isRocketLauncher(); }

    static void SetTargetPoint(W& w, const float3& vcPoint)
    {
        // The check comes before the engine call so that a NaN or infinite coordinate is dealt
        // with before it can become the aim point. The other float setters here keep the same
        // order.
        RequireFiniteArgument(vcPoint, "point");
        w.SetAimPoint(vcPoint);
    }
    // Boost.Python turns None into a null pointer, so setTarget(None) picks this form and hands
    // null to the engine. A float3 doesn't convert to an object pointer and goes on to
    // SetTargetPoint. The second argument is fixed at the zero vector.
    static void SetTarget(W& w, CAbstractInteractiveObject* pTarget) { w.SetTarget(pTarget, float3{}); }
    // Scripts can't choose the argument; StartFire, StopFire and MakeShot all pass the same -1 and
    // should be changed together.
    static void StartFire(W& w) { w.StartFire(-1); }
    static void StopFire(W& w) { w.StopFire(-1); }
    static void MakeShot(W& w) { w.MakeShot(-1); }
    static bool HasAmmo(const W& w) { return w.HasLoadedAmmo(); }
    static void SetEffectiveDistance(W& w, float fFactor)
    {
        RequireFiniteArgument(fFactor, "factor");
        w.setEffectiveDistance(fFactor);
    }
    // The cast gives null both for a weapon without a team and for a team that isn't a CTeam, so
    // ScriptTeamOf gets null in either case.
    static bp::object Team(const W& w) { return ScriptTeamOf(dynamic_cast<CTeam*>(w.GetTeam())); }
    static void SetPriorityTarget(W& w, CAbstractInteractiveObject* pTarget) { w.SetPriorityTarget(pTarget); }
    static bp::object PriorityTarget(const W& w) { return GetPythonWrapper(w.GetPriorityTarget()); }
    static void EnableRandomScan(W& w) { w.EnableRandomScan(); }
    // The clips count rounds in signed numbers: larger counts stop at the
    // largest they hold rather than turning negative.
    static void SetAmmoCount(W& w, uint32_t dwCount)
    {
        // A count of 3000000000 is stored as 2147483647; cast without the limit it would become
        // -1294967296.
        const auto nMost = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
        w.SetAmmoCount(static_cast<int32_t>(std::min(dwCount, nMost)));
    }
    static void SetUnlimitedAmmo(W& w) { SetAmmoCount(w, kUnlimitedAmmo); }
    static void SetLastShootTime(W& w, float fTime)
    {
        RequireFiniteArgument(fTime, "time");
        w.setLastShootTime(fTime);
    }
    static void SetMissfire(W& w, float fChance)
    {
        // Only finiteness is checked here; the chance isn't limited to a range before it reaches
        // the engine.
        RequireFiniteArgument(fChance, "chance");
        w.SetMisfire(fChance);
    }
    // The flag only asks; ranging goes on either way.
    static void EnableRanging(W& w, bool) { w.enableRanging(); }

    // The signal accessors return references to members of the weapon, not copies, so a script
    // connects to the very signal the engine object holds. They must be bound with a policy that
    // ties the result to its weapon.
    static ScriptSignalVoid& ShotOffSignal(W& w) { return w.signalShotOff; }
    static ScriptSignalObject& ShotOffToPythonSignal(W& w) { return w.signalShotOffToPython; }
    static ScriptSignalVoid& RecoveringBeginSignal(W& w) { return w.signalRecoveringBegin; }
};

namespace weaponscript {

// Held through PythonPtr, noncopyable and without a constructor, so Python neither creates nor
// copies a torpedo.
void RegisterTorpedo()
{
    using F = TorpedoFunctions;
    // The strings are the names scripts call, so they must stay spelled exactly as they are;
    // changing one breaks the scripts that use it.
    bp::class_<CTorpedo, PythonPtr<CTorpedo>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("Torpedo",
                                                                                                     bp::no_init)
        .def("ownerIs", &F::OwnerIs)
        .def("getOwner", &F::Owner)
        .def("getTimeBeforeExlposion", &CTorpedo::GetTimeBeforeExplosion)
        .def("getCreationTime", &CTorpedo::GetCreationTime)
        .def("explode", &F::Explode);
}

// Adds a single method of its own; everything else an AirBomb offers comes from the base class.
void RegisterAirBomb()
{
    // None stands for no shooter.
    bp::class_<CAirBomb, PythonPtr<CAirBomb>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("AirBomb",
                                                                                                     bp::no_init)
        .def("ownerIs", &CAirBomb::IsShooter);
}

// Methods taken from W are the engine's own and those from F are the adapters above. When an
// engine signature changes, a direct binding changes what scripts must pass, while an adapter can
// hide the difference.
void RegisterWeaponObject()
{
    using F = WeaponObjectFunctions;
    using W = CWeaponObject;
    // return_internal_reference wraps the signal without copying it and keeps the weapon's Python
    // object alive as long as a script holds the signal. A plain add_property on these functions
    // would lack that tie.
    auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    bp::class_<W, PythonPtr<W>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("WeaponObject",
                                                                                          bp::no_init)
        .def("isLightGun", &W::isLightGun)
        .def("isFlakGun", &F::IsFlakGun)
        .def("isHeavyGun", &F::IsHeavyGun)
        .def("isTorpedoLauncher", &W::isTorpedoLauncher)
        .def("isRocketLauncher", &W::isRocketLauncher)
        .def("isDepthChargeLauncher", &W::isDepthChargeLauncher)
        .def("isAirBombLauncher", &W::isAirBombLauncher)
        // The object form comes last, so it is tried first.
        .def("setTarget", &F::SetTargetPoint)
        .def("setTarget", &F::SetTarget)
        .def("unsetTarget", &W::UnsetTarget)
        .def("startFire", &F::StartFire)
        .def("stopFire", &F::StopFire)
        .def("makeShot", &F::MakeShot)
        .def("enableAutoAttack", &W::EnableAutoAttack)
        .def("disableAutoAttack", &W::DisableAutoAttack)
        .def("isTargetLocked", &W::IsTargetLocked)
        .def("hasAmmo", &F::HasAmmo)
        .def("getEffectiveDistance", &W::getEffectiveDistance)
        .def("setEffectiveDistance", &F::SetEffectiveDistance)
        .def("getTeam", &F::Team)
        .def("getZoomFOV", &W::getZoomFOV)
        .def("setPriorityTarget", &F::SetPriorityTarget)
        .def("getPriorityTarget", &F::PriorityTarget)
        .def("enableRandomScan", &F::EnableRandomScan)
        .def("setUnlimitedAmmo", &F::SetUnlimitedAmmo)
        .def("setAmmoCount", &F::SetAmmoCount)
        .def("getLoadingProgress", &W::GetLoadingProgress)
        .def("getHeating", &W::getHeating)
        .def("readyForFire", &W::IsReadyForFire)
        .def("emptyAmmo", &W::EmptyAmmo)
        .def("reloadAmmo", &W::ReloadAmmo)
        .def("getLastShootTime", &W::GetLastShootTime)
        .def("setLastShootTime", &F::SetLastShootTime)
        .def("resetShootTime", &W::ResetShootTime)
        .def("wasAShoot", &W::WasAShoot)
        .def("enableFire", &W::enableFire)
        .def("disableFire", &W::disableFire)
        .def("enableFireAdvance", &W::enableFireAdvance)
        .def("disableFireAdvance", &W::disableFireAdvance)
        .def("setMissfire", &F::SetMissfire)
        .def("getMissfire", &W::GetMisfire)
        .def("enableRanging", &F::EnableRanging)
        .def("canZoom", &W::CanZoom)
        .add_property("signalShotOff", internal(&F::ShotOffSignal))
        .add_property("signalShotOffToPython", internal(&F::ShotOffToPythonSignal))
        .add_property("signalRecoveringBegin", internal(&F::RecoveringBeginSignal));
}

} // namespace weaponscript

void RegisterWeaponModule()
{
    // The three don't depend on one another, but CAbstractInteractiveObject must already be
    // registered: Boost.Python raises an error when a base class has no Python class yet. float3
    // is looked up at call time, so it has to be registered only before a script passes a point.
    weaponscript::RegisterTorpedo();
    weaponscript::RegisterAirBomb();
    weaponscript::RegisterWeaponObject();
}
