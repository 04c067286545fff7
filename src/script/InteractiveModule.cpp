/*
 * Binds the engine's world objects to Python through Boost.Python: two classes, four enumerations
 * and a loader for point lists. A script call lands on the engine method directly, or on a static
 * function taking the object first where an argument has to be checked, fixed or converted on the
 * way. RegisterInteractiveModule is the entry; it registers the base class ahead of the derived
 * one and the enumerations last. The collision groups and the mask flags share one numbering,
 * which the visibility check relies on when a script hands it a mask.
 */
#include "script/InteractiveModule.h"

#include "config/PointLists.h"
#include "physics/PhysicsAPI.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEffects.h"
#include "script/ScriptEnums.h"
#include "script/SignalBridge.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <boost/python.hpp>

#include <cmath>
#include <cstdint>

namespace bp = boost::python;

// One bit per collision group: the masks scripts hand to the scene queries.
enum COLLISION_GROUP_FLAGS : uint32_t {};

struct InteractiveModuleFunctions {
    // Builds a new Python dict from the native one, so what a script does to the dict stays out of
    // the loaded lists. Name and points go through Boost.Python's conversion at the assignment, so
    // the point list type needs a registered converter by the time a script calls. An empty
    // dictionary gives an empty dict.
    static bp::dict PointDictionary(const PointLists::Dictionary& lists) {
        bp::dict result;
        for (const auto& [sName, aPoints] : lists)
            result[sName] = aPoints;
        return result;
    }
    // (paths, areas) from the file below the missions folder; two empty
    // dicts (and a logged line) when it cannot be read.
    static bp::tuple LoadPointLists(const StringA& sFileName) {
        // The loader returns both halves at once. Their order here is the order a script unpacks:
        // paths first, areas second.
        const auto [paths, areas] = PointLists::Load(sFileName);
        return bp::make_tuple(PointDictionary(paths), PointDictionary(areas));
    }
};

// The members of "InteractiveObject" that are more than the engine call.
struct InteractiveObjectFunctions {
    using Object = CAbstractInteractiveObject;

    static void SetPosition(Object& o, const float3& vcPosition) {
        // The check stands before the engine call so that a point it refuses leaves the object
        // where it was. The two names tell the script which call and which argument were at fault.
        RequireWorldPoint(vcPosition, "setPosition", "position");
        o.SetPosition(vcPosition);
    }
    static void SetDirection(Object& o, const float3& vcDirection) {
        // Finiteness is the one demand made here. The vector goes on with the length the script
        // gave it, as nothing on this path normalizes it.
        RequireFiniteArgument(vcDirection, "direction");
        o.SetDirection(vcDirection);
    }
    static void SetInitialHpProc(Object& o, float fFraction) {
        // The fraction is checked even when damage is locked, so a bad number shows up in either
        // case. A locked object keeps its hit points and the script gets no error.
        RequireFiniteArgument(fFraction, "fraction");
        if (!o.IsDamageLocked())
            o.SetInitialHPFraction(fFraction);
    }
    // Goes through the wrapper map instead of Boost.Python's own pointer conversion, so the script
    // receives the object which the map holds or makes for this engine pointer.
    static bp::object SubfocusedObject(const Object& o) { return GetPythonWrapper(o.GetSubfocusedObject()); }
    // Scripts give a whole number while the engine takes a float: 3 arrives as 3.0f. Above
    // 16777216 a float can't hold each whole number, so 16777217 would arrive as 16777216.
    static void SetHighlight(Object& o, uint32_t dwValue) { o.SetHighlight(static_cast<float>(dwValue)); }
    // Common (0) without a physics model.
    static PhysicsAPI::CollisionGroup CollisionGroup(const Object& o) {
        // The cast gives scripts a value they can compare with the names registered below, so the
        // engine's numbering and that table have to agree: 3 reads as "Naval".
        return static_cast<PhysicsAPI::CollisionGroup>(o.GetCollisionGroup());
    }
    // Returning by value gives Python a string of its own, so the binding needs no rule that ties
    // the string to the object's lifetime.
    static StringA Name(const Object& o) { return o.GetName(); }
    static void SetName(Object& o, const StringA& sName) { o.SetName(sName); }
    static void PlayEffect(Object& o, const StringA& sName, const float3& vcPosition, uint32_t dwValue,
                           const float3& vcScale) {
        // Both shorter overloads end up here, which keeps the checks of position and scale in one
        // place and ahead of the start of the effect.
        RequireFiniteArgument(vcPosition, "position");
        RequireFiniteArgument(vcScale, "scale");
        StartScriptEffect(o, sName, vcPosition, dwValue, vcScale);
    }
    static void PlayEffect2(Object& o, const StringA& sName, const float3& vcPosition) {
        // Fills in what the script left out: a call with a name and a point p runs as (name, p, 1,
        // (1, 1, 1)).
        PlayEffect(o, sName, vcPosition, 1, float3(1, 1, 1));
    }
    static void PlayEffect3(Object& o, const StringA& sName, const float3& vcPosition, uint32_t dwValue) {
        PlayEffect(o, sName, vcPosition, dwValue, float3(1, 1, 1));
    }
    // Without a physics scene nothing stands between the two objects.
    static bool SlowCheckVisibility(const Object& o, const Object* pOther, uint32_t dwMask) {
        // None from a script arrives as a null pointer and counts as not visible. The test has to
        // precede both branches, since each uses the other object.
        if (!pOther)
            return false;
        // The mask matters on this path alone. It is made of "CGFlags" bits, or-ed together by the
        // script.
        if (PhysicsAPI::HasInstance())
            return o.CheckLineOfSight(pOther, dwMask);
        // The answer is then False just for objects in practically the same place: an object asked
        // about itself is at distance 0 and gives False, while two objects 0.02 apart give True.
        return std::sqrt(LengthSq(pOther->GetPosition() - o.GetPosition())) >= 0.01f;
    }
    static bool CameraCheckVisibility(const Object& o, float fRadius) { return o.IsInCameraView(fRadius); }
    static void SetFocus(Object& o, bool bOn) { o.SetFocus(bOn); }
    static void SetSubfocused(Object& o, Object* pObject) { o.SetSubfocusedObject(pObject); }
    static void EnableSubFocusing(Object& o) { o.EnableSubFocusing(true); }
    static void DisableSubFocusing(Object& o) { o.EnableSubFocusing(false); }
    static void SetRelation(Object& o, RELATION_TYPE eRelation) { o.SetRelation(eRelation); }
    static RELATION_TYPE Relation(const Object& o) { return static_cast<RELATION_TYPE>(o.GetRelation()); }
    static void SetObjectType(Object& o, OBJECT_TYPE eType) { o.SetObjectType(eType); }
    static OBJECT_TYPE ObjectType(const Object& o) { return static_cast<OBJECT_TYPE>(o.GetObjectType()); }
    // The engine keeps one look distance for every kind of looker.
    static void SetLookDistance(Object& o, float fDistance, OBJECT_TYPE) {
        // The type stays in the signature so that scripts have to pass it, but it changes nothing:
        // 500 with "Cruiser" and 500 with "Submarine" set the same distance.
        RequireFiniteArgument(fDistance, "distance");
        o.SetLookDistance(fDistance);
    }
    static void SetNightLookDistance(Object& o, float fDistance) {
        RequireFiniteArgument(fDistance, "distance");
        // Scripts give the distance alone; the engine call's second argument is fixed at 0 here.
        o.SetNightLookDistance(fDistance, 0);
    }
    // Narrows the engine's number to yes or no: 2 is True, and 0, 1 or another value is False.
    static bool VisibleBySide(const Object& o, RELATION_TYPE eSide) { return o.GetSideVisibility(eSide) == 2; }
    static bool SearchLighted(const Object& o) { return o.IsSearchLighted(3.0f); }
    static void Release(Object& o) { o.Release(); }
    // Hands out the object's own signal by reference. A copy would take the script's connection
    // and the engine would go on firing the original. The property is bound with
    // return_internal_reference, which keeps the owner's script object alive while the script
    // holds the signal.
    static ScriptSignalVoid& ReleaseSignal(Object& o) { return o.signalRelease; }
    static ScriptSignalVoid& GainFocusSignal(Object& o) { return o.signalGainFocus; }
    static ScriptSignalVoid& LoseFocusSignal(Object& o) { return o.signalLoseFocus; }
};

template <class E>
E ScriptCollisionValue(uint32_t dwValue) {
    // Serves both enumerations below. "COLLISION_GROUP_FLAGS" declares no enumerators, but its
    // fixed uint32_t base makes each 32-bit pattern a valid value, so a bit like 1u << 17 survives
    // the cast.
    return static_cast<E>(dwValue);
}

void RegisterInteractiveObjectClasses() {
    using F = InteractiveObjectFunctions;
    using Object = CAbstractInteractiveObject;
    // Has to be registered before "InteractiveObject", because bases<> looks up the Python class
    // of the base and raises when there is none yet. With no_init scripts can't create such
    // objects, and noncopyable stops Boost.Python from asking for a copy constructor.
    bp::class_<CAbstract3DObject, PythonPtr<CAbstract3DObject>, boost::noncopyable>("AbstractObject", bp::no_init);
    // The three "playEffect" entries differ in argument count, and that is how a call finds its
    // function: two, three or four arguments. "pointToLocal" and its three siblings belong to the
    // C++ base class but are registered on this one, so a plain "AbstractObject" doesn't have them
    // in scripts.
    bp::class_<Object, PythonPtr<Object>, bp::bases<CAbstract3DObject>, boost::noncopyable>("InteractiveObject",
                                                                                            bp::no_init)
        .def("getPosition", &Object::GetPosition)
        .def("setPosition", &F::SetPosition)
        .def("getVelocity", &Object::GetVelocity)
        .def("getVelocityLength", &Object::GetVelocityLength)
        .def("getAvgVelocity", &Object::GetAvgVelocity)
        .def("getDirection", &Object::GetDirection)
        .def("setDirection", &F::SetDirection)
        .def("isInFocus", &Object::IsInFocus)
        .def("getSubfocusedObject", &F::SubfocusedObject)
        .def("precedPosition", &Object::PrecedPosition)
        .def("release", &F::Release)
        .def("setHighlight", &F::SetHighlight)
        .def("resetHighlight", &Object::ResetHighlight)
        .def("getCollisionGroup", &F::CollisionGroup)
        .def("getName", &F::Name)
        .def("setName", &F::SetName)
        .def("getDamage", &Object::GetDamage)
        .def("playEffect", &F::PlayEffect2)
        .def("playEffect", &F::PlayEffect3)
        .def("playEffect", &F::PlayEffect)
        .def("canGrabFocus", &Object::CanGrabFocus)
        .def("slowCheckObjectVisibility", &F::SlowCheckVisibility)
        .def("cameraCheckObjectVisibility", &F::CameraCheckVisibility)
        .def("pointToLocal", &CAbstract3DObject::PointToLocal)
        .def("pointToWorld", &CAbstract3DObject::PointToWorld)
        .def("dirToLocal", &CAbstract3DObject::DirToLocal)
        .def("dirToWorld", &CAbstract3DObject::DirToWorld)
        .def("_setFocus", &F::SetFocus)
        .def("_setSubfocusedObject", &F::SetSubfocused)
        .def("isSubFocusingEnabled", &Object::IsSubFocusingEnabled)
        .def("enableSubFocusing", &F::EnableSubFocusing)
        .def("disableSubFocusing", &F::DisableSubFocusing)
        .def("setRelation", &F::SetRelation)
        .def("setObjectType", &F::SetObjectType)
        .def("getRelation", &F::Relation)
        .def("getObjectType", &F::ObjectType)
        .def("isDead", &Object::IsDead)
        .def("getBoundingRadius", &Object::GetBoundingRadius)
        .def("setInitialHpProc", &F::SetInitialHpProc)
        .def("setLookDistance", &F::SetLookDistance)
        .def("setNightLookDistance", &F::SetNightLookDistance)
        .def("isVisibleBySide", &F::VisibleBySide)
        .def("isSearchLighted", &F::SearchLighted)
        .add_property("signalRelease", bp::make_function(&F::ReleaseSignal, bp::return_internal_reference<>()))
        .add_property("signalGainFocus", bp::make_function(&F::GainFocusSignal, bp::return_internal_reference<>()))
        .add_property("signalLoseFocus", bp::make_function(&F::LoseFocusSignal, bp::return_internal_reference<>()));
    // The scene root's script class ("_common") is no "AbstractObject" to
    // scripts, but the binding converts between the two.
    bp::objects::register_dynamic_id<CRootObject>();
    // Upwards is an implicit cast that can't fail, hence false for "is a downcast".
    bp::objects::register_conversion<CRootObject, CAbstract3DObject>(false);
    // Downwards is a dynamic_cast: an object that is no scene root gives null, and the argument
    // then doesn't match.
    bp::objects::register_conversion<CAbstract3DObject, CRootObject>(true);
}

void RegisterObjectEnums() {
    // The numbers come from the engine's constants, so what a script passes to "setRelation" needs
    // no translation table.
    const bp::object relations = bp::enum_<RELATION_TYPE>("RelationType")
        .value("Friend", RELATION_FRIEND)
        .value("Enemy", RELATION_ENEMY)
        .value("Neutral", RELATION_NEUTRAL);
    GuardScriptEnum(relations);
    using T = OBJECT_TYPE;
    // A name's place is its number: "None" is 0, "LineShip" 1, "Submarine" 14, "IslandBase" 25.
    // The order must follow OBJECT_TYPE, and a name put in the middle would shift the ones after
    // it.
    static constexpr const char* kNames[] = {
        "None", "LineShip", "LineCruiser", "Cruiser", "Destroyer", "AuxiliaryCruiser", "ArmedTransport",
        "Transport", "Trawler", "TorpedoBoat", "Skerrow", "AirPlane", "HydroPlane", "Bomber", "Submarine",
        "CoastArtillery", "Flak", "BarrageBalloon", "Lighthouse", "Settlement", "ShipWreck", "Airfield",
        "Minefield", "AntiSubNet", "Torpedo", "IslandBase"};
    bp::enum_<T> types("ObjectType");
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        types.value(kNames[i], static_cast<T>(i));
    GuardScriptEnum(types);
}

void RegisterInteractiveModule() {
    // def() adds to Boost.Python's current scope, so this has to run while the module being filled
    // is that scope.
    bp::def("loadPointLists", &InteractiveModuleFunctions::LoadPointLists);
    RegisterInteractiveObjectClasses();
    using Group = PhysicsAPI::CollisionGroup;
    // Numbers are written out because they have gaps: 9 and 15 have no name here, so "Mine" is 10
    // although it is the tenth entry counted from zero only by value, not by place.
    const bp::object groups = bp::enum_<Group>("CollisionGroup")
        .value("Common", ScriptCollisionValue<Group>(0))
        .value("Bullet", ScriptCollisionValue<Group>(1))
        .value("Torpedo", ScriptCollisionValue<Group>(2))
        .value("Naval", ScriptCollisionValue<Group>(3))
        .value("Air", ScriptCollisionValue<Group>(4))
        .value("Human", ScriptCollisionValue<Group>(5))
        .value("StaticMesh", ScriptCollisionValue<Group>(6))
        .value("Explosion", ScriptCollisionValue<Group>(7))
        .value("AirBomb", ScriptCollisionValue<Group>(8))
        .value("Mine", ScriptCollisionValue<Group>(10))
        .value("Weapon", ScriptCollisionValue<Group>(11))
        .value("Land", ScriptCollisionValue<Group>(12))
        .value("Rope", ScriptCollisionValue<Group>(13))
        .value("Garbage", ScriptCollisionValue<Group>(14))
        .value("Floor", ScriptCollisionValue<Group>(16))
        .value("Smoke", ScriptCollisionValue<Group>(17));
    GuardScriptEnum(groups);
    using Flags = COLLISION_GROUP_FLAGS;
    // Group n has bit n: "Naval" is 3 and gives 8, "Land" is 12 and gives 4096, and a mask of both
    // is 4104. Or-ing two members gives a plain Python int, which is why the visibility check
    // takes a uint32_t. "Common" has no flag, as group 0 is left out.
    const bp::object flags = bp::enum_<Flags>("CGFlags")
        .value("Bullet", ScriptCollisionValue<Flags>(1u << 1))
        .value("Torpedo", ScriptCollisionValue<Flags>(1u << 2))
        .value("Naval", ScriptCollisionValue<Flags>(1u << 3))
        .value("Air", ScriptCollisionValue<Flags>(1u << 4))
        .value("Human", ScriptCollisionValue<Flags>(1u << 5))
        .value("StaticMesh", ScriptCollisionValue<Flags>(1u << 6))
        .value("Explosion", ScriptCollisionValue<Flags>(1u << 7))
        .value("AirBomb", ScriptCollisionValue<Flags>(1u << 8))
        .value("Mine", ScriptCollisionValue<Flags>(1u << 10))
        .value("Weapon", ScriptCollisionValue<Flags>(1u << 11))
        .value("Land", ScriptCollisionValue<Flags>(1u << 12))
        .value("Rope", ScriptCollisionValue<Flags>(1u << 13))
        .value("Garbage", ScriptCollisionValue<Flags>(1u << 14))
        .value("Floor", ScriptCollisionValue<Flags>(1u << 16))
        .value("Smoke", ScriptCollisionValue<Flags>(1u << 17));
    GuardScriptEnum(flags);
    // These may come after the classes whose methods use them, since Boost.Python looks up
    // argument and result converters when a call is made, not when it is registered.
    RegisterObjectEnums();
}
