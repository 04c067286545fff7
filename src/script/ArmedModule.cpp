/*
 * Binds composite objects, armed objects and shore bases to Python through Boost.Python. Static
 * functions in three structs adapt engine methods to script signatures: they check floats, cast
 * script enums to the engine's integers and wrap the objects they return. Registration runs from
 * base to derived, because Boost.Python refuses a class whose named base has no script class yet;
 * CAbstractInteractiveObject must therefore be registered before this module. Last comes the pair
 * of functions by which other script code creates a shore base and wraps it.
 */
#include "script/ArmedModule.h"

#include "ambient/CBase.h"
#include "ambient/CBaseFormalComponent.h"
#include "ambient/CBaseMesh.h"
#include "ambient/CCustomBaseObject.h"
#include "core/XmlDocument.h"
#include "crew/CCrewManager.h"
#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CFormalComponent.h"
#include "world/CRootObject.h"

#include <boost/python.hpp>

#include <array>

namespace bp = boost::python;

namespace armedscript {

// An engine class without a script class of its own is handed out as the
// script class of its nearest registered base, and its objects convert to
// that base's members.
template <class Derived, class Base>
void HandOutAs()
{
    // The dynamic id lets Boost.Python find the real type behind a base pointer. The false below
    // marks the conversion as an upcast, so it needs no runtime check.
    bp::objects::register_dynamic_id<Derived>();
    bp::objects::register_conversion<Derived, Base>(false);
    // lookup adds an entry when the type has none, but returns it as const, hence the cast before
    // the class can be written into it.
    auto& derived = const_cast<bp::converter::registration&>(bp::converter::registry::lookup(bp::type_id<Derived>()));
    // A class that is already set stays, so a second call neither replaces it nor takes another
    // reference.
    if (derived.m_class_object)
        return;
    // Raises a Python error when Base has no script class yet, so Base has to be registered first.
    PyTypeObject* pClass = bp::converter::registered<Base>::converters.get_class_object();
    // The registration keeps the pointer beyond this call and needs a reference of its own.
    Py_INCREF(pClass);
    derived.m_class_object = pClass;
}

// A new script object of its own for an engine object whose script class
// another module brings, sharing the one wrapper's life; None while that
// class is not there.
template <class T>
bp::object SeparateIfKnown(T* pObject)
{
    // query, unlike lookup, adds no entry for an unknown type. An entry may also exist without a
    // to-Python converter, and converting then would raise a TypeError; both cases end in None
    // here.
    const bp::converter::registration* pKnown = bp::converter::registry::query(bp::type_id<PythonPtr<T>>());
    if (!pObject || !pKnown || !pKnown->m_to_python)
        return bp::object();
    return PythonWrapperMap::Instance().GetSeparate(pObject);
}

} // namespace armedscript

// Most functions take the engine object by reference, so Boost.Python turns down None before the
// body runs.
struct ComponentFunctions {
    using C = CInteractiveObjectComponent;

    static StringA Name(const C& c) { return c.GetComponentName(); }
    static bp::object Owner(const C& c) { return PythonWrapperMap::Instance().GetSeparate(c.GetOwner()); }
    static StringA BoundingLocatorName(const CFormalComponent& c) { return c.GetLocator(); }
    static void SetHP(CFormalComponent& c, float fHP)
    {
        RequireFiniteArgument(fHP, "hp");
        c.SetHP(fHP);
    }
    static float HP(const CFormalComponent& c) { return c.GetHP(); }
    static float InitialHP(const CFormalComponent& c) { return c.GetInitialHP(); }
    // Gives the share of HP that is left, not the share lost: 30 of 120 gives 0.25 and an intact
    // component 1. An initial value of zero or less gives 0 and avoids the division.
    static float Damage(const CFormalComponent& c)
    {
        return c.GetInitialHP() > 0.0f ? c.GetHP() / c.GetInitialHP() : 0.0f;
    }
    static bp::object WeaponObject(const CArmedObjectWeaponSocket& s) { return GetPythonWrapper(s.GetWeaponObject()); }
    static float CameraTop(const CArmedObjectWeaponSocket& s) { return s.GetCameraTopConstraint(); }
    static float CameraBottom(const CArmedObjectWeaponSocket& s) { return s.GetCameraBottomConstraint(); }
    static bp::object Searchlight(const CArmedObjectSearchlightSocket& s) { return GetPythonWrapper(s.GetObject()); }
    // The list is built anew on each call, so a script that changes it leaves the object's own
    // components alone.
    static bp::list Components(const CCompositeInteractiveObject& o)
    {
        bp::list result;
        for (CInteractiveObjectComponent* pComponent : o.GetComponents())
            result.append(GetPythonWrapper(pComponent));
        return result;
    }
};

struct ArmedObjectFunctions {
    using A = CArmedInteractiveObject;

    static bp::object Crew(const A& a)
    {
        // The cast gives null for a crew that is no CCrewManager, which the script sees as None.
        return armedscript::SeparateIfKnown(dynamic_cast<CCrewManager*>(a.GetCrew()));
    }
    // None names no weapon: nothing is released.
    static void ReleaseWeapon(A& a, CAbstractInteractiveObject* pWeapon) { a.ReleaseWeapon(pWeapon); }
    static int AmmoCount(const A& a, const StringA& sType) { return a.GetAmmoCount(sType); }
    static int TotalAmmoCount(const A& a) { return a.GetTotalAmmoCount(); }
    // A dead object reports 0 without its damage being asked for.
    static float DamageProc(const A& a) { return a.IsDead() ? 0.0f : a.GetDamageProc(); }
    static float DamageWeaponsProc(const A& a, bool bHeavyOnly) { return a.GetDamageWeaponsProc(bHeavyOnly); }
    // Only a shore base takes them, into its target filter.
    static void SetDetailLookingParams(A& a, float p0, float p1, float p2, float p3, float p4, float p5, float p6,
                                       float p7, OBJECT_TYPE eType)
    {
        const std::array<float, 8> params{p0, p1, p2, p3, p4, p5, p6, p7};
        // All eight are checked before the object's type is looked at, so objects that ignore the
        // values have them checked too.
        for (float f : params)
            RequireFiniteArgument(f, "looking parameter");
        if (auto* pBase = dynamic_cast<CBase*>(&a))
            pBase->OnWeaponEvent(params, static_cast<int32_t>(eType));
    }
    static void SetDamagedWeaponProc(A& a, float fShare)
    {
        // Only finiteness is checked here, not a range. A dead object is left unchanged.
        RequireFiniteArgument(fShare, "share");
        if (!a.IsDead())
            a.SetDamagedWeaponProc(fShare);
    }
};

struct BaseFunctions {
    static void SetAIWeaponAccuracyFactor(CBase& b, navalscript::AttackType eAttack, float fFactor, OBJECT_TYPE eType)
    {
        RequireFiniteArgument(fFactor, "factor");
        b.SetAIWeaponAccuracyFactor(static_cast<int32_t>(eAttack), fFactor, static_cast<int32_t>(eType));
    }
    static void SetBattleBehavior(CBase& b, navalscript::BattleBehavior eBehavior)
    {
        b.SetBattleBehavior(static_cast<int32_t>(eBehavior));
    }

    static CAbstract3DObject* Create(XmlDocument& doc)
    {
        // The root is looked up before the base is allocated, so without a current root there is
        // nothing to free.
        CRootObject* pRoot = CurrentRootFor("createBase");
        if (!pRoot)
            return nullptr;
        auto* pBase = new CBase();
        // Loading comes before attaching, so the scene receives a base that already has its data.
        pBase->LoadXml(doc);
        pRoot->AttachChild(pBase);
        return pBase;
    }
    // The cast is unchecked: only pointers that come from Create may be passed in.
    static bp::object Wrap(CAbstract3DObject* pObject) { return GetPythonWrapper(static_cast<CBase*>(pObject)); }
};

namespace armedscript {

// Objects are held through PythonPtr, which also registers the to-Python converter of
// PythonPtr<T>, the kind SeparateIfKnown looks for. Being noncopyable, they get no by-value
// conversion.
template <class T, class Base>
using ScriptClass = bp::class_<T, PythonPtr<T>, bp::bases<Base>, boost::noncopyable>;

// Keep the order: each class follows the one it names as its base. With no_init scripts cannot
// construct any of these and only receive existing objects.
void RegisterCompositeClasses()
{
    using F = ComponentFunctions;
    ScriptClass<CInteractiveObjectComponent, CAbstractInteractiveObject>("CompositeObjectComponent", bp::no_init)
        .def("name", &F::Name)
        .def("owner", &F::Owner);
    ScriptClass<CFormalComponent, CInteractiveObjectComponent>("FormalComponent", bp::no_init)
        .def("getBoundingLocatorName", &F::BoundingLocatorName)
        .def("setHP", &F::SetHP)
        .def("getHP", &F::HP)
        .def("getInitialHP", &F::InitialHP)
        .def("getDamage", &F::Damage);
    ScriptClass<CInteractiveObjectSocket, CInteractiveObjectComponent>("CompositeObjectSocket", bp::no_init);
    ScriptClass<CArmedObjectWeaponSocket, CInteractiveObjectSocket>("CObjWeapontSocket", bp::no_init)
        .def("getWeaponObject", &F::WeaponObject)
        .def("getCameraTopConstraint", &F::CameraTop)
        .def("getCameraBottomConstraint", &F::CameraBottom);
    ScriptClass<CArmedObjectSearchlightSocket, CInteractiveObjectSocket>("CObjSearchlightSocket", bp::no_init)
        .def("getSearchlight", &F::Searchlight);
    ScriptClass<CCompositeInteractiveObject, CAbstractInteractiveObject>("CompositeObject", bp::no_init)
        .def("getComponents", &F::Components);
    using A = ArmedObjectFunctions;
    ScriptClass<CArmedInteractiveObject, CCompositeInteractiveObject>("ArmedObject", bp::no_init)
        .def("getCrew", &A::Crew)
        .def("releaseWeapon", &A::ReleaseWeapon)
        .def("getAmmoCount", &A::AmmoCount)
        .def("getTotalAmmoCount", &A::TotalAmmoCount)
        .def("getDamageProc", &A::DamageProc)
        .def("getDamageWeaponsProc", &A::DamageWeaponsProc)
        .def("setDetailLookingParams", &A::SetDetailLookingParams)
        .def("setDamagedWeaponProc", &A::SetDamagedWeaponProc);
}

// Has to run after RegisterCompositeClasses, which brings the base classes used here.
void RegisterBaseClasses()
{
    ScriptClass<CBase, CArmedInteractiveObject>("Base", bp::no_init)
        .def("setAIWeaponAccuracyFactor", &BaseFunctions::SetAIWeaponAccuracyFactor)
        .def("setBattleBehavior", &BaseFunctions::SetBattleBehavior);
    ScriptClass<CBaseMesh, CInteractiveObjectComponent>("BaseMesh", bp::no_init);
    // Scripts see these two kinds as "FormalComponent" and "CompositeObjectComponent", with the
    // methods of those classes.
    HandOutAs<CBaseFormalComponent, CFormalComponent>();
    HandOutAs<CCustomBaseObject, CInteractiveObjectComponent>();
}

} // namespace armedscript

EnvironmentObjectCreator BaseObjectCreator()
{
    return {&BaseFunctions::Create, &BaseFunctions::Wrap};
}

void RegisterArmedModule()
{
    armedscript::RegisterCompositeClasses();
    armedscript::RegisterBaseClasses();
    // Installed last, when the class "Base" that Wrap converts to is in place.
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Base, BaseObjectCreator());
}
