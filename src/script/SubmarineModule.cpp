/*
 * Gives scripts a way to spawn a submarine and order it to dive, surface and trim its depth
 * rudders, and makes the types of its parts known to Python. Creation goes through the vessel
 * loader shared with the naval module, and the result is wrapped by the PythonWrapperMap. Depths
 * given by scripts pass a finiteness check before they reach the engine, while orders without
 * arguments are bound straight to the engine's methods.
 */
#include "script/SubmarineModule.h"

#include "naval/CSubmarine.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineCistern.h"
#include "naval/CSubmarineCisternSystem.h"
#include "naval/CSubmarineDepthRudder.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"
#include "script/NavalModule.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace submarinescript {

constexpr const char* kSubmarineWrapLog = "Python/SubmarineWrap";
constexpr char kDepth[] = "depth";

// Factory handed to the loader through ScriptVesselKind; the description is not used to choose the
// class.
CNavalObject* MakeSubmarine(XmlDocument&)
{
    return new CSubmarine();
}

// A submarine read from its description under the vessel folder in the
// current mission, keeping the side its description gives; the U995 when
// the name gives no readable description; None, logged, when that is
// missing too.
bp::object Create(const StringA& sName)
{
    static const ScriptVesselKind kSubmarine{"Loading submarine: %s...", kSubmarineWrapLog, "u995\\def.xml",
                                             "Trying to create bad naval '%s'. U995 will spawned",
                                             "Submarine created in script - '%s'", &MakeSubmarine};
    // The downcast relies on the vessel having been made by MakeSubmarine, so the factory in
    // kSubmarine must keep returning a CSubmarine.
    return PythonWrapperMap::Instance().Get(static_cast<CSubmarine*>(CreateScriptVessel(sName, kSubmarine, nullptr)));
}

struct SubmarineFunctions {
    static void Dive(CSubmarine& s) { s.Diving(0.0f); }
    static void DiveTo(CSubmarine& s, float fDepth)
    {
        RequireFiniteArgument(fDepth, kDepth);
        s.Diving(fDepth);
    }
    static void SetDesiredDepth(CSubmarine& s, float fDepth)
    {
        RequireFiniteArgument(fDepth, kDepth);
        s.SetDesiredDepth(fDepth);
    }
};

// Registers a part that adds no methods of its own to those of CNavalComponent; scripts can
// receive one but not construct it.
template <class T>
void PlainPart(const char* pszName)
{
    bp::class_<T, PythonPtr<T>, bp::bases<CNavalComponent>, boost::noncopyable>(pszName, bp::no_init);
}

} // namespace submarinescript

// Boost.Python needs a base class registered before its derived ones, so CNavalObject,
// CNavalComponent and CNavalMachineSection must be known before this runs.
void RegisterSubmarineModule()
{
    using F = submarinescript::SubmarineFunctions;
    bp::def("create", &submarinescript::Create);
    // The two "diving" overloads are told apart by argument count: diving() passes 0.0f to the
    // engine and diving(30) passes 30.
    bp::class_<CSubmarine, PythonPtr<CSubmarine>, bp::bases<CNavalObject>, boost::noncopyable>("Submarine", bp::no_init)
        .def("diving", &F::Dive)
        .def("diving", &F::DiveTo)
        .def("emersion", &CSubmarine::Emersion)
        .def("switchDivingEmersion", &CSubmarine::SwitchDivingEmersion)
        .def("setDesiredDepth", &F::SetDesiredDepth)
        .def("deptchRudderDown", &CSubmarine::DepthRudderDown)
        .def("deptchRudderUp", &CSubmarine::DepthRudderUp);
    submarinescript::PlainPart<CSubmarineDepthRudder>("DepthRudder");
    submarinescript::PlainPart<CSubmarineCistern>("Cistern");
    submarinescript::PlainPart<CSubmarineCisternSystem>("CisternSystem");
    submarinescript::PlainPart<CSubmarineStabilizator>("SubmarineStabilizator");
    submarinescript::PlainPart<CSubmarineDepthStabilizator>("SubmarineDepthStabilizator");
    submarinescript::PlainPart<CSubmarineAccumulator>("SubmarineAccumulator");
    // Written out instead of using PlainPart because its base is CNavalMachineSection.
    bp::class_<CSubmarineMachineSection, PythonPtr<CSubmarineMachineSection>, bp::bases<CNavalMachineSection>,
               boost::noncopyable>("SubmarineMachineSection", bp::no_init);
}
