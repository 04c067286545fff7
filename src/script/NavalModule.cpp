/*
 * Creates vessels for mission scripts from XML descriptions and publishes the vessel, its
 * components and the related enums to Python through Boost.Python. A script's "create" call runs
 * through CreateScriptVessel, which opens the description or a fallback, has the kind's factory
 * build the object, loads it, rejects it without a hull and then registers it with the mission.
 * The function structs hold thin adapters that check arguments or convert results before calling
 * the engine. RegisterNavalModule ties it together; a base class has to be registered before the
 * classes that derive from it.
 */
#include "script/NavalModule.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "crew/CTeam.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalCannonHatch.h"
#include "naval/CNavalCockpit.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalGadget.h"
#include "naval/CNavalPhysicsComponent.h"
#include "naval/CNavalPlaneCatapult.h"
#include "naval/CNavalRangeFinder.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRadarAntenna.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalRudder.h"
#include "naval/CNavalScrew.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/CSubmarine.h"
#include "naval/NavalCabinParts.h"
#include "naval/NavalKinds.h"
#include "naval/NavalSearchlights.h"
#include "physics/PhysModel.h"
#include "script/CameraModule.h"
#include "script/HumanModule.h"
#include "script/NavalAIOrders.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"
#include "script/SignalBridge.h"
#include "view/CCamera.h"
#include "view/VesselFocus.h"
#include "weapons/CAirBomb.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalSmokeTender.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/WorldObjectRegistry.h"
#include "world/WorldServices.h"

#include <boost/python.hpp>

#include <cmath>
#include <cstdint>
#include <memory>

namespace bp = boost::python;

namespace navalscript {

constexpr const char* kNavalWrapLog = "Python/NavalWrap";
// These words are named arrays because the Finite template takes its argument name as a template
// parameter. A string literal cannot be used there, while an array with static storage can.
constexpr char kSpeed[] = "speed";
constexpr char kRudder[] = "rudder";
constexpr char kTime[] = "time";
constexpr char kPower[] = "power";
constexpr char kFactor[] = "factor";
constexpr char kMass[] = "mass";
// Indexed by the telegraph order, 0 for full ahead to 7 for full astern, with stop at 4. The steps
// ahead are quarters and those astern are thirds, so order 1 gives 0.75 and order 5 gives -0.33.
// The "NavalSpeed" values registered for scripts must keep to this order.
constexpr float kTelegraph[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -0.33f, -0.66f, -1.0f};
// The view glides to the wreck over these seconds.
constexpr float kWreckBlendSeconds = 2.0f;

// Whether a format holds exactly one "%s" and no other conversion ("%%"
// is a plain percent sign).
bool HasOnlyOneStringConversion(const StringA& sFormat)
{
    // Accepts "Loading %s" and "50%% of %s"; refuses "%d %s", "%5s", a text with two "%s" and one
    // with none.
    int nStrings = 0;
    const char* p = sFormat.c_str();
    for (; *p; ++p) {
        if (*p != '%')
            continue;
        // Steps on to the character after the percent sign. If the text ends there, this is the
        // terminator, which is not 's', so the function returns before the loop's own increment
        // could run past the end.
        ++p;
        if (*p == '%')
            continue;
        if (*p != 's')
            return false;
        ++nStrings;
    }
    return nStrings == 1;
}

// The vessel's description: the program folder keeps its case, the rest is
// lower-cased and resolved case-blind by the path lookup.
StringA DescriptionPath(const StringA& sName)
{
    // Lower-casing is done before the program folder is put in front, which is how that folder
    // keeps its case. "Elco\Def.xml" becomes "gamedata\navals\elco\def.xml" behind it.
    StringA sRelative = StringA("gamedata\\navals\\") + sName;
    sRelative.MakeLower();
    return ProgramFolder + sRelative;
}

// The death of the vessel the player watches: the mission's script gives
// the free look back and the camera circles the wreck, following it down.
void OnScriptVesselDead(CNavalObject* pVessel)
{
    // Runs from the vessel's signalDestroyed. A vessel that is not in focus dies without touching
    // the camera or the mission's script.
    if (!pVessel || !pVessel->IsInFocus())
        return;
    // Missions that never imported the helpers get them here rather than a NameError.
    WorldServices::Get().RunMissionScriptLine("import interactive.think\ninteractive.think.permitFreeLook(True)");
    // The frame's camera may be null or of another kind; the cast then gives null and the script's
    // permission is the one effect.
    if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
        VesselFocus::Focus(*pCamera, float3{}, pVessel, kWreckBlendSeconds, true);
}

} // namespace navalscript

float NavalTelegraphFraction(int nOrder) noexcept
{
    // The bound test protects the table, since a script can hand over a number that is no order.
    // Order 2 gives 0.5, while -1 and 8 give 0, the same as stop.
    return nOrder >= 0 && nOrder < 8 ? navalscript::kTelegraph[nOrder] : 0.0f;
}

// Builds the text shown while a vessel loads, naming its folder rather than its file: "Loading
// naval: %s..." with "elco\def.xml" becomes "Loading naval: elco...". The text is put together by
// hand, not by a printf call, so the name is never read as a format.
StringA NavalLoadingLine(const StringA& sTranslated, const StringA& sName, const char* pszKey)
{
    const StringA sKey(pszKey);
    StringA sFolder = sName;
    sFolder.ReplaceChar('\\', '/');
    int nSlash = -1;
    // Walks to the last slash, so that nested folders are kept: "a/b/def.xml" gives "a/b".
    // Backslashes were turned into slashes just before, and a name without either is used whole.
    for (int k = sFolder.Find('/'); k >= 0; k = sFolder.Find('/', k + 1))
        nSlash = k;
    if (nSlash >= 0)
        sFolder = sFolder.Left(static_cast<uint32_t>(nSlash));
    // A translation that does not take exactly one string is set aside for the key. The key itself
    // is not checked, so each kind must supply one that contains "%s"; the search below relies on
    // finding it.
    const StringA& sFormat = navalscript::HasOnlyOneStringConversion(sTranslated) ? sTranslated : sKey;
    // The format was checked to take exactly one string.
    const int nAt = sFormat.Find(StringA("%s"));
    // The + 2 skips the two characters of "%s".
    StringA sLine = sFormat.Left(static_cast<uint32_t>(nAt)) + sFolder + sFormat.Substr(static_cast<uint32_t>(nAt) + 2);
    // Does what printf would do with a doubled percent sign: "50%% %s" with "elco" ends as "50%
    // elco". The search goes on after the sign that was kept, so four signs become two. It runs
    // over the finished line, so a doubled sign in the folder name shrinks too.
    for (int k = sLine.Find(StringA("%%")); k >= 0; k = sLine.Find(StringA("%%"), k + 1))
        sLine = sLine.Left(static_cast<uint32_t>(k)) + sLine.Substr(static_cast<uint32_t>(k) + 1);
    return sLine;
}

// Returns null when neither description opens or when the loaded vessel has no hull. A null
// pRelation leaves the relation the factory gave. The loading text is set at the start and emptied
// on each of the three ways out; a new early return has to empty it as well.
CNavalObject* CreateScriptVessel(const StringA& sName, const ScriptVesselKind& kind, const RELATION_TYPE* pRelation)
{
    WorldServices& services = WorldServices::Get();
    services.ShowLoadingStage(NavalLoadingLine(Gui::Dictionary::Instance().Translate(StringA(kind.pszLoadingKey)),
                                               sName, kind.pszLoadingKey));
    auto pDoc = std::make_unique<XmlDocument>(navalscript::DescriptionPath(sName), false);
    if (!pDoc->IsOpen()) {
        Logger::Instance().Log(Logger::Error, kind.pszLogSource, __LINE__, kind.pszBadName, sName.c_str());
        // Frees the failed document before the fallback is opened. Plain assignment would build
        // the second one while the first still existed.
        pDoc.reset();
        pDoc = std::make_unique<XmlDocument>(navalscript::DescriptionPath(StringA(kind.pszFallback)), false);
    }
    // Reached with either document: it passes at once when the first one opened, and otherwise
    // tells whether the fallback did.
    if (!pDoc->IsOpen()) {
        Logger::Instance().Log(Logger::Error, kind.pszLogSource, __LINE__,
                               "No naval '%s' and no '%s' to stand in for it", sName.c_str(), kind.pszFallback);
        services.ShowLoadingStage(StringA());
        return nullptr;
    }
    // The factory sees the document first because the description can decide the class to build.
    // Its result is used without a null test, so a factory has to return a vessel.
    CNavalObject* pVessel = kind.pfnMake(*pDoc);
    // Set before LoadXml, so the vessel already has its side while its description is being
    // loaded.
    if (pRelation)
        pVessel->SetRelation(*pRelation);
    pVessel->LoadXml(*pDoc);
    // A vessel without a hull body would drift off without bounds and
    // drag the camera and the sea with it: it is not created at all.
    if (const char* pszWhy = pVessel->WhyNoHull()) {
        // The model is fetched just to name its file in the log. It may be null here, and the log
        // then shows an empty name.
        const CPhysModel* pModel = pVessel->GetPhysModel();
        Logger::Instance().Log(Logger::Error, kind.pszLogSource, __LINE__,
                               "Naval '%s' is not created: %s ('%s'); the script gets None", sName.c_str(), pszWhy,
                               pModel ? pModel->m_sFileName.c_str() : "");
        // The hull test stands before the signal is connected and the mission starts tracking, so
        // a rejected vessel can be released with nothing of this function's left pointing to it.
        pVessel->Release();
        services.ShowLoadingStage(StringA());
        return nullptr;
    }
    // The signal carries no argument, so the vessel is bound to the handler as a raw pointer. That
    // holds because the connection belongs to the vessel's own signal. In a network game no
    // handler is attached, so the free look and the wreck camera are not started from here.
    if (!services.IsNetworkGame())
        pVessel->signalDestroyed.connect(sigc::bind(&navalscript::OnScriptVesselDead, pVessel));
    services.TrackMissionObject(pVessel);
    services.ShowLoadingStage(StringA());
    Logger::Instance().Log(Logger::Notice, kind.pszLogSource, __LINE__, kind.pszCreated, sName.c_str());
    return pVessel;
}

// The kind record for ordinary vessels and the function scripts call as "create". Other kinds can
// share CreateScriptVessel by passing a record of their own.
struct NavalModuleFunctions {
    // A description of a submarine's parts makes a submarine.
    static CNavalObject* MakeVessel(XmlDocument& doc) { return CSubmarine::NewVesselFor(doc); }

    // A vessel read from its description under the vessel folder, of a
    // side, in the current mission; the torpedo boat when the name gives no
    // readable description; None when that fails too.
    static bp::object Create(const StringA& sName, RELATION_TYPE eRelation)
    {
        // Built once, on the first call, and kept. The loading key needs exactly one "%s", as do
        // the two log texts, because CreateScriptVessel passes the vessel's name and nothing else
        // to them. The fallback is a path under the vessel folder, in the same form as the name a
        // script gives.
        static const ScriptVesselKind kVessel{"Loading naval: %s...", navalscript::kNavalWrapLog, "elco\\def.xml",
                                              "Trying to create bad naval '%s'. Elco will spawned",
                                              "Naval created in script - '%s'", &MakeVessel};
        return PythonWrapperMap::Instance().Get(CreateScriptVessel(sName, kVessel, &eRelation));
    }
};

// "NavalObject"'s members that are more than the engine call.
struct NavalObjectFunctions {
    using V = CNavalObject;

    // Turns a telegraph order into a share of full speed, so "OneHalfForward" (2) asks for 0.5. A
    // dead vessel ignores it. The script's "setSpeedEx" takes the share directly through Finite
    // and has neither the table nor the dead test.
    static void SetSpeed(V& v, CNavalObject::NAVAL_SPEED eOrder)
    {
        if (!v.IsDead())
            v.SetSpeed(NavalTelegraphFraction(static_cast<int>(eOrder)));
    }
    // A member that takes one number, refused when it is not finite.
    template <auto pfnSet, const char* pszWhat>
    static void Finite(V& v, float x)
    {
        // The setter and the argument's name are template parameters, so each use, such as
        // Finite<&V::Sink, kTime>, is a plain function of its own that Boost.Python can bind. The
        // name is there to tell the script which argument was refused.
        RequireFiniteArgument(x, pszWhat);
        (v.*pfnSet)(x);
    }
    static bool SwitchSmokeTender(V& v) { return v.SwitchSmokeTender(); }
    static float RemainSmokeTender(const V& v) { return v.GetRemainSmokeTender(); }
    // The in-game screens hand the player's focus to a unit by these texts;
    // the tactic focus also centres a tactical view that is shown.
    static void SetFocus(V& v) { v.SetFocus(true); }
    static void GrabTacticFocus(V& v)
    {
        v.SetFocus(true);
        CentreTacticViewOn(v);
    }

    // A dead vessel reads as 0 whatever hit points it still holds.
    static float HP(const V& v) { return v.IsDead() ? 0.0f : v.GetHP(); }
    static void SetHP(V& v, int nHP)
    {
        if (!v.IsDead())
            v.SetHP(static_cast<float>(nHP));
    }
    static float HullHP(const V& v)
    {
        // Written as a negated "greater than" so that zero, a negative value and NaN all stop
        // here, before the division. Beyond this point 150 of 600 hit points give 0.25.
        if (v.IsDead() || !(v.GetInitialHP() > 0.0f))
            return 0.0f;
        return v.GetHP() / v.GetInitialHP();
    }
    // Without components of the kind the quotient has no denominator: 1.0.
    static float KindHP(const V& v, uintptr_t code)
    {
        // The weakest component sets the result, measured against the average maximum of its kind.
        // With maxima of 100, 100 and 40 the average is 80, so a lowest value of 20 gives 0.25
        // even if the other two are undamaged. A dead vessel gives 0, which is tested before the
        // 1.0 for a missing kind.
        if (v.IsDead())
            return 0.0f;
        const CAbstract3DObject::TypeId kind = NavalKind::FromCode(code);
        const float fAverage = v.GetComponentsAverageMaxHP(kind);
        return fAverage > 0.0f ? v.GetComponentsMinHP(kind) / fAverage : 1.0f;
    }
    static float FuelTankHP(const V& v) { return KindHP(v, NavalKind::kFuelTank); }
    static float MachineSectionHP(const V& v) { return KindHP(v, NavalKind::kMachineSection); }
    static bool IsBurning(const V& v)
    {
        // Two kinds are asked, fuel tanks and machine sections; a fire in another kind of
        // component does not show here. A dead vessel is not burning.
        return !v.IsDead() && (v.IsComponentBurning(NavalKind::FromCode(NavalKind::kFuelTank)) ||
                               v.IsComponentBurning(NavalKind::FromCode(NavalKind::kMachineSection)));
    }
    static void Explode(V& v) { v.Explode(); }
    // An air bomb at a point of the vessel's frame, falling with the
    // vessel's direction and velocity, hostile to the vessel's side.
    static bp::object BombNaval(V& v, const float3& vcPoint)
    {
        RequireFiniteArgument(vcPoint, "point");
        CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
        // The ammunition table is loaded on first need, and this has to happen before the type is
        // looked up in it.
        if (!pManager->IsLoaded())
            pManager->Load();
        const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType(StringA("Air_Bomb_250"));
        // Takes the point from the vessel's frame to the world, so an offset keeps its place on
        // the ship however she is turned.
        const float3 vcDrop = TransformPoint(vcPoint, v.GetWorldMatrix());
        auto* pBomb = new CAirBomb(ammo, vcDrop, v.GetDirection(), v.GetVelocity(), -1.0f,
                                   CAmmoTypeManager::AMMO_PARAMS());
        // Only an enemy vessel gets a friendly bomb. For every other relation, neutral included,
        // the bomb is an enemy one.
        pBomb->SetRelation(v.GetRelation() == RELATION_ENEMY ? RELATION_FRIEND : RELATION_ENEMY);
        return GetPythonWrapper(pBomb);
    }
    // The point changes nothing, but one outside the world is refused.
    static void ExplodeAt(V& v, const float3& vcPoint)
    {
        // Bound to the same script name as Explode; Boost.Python chooses between the two by the
        // arguments given.
        RequireWorldPoint(vcPoint, "explode", "point");
        v.Explode();
    }
    // An absolute speed: at most the vessel's maximum either way (the
    // divisor the engine uses when it has none).
    static void SetNavalSpeed(V& v, float fSpeed)
    {
        RequireFiniteArgument(fSpeed, navalscript::kSpeed);
        // A maximum below 0.001 counts as none and is replaced by 10. A vessel with a maximum of
        // 20 accepts -20 to 20, and one with 0 accepts -10 to 10.
        const float fMax = v.GetMaxPhysicalSpeed() < 0.001f ? 10.0f : v.GetMaxPhysicalSpeed();
        RequireArgumentInRange(fSpeed, -fMax, fMax, "setNavalSpeed", navalscript::kSpeed);
        v.SetNavalSpeed(fSpeed);
    }
    static void Divide(V& v) { v.DivideAtRandomWeld(); }
    static void Destroy(V& v, bool bExplode, bool bDivide) { v.Divide(bExplode, bDivide); }
    // The script's number is passed on unsigned, not reduced to on or off: -1 arrives as
    // 4294967295. IsGodMode hands the stored number back as an int, so scripts should test it for
    // zero rather than compare it with 1.
    static void EnableGodMode(V& v, int n) { v.SetGodMode(static_cast<uint32_t>(n)); }
    static int IsGodMode(const V& v) { return static_cast<int>(v.GetGodMode()); }
    // Any value but 0 means open; ForceToAlarm reads its argument the same way.
    static float PrepareToAlarm(V& v, int nOpen) { return v.PrepareToAlarm(nOpen != 0); }
    static void ForceToAlarm(V& v, int nOpen) { v.ForceToAlarm(nOpen != 0); }
    static int IsReadyToAlarm(const V& v) { return v.IsReadyToAlarm() ? 1 : 0; }
    static int AmmoCount(const V& v, const StringA& sType) { return static_cast<int>(v.GetAmmoCount(sType)); }
    static int TotalAmmoCount(const V& v) { return static_cast<int>(v.GetTotalAmmoCount()); }
    static void TrackTarget(V& v, CAbstractInteractiveObject* pTarget) { v.TrackTarget(pTarget); }
    static bool IsObjectVisible(const V& v, const CAbstractInteractiveObject* pOther)
    {
        // None from a script arrives as null and answers false without asking the vessel.
        return pOther && v.IsObjectVisible(pOther);
    }
    // The searchlights of the vessel's searchlight sockets and cabins.
    static void EnableSearchLight(V& v, bool bOn) { EnableSearchLights(v, bOn); }
    static bool IsSearchLight(const V& v)
    {
        // The vector is needed by the call but dropped here; the returned count alone decides.
        std::vector<CAbstractInteractiveObject*> lights;
        return GetSearchlights(v, lights) > 0;
    }
    static bp::list SearchLights(const V& v)
    {
        std::vector<CAbstractInteractiveObject*> lights;
        // Here the filled vector matters and the count is ignored. A vessel without searchlights
        // gives an empty list, not None.
        GetSearchlights(v, lights);
        bp::list result;
        for (CAbstractInteractiveObject* pLight : lights)
            result.append(PythonWrapperMap::Instance().Get(pLight));
        return result;
    }
    static void SetPlayerControl(V& v, bool b)
    {
        if (!v.IsDead())
            v.SetPlayerControllable(b);
    }
    static StringA LogicalName(const V& v) { return v.GetLogicalName(); }
    static void SetSkin(V& v, const StringA& sSkin) { v.setSkin(sSkin); }
    static void ReplaceTexture(V& v, const StringA& sFrom, const StringA& sTo) { v.ReplaceHullTexture(sFrom, sTo); }
    static void SetHighDetailCabinMode(V& v, bool bHigh) { v.SetHighDetailCabinMode(bHigh); }
    // Bound to "netCreate" and "attachToStatManager", so scripts can make these calls without any
    // effect.
    static void Nothing(V&) {}
    static bp::list Components(const V& v)
    {
        bp::list result;
        // Empty entries in the component list are left out, so the positions in the script's list
        // need not match the vessel's. The result is a new Python list, and changing it does not
        // change the vessel.
        for (CNavalComponent* pComponent : v.GetComponentList())
            if (pComponent)
                result.append(PythonWrapperMap::Instance().Get(pComponent));
        return result;
    }
    static bp::object Crew(const V& v) { return ScriptCrewOf(v.GetCrewManager()); }
    static void SetFocusOffset(V& v, const float3& vc)
    {
        RequireFiniteArgument(vc, "offset");
        v.SetFocusOffset(vc);
    }
    static void SetFocusOffsetSpeed(V& v, const float3& vc)
    {
        RequireFiniteArgument(vc, "speed");
        v.SetFocusOffsetSpeed(vc);
    }

    using VoidSignal = sigc::signal<void()>;
    // Takes a pointer to a signal member as its template parameter, which gives one accessor
    // function for each argument-free signal. It returns a reference into the vessel, so it has to
    // be bound with a policy that keeps the vessel's Python object alive.
    template <VoidSignal V::*pSignal>
    static VoidSignal& Signal(V& v)
    {
        return v.*pSignal;
    }
    // The signals below have accessors of their own, either because the script's name differs from
    // the member's (signalDestroyed is "signalDead" to scripts) or because the signal carries
    // arguments. ReleaseNavalSignal takes no vessel, as it belongs to the class.
    static VoidSignal& DeadSignal(V& v) { return v.signalDestroyed; }
    static VoidSignal& RadioSignal(V& v) { return v.signalRadioDestroyed; }
    static VoidSignal& RadarSignal(V& v) { return v.signalRadarDestroyed; }
    static sigc::signal<void(int)>& ReceiveDamageSignal(V& v) { return v.signalReceiveDamage; }
    static ScriptSignalObject2& DivideSignal(V& v) { return v.signalDivided; }
    static ScriptSignalObject& ReleaseNavalSignal() { return CNavalObject::ReleaseNavalSignal(); }
};

// "NavalObject"'s detection settings, weapon switches and sight queries.
struct NavalServiceFunctions {
    using V = CNavalObject;

    static void SetLookDistance(V& v, float fDistance, OBJECT_TYPE eType)
    {
        RequireFiniteArgument(fDistance, "distance");
        v.SetLookDistance(fDistance, eType);
    }
    // The script's name speaks of looking, but the answer is the attack distance over all naval
    // types.
    static float DetailLookingMaxDist(const V& v) { return v.GetAttackDistance(NAVAL_TYPE_ALL); }
    static void ReleaseWeapon(V& v, CAbstractInteractiveObject* pWeapon) { v.RemoveWeaponSocket(pWeapon); }
    static void SetRecognizingParams(V& v, float fFirst, float fSecond, NavalType eType)
    {
        RequireFiniteArgument(fFirst, "first");
        RequireFiniteArgument(fSecond, "second");
        v.SetRecognizingParams(fFirst, fSecond, eType);
    }
    static void SetLookingParams(V& v, float fMin, float fMax, float p1, float p2, NavalType eType)
    {
        // Every number is checked before the vessel is touched, so a refused call leaves the old
        // settings whole.
        for (float f : {fMin, fMax, p1, p2})
            RequireFiniteArgument(f, "looking parameter");
        v.SetLookingParams(fMin, fMax, p1, p2, eType);
    }
    static void SetDetailLookingParams(V& v, float a, float b, float c, float d, float e, float f, float g, float h,
                                       NavalType eType)
    {
        // The eight numbers are first gathered in the order of the arguments, which lets one loop
        // check them and then passes them on as a single set.
        const CNavalObject::LookingParams params{a, b, c, d, e, f, g, h};
        for (float x : params)
            RequireFiniteArgument(x, "looking parameter");
        v.SetDetailLookingParams(params, eType);
    }
    static void SetNonVisibleNaval(V& v, CNavalObject* pOther)
    {
        // The vessel is told the other's id rather than its pointer, and UnsetNonVisibleNaval uses
        // the same id to undo this. None is ignored by both.
        if (pOther)
            v.SetNonVisibleNaval(GetWorldObjectId(pOther));
    }
    static void UnsetNonVisibleNaval(V& v, CNavalObject* pOther)
    {
        if (pOther)
            v.UnsetNonVisibleNaval(GetWorldObjectId(pOther));
    }
    static bool IsTypeEnemyObjectVisible(const V& v, OBJECT_TYPE eType)
    {
        // The liveness of the asking vessel itself is tested first; a vessel that is gone sees
        // nothing.
        return IsWorldObjectAlive(&v) && v.IsTypeEnemyObjectVisible(eType);
    }
};

// The members of the component classes.
struct NavalComponentFunctions {
    static float HP(const CNavalMachineSection& s) { return s.GetHP(); }
    static void SetHP(CNavalMachineSection& s, float f)
    {
        RequireFiniteArgument(f, "hit points");
        // The initial hit points are read back and passed on as the second argument, so a script
        // sets the current value and cannot set the initial one here.
        s.SetHP(f, s.GetInitialHP());
    }
    static void StartBurn(CNavalFormalComponent& c, float fIntensity)
    {
        // The component is marked as able to burn before the fire is started, so the start meets a
        // part that already has the mark. The two callers differ in intensity: 60 for a machine
        // section, 80 for a fuel tank.
        c.SetFireAble();
        c.StartBurn(fIntensity);
    }
    static void MachineStartBurn(CNavalMachineSection& s) { StartBurn(s, 60.0f); }
    static void TankStartBurn(CNavalFuelTank& t) { StartBurn(t, 80.0f); }
    static bp::object Weapon(const CNavalWeaponSocket& s) { return GetPythonWrapper(s.GetWeapon()); }
    static sigc::signal<void()>& MachineDamage(CNavalMachineSection& s) { return s.signalDamage; }
    static StringA CatapultPlaneName(const CNavalPlaneCatapult& c) { return c.GetPlaneName(); }
    static ScriptSignalObject& CatapultTurnOff(CNavalPlaneCatapult& c) { return c.signalTurnOffToPython; }
    static ScriptSignalObject& CatapultShotOffToPython(CNavalPlaneCatapult& c) { return c.signalShotOffToPython; }
    static sigc::signal<void()>& CatapultShotOff(CNavalPlaneCatapult& c) { return c.signalShotOff; }
    static sigc::signal<void()>& TenderEmpty(CNavalSmokeTender& t) { return t.signalEmpty; }
    // A hatch's state test as scripts read it, 0 or 1.
    template <bool (CNavalCannonHatch::*pfnIs)() const>
    static int HatchIs(const CNavalCannonHatch& h)
    {
        return (h.*pfnIs)() ? 1 : 0;
    }
    static sigc::signal<void()>& TankDamage(CNavalFuelTank& t) { return t.signalDamage; }
    // ---- the bridge ----
    static bp::object CabinSight(const CNavalCabin& c) { return GetPythonWrapper(c.GetTorpedoSight()); }
    static bp::object CabinLight(const CNavalCabin& c) { return GetPythonWrapper(c.GetSearchlight()); }
    // The cabin holds its team under a base type; the cast gives null when there is none or when
    // it is of another class, and ScriptTeamOf receives that null.
    static bp::object CabinTeam(const CNavalCabin& c) { return ScriptTeamOf(dynamic_cast<CTeam*>(c.GetTeam())); }
    static bp::object SocketLight(const CNavalSearchlightSocket& s) { return GetPythonWrapper(s.GetSearchlight()); }
    static void TrackTarget(CTorpedoSight& sight, CAbstractInteractiveObject* pTarget) { sight.trackTarget(pTarget); }
    // ---- the searchlight ----
    static float3 LightTargetDirection(CSearchlightObject& l) { return l.GetTurret()->GetTargetDirection(); }
    static void LightDisable(CSearchlightObject& l) { l.Disable(); }
    static int LightEnabled(const CSearchlightObject& l) { return l.IsEnabled() ? 1 : 0; }
};

namespace navalscript {

// Adds the named numbers to a Python enum and then passes it to GuardScriptEnum, which therefore
// comes after the last value. The numbers are written out in the callers, not taken from the C++
// enumerators, so a change to an engine enum has to be repeated there.
template <class E>
void ValueList(bp::enum_<E>& e, std::initializer_list<std::pair<const char*, int>> values)
{
    for (const auto& [pszName, nValue] : values)
        e.value(pszName, static_cast<E>(nValue));
    GuardScriptEnum(e);
}

// Has no enumerators of its own: the fixed int base makes each int a valid value, and the separate
// type is what Boost.Python needs to make a distinct Python enum. NavalSearchLightBehavior is
// built the same way.
enum NavalStatus : int {};

// Adds a second group of members to the class object that RegisterNavalObject made. Engine methods
// are bound directly where their arguments need no check, and through NavalServiceFunctions where
// they do.
template <class Class>
void RegisterNavalObjectServices(Class& naval)
{
    using F = NavalServiceFunctions;
    using V = CNavalObject;
    naval.def("setInfinityAmmo", &V::SetInfinityAmmo)
        .def("setDebugWeapon", &V::SetDebugWeapon)
        .def("releaseWeapon", &F::ReleaseWeapon)
        .def("setLookDistance", &F::SetLookDistance)
        .def("getDetailLookingMaxDist", &F::DetailLookingMaxDist)
        .def("setRecognizingParams", &F::SetRecognizingParams)
        .def("setLookingParams", &F::SetLookingParams)
        .def("setDetailLookingParams", &F::SetDetailLookingParams)
        .def("setNonVisibleNaval", &F::SetNonVisibleNaval)
        .def("unsetNonVisibleNaval", &F::UnsetNonVisibleNaval)
        .def("isTypeEnemyObjectVisible", &F::IsTypeEnemyObjectVisible)
        .def("getRecognizingProc", &V::GetRecognizingProc)
        .def("isCamicadze", &V::IsCamicadze);
}
enum NavalSearchLightBehavior : int {};

// Builds the "NavalObject" class in three parts: the chain below, then the services, then the
// orders of the naval AI, all on the same class object.
void RegisterNavalObject()
{
    using F = NavalObjectFunctions;
    using V = CNavalObject;
    // Wraps a signal accessor so that the object a script gets refers to the signal inside the
    // vessel and keeps the vessel's Python object alive as long as it is held. Without such a
    // policy Boost.Python does not accept a function that returns a reference to a class.
    auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    // The type has to stay the same as NavalObjectClass, because RegisterNavalAIOrders takes this
    // object by that type. With no_init a script cannot construct a vessel and has to get one from
    // a function such as "create".
    bp::class_<V, PythonPtr<V>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable> naval("NavalObject",
                                                                                               bp::no_init);
    // The strings are the scripts' interface, including "siganlEndAttack" and "signalRereat", and
    // renaming one breaks the scripts that use it. "setFocus" and "grabTacticFocusWithoutCamera"
    // are the same function; "grabTacticFocus" also centres the tactical view. Members bound
    // straight to the engine class get no check here, so a new setter for a single float belongs
    // behind Finite.
    naval.def("setSpeed", &F::SetSpeed)
        .def("setSpeedEx", &F::Finite<&V::SetSpeed, navalscript::kSpeed>)
        .def("setNavalSpeed", &F::SetNavalSpeed)
        .def("setRudders", &F::Finite<&V::SetRudder, navalscript::kRudder>)
        .def("getSpeed", &V::GetSpeed)
        .def("getMaxPhysicalSpeed", &V::GetMaxPhysicalSpeed)
        .def("setMaxPhysicalSpeed", &F::Finite<&V::SetMaxPhysicalSpeed, navalscript::kSpeed>)
        .def("switchSmokeTender", &F::SwitchSmokeTender)
        .def("getRemainSmokeTender", &F::RemainSmokeTender)
        .def("setFocus", &F::SetFocus)
        .def("grabTacticFocus", &F::GrabTacticFocus)
        .def("grabTacticFocusWithoutCamera", &F::SetFocus)
        .def("getHP", &F::HP)
        .def("setHP", &F::SetHP)
        .def("getHullHP", &F::HullHP)
        .def("getFuelTankHP", &F::FuelTankHP)
        .def("getMachineSectionHP", &F::MachineSectionHP)
        .def("isBurning", &F::IsBurning)
        .def("sink", &F::Finite<&V::Sink, navalscript::kTime>)
        .def("explode", &F::Explode)
        .def("explode", &F::ExplodeAt)
        .def("divide", &F::Divide)
        .def("destroy", &F::Destroy)
        .def("enableRepair", &V::SetRepairEnabled)
        .def("disableCollisionDamage", &V::DisableCollisionDamage)
        .def("setDestroyExplosionPower", &F::Finite<&V::SetDestroyExplosionPower, navalscript::kPower>)
        .def("enableGodMode", &F::EnableGodMode)
        .def("isGodMode", &F::IsGodMode)
        .def("prepareToAlarm", &F::PrepareToAlarm)
        .def("forceToAlarm", &F::ForceToAlarm)
        .def("isReadyToAlarm", &F::IsReadyToAlarm)
        .def("getAmmoCount", &F::AmmoCount)
        .def("getTotalAmmoCount", &F::TotalAmmoCount)
        .def("setTorpedoHomingMode", &V::SetTorpedoHomingMode)
        .def("trackTarget", &F::TrackTarget)
        .def("dropCharge", &V::dropCharge)
        .def("bombNaval", &F::BombNaval)
        .def("isObjectVisible", &F::IsObjectVisible)
        .def("setBinocularLookDistanceFactor",
             &F::Finite<&V::SetBinocularLookDistanceFactor, navalscript::kFactor>)
        .def("getNavalBinocularType", &V::GetNavalBinocularType)
        .def("enableRadar", &V::EnableRadar)
        .def("isRadarEnabled", &V::IsRadarEnabled)
        .def("enableRadio", &V::EnableRadio)
        .def("isRadioEnabled", &V::IsRadioEnabled)
        .def("enableSearchLight", &F::EnableSearchLight)
        .def("isSearchLight", &F::IsSearchLight)
        .def("setPlayerControl", &F::SetPlayerControl)
        .def("getPlayerControllable", &V::IsPlayerControllable)
        .def("isControlledByTeam", &V::IsControlledByTeam)
        .def("setFlagship", &V::SetFlagship)
        .def("isFlagship", &V::IsFlagship)
        .def("setLogicalName", &V::SetLogicalName)
        .def("getLogicalName", &F::LogicalName)
        .def("toggleInfoBar", &V::toggleInfoBar)
        .def("setSkin", &F::SetSkin)
        .def("replaceTexture", &F::ReplaceTexture)
        .def("setFocusOnCabin", &V::SetFocusOnCabin)
        .def("setHighDetailCabinMode", &F::SetHighDetailCabinMode)
        .def("netCreate", &F::Nothing)
        .def("attachToStatManager", &F::Nothing)
        .def("getComponents", &F::Components)
        .def("getSearchLights", &F::SearchLights)
        .def("getCrew", &F::Crew)
        .def("getMassOffset", &V::GetMassOffset)
        .def("setMassOffset", &F::Finite<&V::SetMassOffset, navalscript::kMass>)
        .def("getMassOffsetSpeed", &V::GetMassOffsetSpeed)
        .def("setMassOffsetSpeed", &F::Finite<&V::SetMassOffsetSpeed, navalscript::kSpeed>)
        .def("getFocusOffset", &V::GetFocusOffset)
        .def("setFocusOffset", &F::SetFocusOffset)
        .def("getFocusOffsetSpeed", &V::GetFocusOffsetSpeed)
        .def("setFocusOffsetSpeed", &F::SetFocusOffsetSpeed)
        .def("getInitialMass", &V::GetInitialMass)
        .def("getInitialFocus", &V::GetInitialFocus)
        .def("fakeBuoyancy", &V::FakeBuoyancy)
        .add_property("signalOrderComplete", internal(&F::Signal<&V::signalOrderComplete>))
        .add_property("signalEnemyDetect", internal(&F::Signal<&V::signalEnemyDetect>))
        .add_property("signalNoEnemies", internal(&F::Signal<&V::signalNoEnemies>))
        .add_property("signalTypedEnemyDetect", internal(&F::Signal<&V::signalTypedEnemyDetect>))
        .add_property("signalObjectRecognize", internal(&F::Signal<&V::signalObjectRecognize>))
        .add_property("signalEnemyAttack", internal(&F::Signal<&V::signalEnemyAttack>))
        .add_property("signalDamage", internal(&F::Signal<&V::signalDamage>))
        .add_property("signalEnemyTimeAlarmMessage", internal(&F::Signal<&V::signalEnemyTimeAlarmMessage>))
        .add_property("signalEnemyCountAlarmMessage", internal(&F::Signal<&V::signalEnemyCountAlarmMessage>))
        .add_property("signalDead", internal(&F::DeadSignal))
        .add_property("siganlEndAttack", internal(&F::Signal<&V::siganlEndAttack>))
        .add_property("signalRadioDestroy", internal(&F::RadioSignal))
        .add_property("signalRadarDestroy", internal(&F::RadarSignal))
        .add_property("signalRereat", internal(&F::Signal<&V::signalRereat>))
        .add_property("signalFire", internal(&F::Signal<&V::signalFire>))
        .add_property("signalReceiveDamage", internal(&F::ReceiveDamageSignal))
        .add_property("signalDivide", internal(&F::DivideSignal))
        .add_static_property("signalReleaseNaval",
                             bp::make_function(&F::ReleaseNavalSignal,
                                               bp::return_value_policy<bp::reference_existing_object>()));
    // This signal belongs to the class, not to one vessel. It is therefore exposed as a static
    // property by plain reference, with no owner to keep alive, and has to be marked separately.
    MarkStaticScriptSignal(&CNavalObject::ReleaseNavalSignal());
    // Both calls add to the class above. In Boost.Python a name defined again becomes a further
    // overload and does not replace the first, so names in the three groups have to be chosen with
    // each other in mind.
    RegisterNavalObjectServices(naval);
    RegisterNavalAIOrders(naval);
}

void RegisterNavalEnums()
{
    bp::enum_<NavalType> types("NavalType");
    // The pairs may stand in any order, since each carries its number: "Cutter" is 4 and "Trawler"
    // is 3. "All" is 0 here.
    ValueList(types, {{"All", 0}, {"Cruiser", 1}, {"Destroyer", 2}, {"Cutter", 4}, {"Trawler", 3}, {"Transport", 5},
                      {"Submarine", 6}});
    bp::enum_<NavalStatus> status("NavalStatus");
    ValueList(status, {{"Common", 0}, {"Child", 1}, {"Leader", 2}});
    bp::enum_<BattleBehavior> behavior("BattleBehavior");
    ValueList(behavior, {{"None", 0}, {"Sleep", 1}, {"AttackEnemy", 2}, {"AttackTarget", 3}, {"DefendNaval", 4},
                         {"ReturnAttack", 5}});
    bp::enum_<AttackType> attack("AttackType");
    // "All" is the last value here, 7, unlike in "NavalType", where it is 0; the two are not
    // interchangeable.
    ValueList(attack, {{"None", 0}, {"LightGun", 1}, {"FlakGun", 2}, {"HeavyGun", 3}, {"Rocket", 4}, {"Torpedo", 5},
                       {"Bomb", 6}, {"All", 7}});
    bp::enum_<NavalSearchLightBehavior> lights("NavalSearchLightBehavior");
    ValueList(lights, {{"None", 0}, {"Sleep", 1}, {"Standart", 2}});
}

// Registers a component that has no members of its own beyond the inherited ones, under its own
// Python type. The class_ object is a temporary, but the Python class it creates stays in the
// module.
template <class T>
void PlainComponent(const char* pszName)
{
    bp::class_<T, PythonPtr<T>, bp::bases<CNavalComponent>, boost::noncopyable>(pszName, bp::no_init);
}

// The component kinds built so far, in the module's order. The one
// declaration of "MachineSection" and "FuelTank" carries their members.
void RegisterNavalComponents()
{
    using F = NavalComponentFunctions;
    auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    // Has to come before the component classes below. Boost.Python looks up a base class while it
    // creates the derived one and fails if the base is not registered yet.
    bp::class_<CNavalComponent, PythonPtr<CNavalComponent>, bp::bases<CAbstractInteractiveObject>,
               boost::noncopyable>("Component", bp::no_init);
    bp::class_<CNavalCabin, PythonPtr<CNavalCabin>, bp::bases<CNavalComponent>, boost::noncopyable>("Cabin",
                                                                                                   bp::no_init)
        .def("getTorpedoSight", &F::CabinSight)
        .def("getSearchLight", &F::CabinLight)
        .def("fireSignalFlare", &CNavalCabin::fireSignalFlare)
        .def("getTeam", &F::CabinTeam);
    // A sight, like the searchlight after it, derives from the interactive object and not from
    // "Component", so it depends on that class being registered already. A script can reach one
    // through a cabin's "getTorpedoSight".
    bp::class_<CTorpedoSight, PythonPtr<CTorpedoSight>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>(
        "TorpedoSight", bp::no_init)
        .def("trackTarget", &F::TrackTarget)
        .def("setZoomMode", &CTorpedoSight::setZoomMode)
        .def("isZoomMode", &CTorpedoSight::isZoomMode)
        .def("isBinocular", &CTorpedoSight::isBinocular);
    bp::class_<CSearchlightObject, PythonPtr<CSearchlightObject>, bp::bases<CAbstractInteractiveObject>,
               boost::noncopyable>("SearchLight", bp::no_init)
        .def("getTargetDirection", &F::LightTargetDirection)
        .def("getCurrentDirection", &CSearchlightObject::GetLightDirection)
        .def("setTargetPosition", &CSearchlightObject::SetTargetPosition)
        .def("enable", &CSearchlightObject::Enable)
        .def("disable", &F::LightDisable)
        .def("isEnabled", &F::LightEnabled)
        .def("rotateLeft", &CSearchlightObject::RotateLeft)
        .def("rotateRight", &CSearchlightObject::RotateRight);
    // These types add nothing to "Component". One that gains script members needs its own class_
    // declaration in place of this line, because each type is to be registered once.
    PlainComponent<CNavalDepthRoolSection>("DepthRoolSection");
    PlainComponent<CNavalRoolSection>("RoolSection");
    PlainComponent<CNavalRudder>("Rudder");
    PlainComponent<CNavalScrew>("Screw");
    PlainComponent<CNavalBubbleEmitter>("BubbleEmitter");
    PlainComponent<CNavalRadarAntenna>("RadarAntenna");
    // The deck fittings.
    PlainComponent<CNavalCockpit>("Cockpit");
    PlainComponent<CNavalDoor>("Door");
    PlainComponent<CNavalGadget>("Gadget");
    PlainComponent<CNavalPhysicsComponent>("PhysicsComponent");
    bp::class_<CNavalSmokeTender, PythonPtr<CNavalSmokeTender>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "SmokeTender", bp::no_init)
        .def("getCapacity", &CNavalSmokeTender::GetCapacity)
        .add_property("signalEmpty", internal(&F::TenderEmpty));
    // Three signals with two signatures: the two whose names end in "ToPython" are script signal
    // objects, while "signalShotOff" carries no argument. All three keep the catapult's Python
    // object alive while a script holds them.
    bp::class_<CNavalPlaneCatapult, PythonPtr<CNavalPlaneCatapult>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "PlaneCatapult", bp::no_init)
        .def("getPlaneName", &F::CatapultPlaneName)
        .def("attachPlane", &CNavalPlaneCatapult::AttachPlane)
        .def("rotateLeft", &CNavalPlaneCatapult::RotateLeft)
        .def("rotateRight", &CNavalPlaneCatapult::RotateRight)
        .def("park", &CNavalPlaneCatapult::Park)
        .def("shoot", &CNavalPlaneCatapult::Shoot)
        .def("canShoot", &CNavalPlaneCatapult::CanShoot)
        .add_property("signalTurnOffToPython", internal(&F::CatapultTurnOff))
        .add_property("signalShotOffToPython", internal(&F::CatapultShotOffToPython))
        .add_property("signalShotOff", internal(&F::CatapultShotOff));
    bp::class_<CNavalRangeFinder, PythonPtr<CNavalRangeFinder>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "RangeFinder", bp::no_init)
        .def("park", &CNavalRangeFinder::Park)
        .def("rotateTo", &CNavalRangeFinder::RotateTo);
    // The actions are bound directly to the engine, while the three state tests go through HatchIs
    // so that scripts get 0 or 1.
    bp::class_<CNavalCannonHatch, PythonPtr<CNavalCannonHatch>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "CannonHatch", bp::no_init)
        .def("open", &CNavalCannonHatch::Open)
        .def("close", &CNavalCannonHatch::Close)
        .def("stop", &CNavalCannonHatch::Stop)
        .def("isOpened", &F::HatchIs<&CNavalCannonHatch::IsOpened>)
        .def("isClosed", &F::HatchIs<&CNavalCannonHatch::IsClosed>)
        .def("isStopped", &F::HatchIs<&CNavalCannonHatch::IsStopped>)
        .def("switchToOpened", &CNavalCannonHatch::SwitchToOpened)
        .def("switchToClosed", &CNavalCannonHatch::SwitchToClosed)
        .def("switchToStopped", &CNavalCannonHatch::SwitchToStopped);
    // The getter is spelled "getSearchlight" here but "getSearchLight" on "Cabin"; Python tells
    // them apart by case, so scripts need the right one for each class.
    bp::class_<CNavalSearchlightSocket, PythonPtr<CNavalSearchlightSocket>, bp::bases<CNavalComponent>,
               boost::noncopyable>("SearchlightSocket", bp::no_init)
        .def("getSearchlight", &F::SocketLight);
    bp::class_<CNavalWeaponSocket, PythonPtr<CNavalWeaponSocket>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "WeaponSocket", bp::no_init)
        .def("getWeapon", &F::Weapon);
    // Hit points can be read and set on this class, but not on "FuelTank", which offers the
    // burning and the damage signal. "startBurn" takes no argument in either; the intensity is
    // fixed in the adapter.
    bp::class_<CNavalMachineSection, PythonPtr<CNavalMachineSection>, bp::bases<CNavalComponent>,
               boost::noncopyable>("MachineSection", bp::no_init)
        .def("getHP", &F::HP)
        .def("setHP", &F::SetHP)
        .def("startBurn", &F::MachineStartBurn)
        .add_property("signalDamage", internal(&F::MachineDamage));
    bp::class_<CNavalFuelTank, PythonPtr<CNavalFuelTank>, bp::bases<CNavalComponent>, boost::noncopyable>(
        "FuelTank", bp::no_init)
        .def("startBurn", &F::TankStartBurn)
        .add_property("signalDamage", internal(&F::TankDamage));
}

} // namespace navalscript

// Registers into whatever Boost.Python scope is current, so the caller has to have made this
// module's scope current first. The interactive object's class must be registered before this
// runs, as "NavalObject" and "Component" both derive from it.
void RegisterNavalModule()
{
    bp::def("create", &NavalModuleFunctions::Create);
    // "setSpeed" takes a NAVAL_SPEED although "NavalSpeed" is registered further down. This works
    // because Boost.Python converts arguments when a call is made, not when the function is
    // defined.
    navalscript::RegisterNavalObject();
    navalscript::RegisterNavalEnums();
    navalscript::RegisterNavalComponents();
    bp::enum_<CNavalObject::NAVAL_SPEED> speed("NavalSpeed");
    // Each number is an index into kTelegraph, so both must change together: "Stop" (4) gives 0
    // and "OneHalfBack" (6) gives -0.66.
    navalscript::ValueList(speed, {{"FullForward", 0}, {"TwoThirdsForward", 1}, {"OneHalfForward", 2},
                                   {"OneThirdsForward", 3}, {"Stop", 4}, {"OneThirdsBack", 5}, {"OneHalfBack", 6},
                                   {"FullBack", 7}});
}
