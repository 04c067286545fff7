/*
 * Lets scripts create timer and distance triggers, run and cancel them, and listen to their
 * signals. The first time a trigger is wrapped, a state record is made for it in a map keyed by
 * its address; the record holds the life flag that its script objects share and the signals that
 * scripts connect to. Engine signals of object triggers are relayed through that record as Python
 * objects. When the trigger is destroyed, a callback marks the life dead, empties the signals and
 * removes the record, so a record lasts no longer than its trigger.
 */
#include "script/TriggerModule.h"

#include "config/ChronometerTrigger.h"
#include "config/DistanceTrigger.h"
#include "config/InteractiveObjectTrigger.h"
#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/SignalBridge.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <boost/python.hpp>

#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace bp = boost::python;

namespace {

// What scripts hold of one trigger. Its script objects share the life, so
// one kept after the root destroyed the trigger raises instead of reaching
// freed memory; the signals handed out are copies sharing the trigger's
// connections, emptied when it goes (its handlers dropped at once).
class TriggerScriptState {
public:
    // Finds the trigger's record or makes it on first use. The destroy callback and the signal
    // hookup are done only on that first call, so repeated wrapping does not relay an object
    // twice.
    static TriggerScriptState& Of(ITrigger& trigger) {
        auto& states = States();
        auto found = states.find(&trigger);
        if (found != states.end())
            return *found->second;
        auto pState = std::unique_ptr<TriggerScriptState>(new TriggerScriptState());
        TriggerScriptState& state = *pState;
        states.emplace(&trigger, std::move(pState));
        // The record's raw address is handed out here and in the lambda below. It stays valid when
        // the map rehashes because the map owns the record through a unique_ptr and moves only the
        // pointer.
        trigger.add_destroy_notify_callback(&state, &TriggerScriptState::OnDestroyed);
        state.m_pTrigger = &trigger;
        // Keeping a copy lets OnDestroyed drop the connected handlers when signalCutoff itself is
        // already gone.
        if (auto* pChronometer = dynamic_cast<ChronometerTrigger*>(&trigger))
            // Copied first: assigning a signal nobody connected to yet would
            // leave the two apart.
            state.m_cutoff = ScriptSignalVoid(pChronometer->signalCutoff);
        // A DistanceTrigger passes this cast too, since it derives from InteractiveObjectTrigger,
        // so its objects are relayed the same way.
        if (auto* pObjects = dynamic_cast<InteractiveObjectTrigger*>(&trigger))
            pObjects->signal.connect([pState = &state](ITriggerTarget* pObject) { pState->EmitObject(pObject); });
        return state;
    }
    // Counts triggers that have a record, which leaves out those no script has been given.
    static size_t Count() { return States().size(); }

    const std::shared_ptr<PythonPtrLife>& GetLife() const { return m_pLife; }
    const ScriptSignalObject& GetObjectSignal() const { return m_objects; }

private:
    using StateMap = std::unordered_map<const ITrigger*, std::unique_ptr<TriggerScriptState>>;
    static StateMap& States() {
        // Allocated once and not deleted, so a trigger destroyed during program exit still finds
        // the map.
        static auto* s_pStates = new StateMap();
        return *s_pStates;
    }

    TriggerScriptState() = default;

    // Without listeners no script object is made.
    void EmitObject(ITriggerTarget* pObject) {
        if (m_objects.empty())
            return;
        // A target that is not a CAbstractInteractiveObject is skipped without notice, as there is
        // no script class to wrap it in.
        if (auto* pInteractive = dynamic_cast<CAbstractInteractiveObject*>(pObject))
            m_objects.emit(GetPythonWrapper(pInteractive));
    }

    // Runs as the trigger's last base goes; its own members are gone by then.
    static void* OnDestroyed(void* pData) {
        auto* pState = static_cast<TriggerScriptState*>(pData);
        // Marked dead before the signals are cleared: dropping handlers can release Python objects
        // and run their code, which must already see the trigger as gone.
        pState->m_pLife->bAlive = false;
        pState->m_cutoff.clear();
        pState->m_objects.clear();
        // Frees the record pState points to, so this has to stay the last use of it. The life flag
        // outlives it for as long as a script object shares it.
        States().erase(pState->m_pTrigger);
        return nullptr;
    }

    // The map key, kept because the destroy callback receives only the record.
    const ITrigger* m_pTrigger = nullptr;
    std::shared_ptr<PythonPtrLife> m_pLife = std::make_shared<PythonPtrLife>();
    ScriptSignalVoid m_cutoff;
    ScriptSignalObject m_objects;
};

// A new script object for the trigger (none for null): no identity between
// calls, the life shared with every other.
template <class T>
bp::object WrapTrigger(T* pTrigger) {
    if (!pTrigger)
        return bp::object();
    return bp::object(PythonPtr<T>(pTrigger, TriggerScriptState::Of(*pTrigger).GetLife()));
}

} // namespace

struct TriggerModuleFunctions {
    static bp::object CreateChronometer() {
        // Without a current root there is nothing to own the trigger, and the script gets None.
        CRootObject* pRoot = CurrentRootFor("createChronometerTrigger");
        return pRoot ? WrapTrigger(ChronometerTrigger::Create(pRoot)) : bp::object();
    }
    static bp::object CreateDistance(const float3& vcPoint) {
        // The point is checked before the root is looked up, so the check applies even when no
        // trigger can be made.
        RequireWorldPoint(vcPoint, "createDistanceTrigger", "point");
        CRootObject* pRoot = CurrentRootFor("createDistanceTrigger");
        return pRoot ? WrapTrigger(DistanceTrigger::Create(pRoot, vcPoint)) : bp::object();
    }

    static void Release(ITrigger& t) { t.release(); }

    // A trigger already destroyed hands out a signal of the script's own
    // that never fires.
    static ScriptSignalVoid CutoffSignal(const bp::object& self) {
        // Taking self as a plain object lets the getter run for a destroyed trigger: the
        // extraction check fails and an empty signal is returned, where a reference parameter
        // would raise before the body is entered.
        bp::extract<ChronometerTrigger&> trigger(self);
        return trigger.check() ? ScriptSignalVoid(trigger().signalCutoff) : ScriptSignalVoid();
    }
    static void RunChronometer(ChronometerTrigger& t, float fDelay) {
        RequireFiniteArgument(fDelay, "delay");
        t.run(fDelay);
    }
    static bool ChronometerRunned(const ChronometerTrigger& t) { return t.isRunned(); }
    static void CancelChronometer(ChronometerTrigger& t) { t.cancel(); }

    static ScriptSignalObject ObjectSignal(const bp::object& self) {
        bp::extract<InteractiveObjectTrigger&> trigger(self);
        // The copy returned shares its connections with the record's signal, so a handler
        // connected to it is reached by EmitObject.
        return trigger.check() ? TriggerScriptState::Of(trigger()).GetObjectSignal() : ScriptSignalObject();
    }
    static void RunObjects(InteractiveObjectTrigger& t, float fPeriod) {
        RequireFiniteArgument(fPeriod, "period");
        t.run(fPeriod);
    }
    static bool ObjectsRunned(const InteractiveObjectTrigger& t) { return t.isRunned(); }
    static void CancelObjects(InteractiveObjectTrigger& t) { t.cancel(); }
    static void AddObject(InteractiveObjectTrigger& t, CAbstractInteractiveObject* pObject) {
        t.addInteractiveObject(pObject);
    }
    static void RemoveObject(InteractiveObjectTrigger& t, CAbstractInteractiveObject* pObject) {
        t.removeInteractiveObject(pObject);
    }
    static void RemoveAllObjects(InteractiveObjectTrigger& t) { t.removeAllInteractiveObjects(); }
    // Any number is clamped to 0..1; NaN is none.
    static void SetChance(InteractiveObjectTrigger& t, float fChance) {
        // Infinity is let through to the clamp, so +inf gives 1 just as 1.5 does. NaN has no place
        // in the range, and the finite check is called here only to reject it.
        if (std::isnan(fChance))
            RequireFiniteArgument(fChance, "chance");
        t.setChance(fChance);
    }
    static float Chance(const InteractiveObjectTrigger& t) { return t.getChance(); }

    static void SetDistance(DistanceTrigger& t, float fDistance) {
        RequireFiniteArgument(fDistance, "distance");
        t.setDistance(fDistance);
    }
    static float Distance(const DistanceTrigger& t) { return t.getDistance(); }
    static float3 Point(const DistanceTrigger& t) { return t.getPoint(); }
};

// Registration runs from base to derived, as Boost.Python requires: ITrigger first, and
// InteractiveObjectTrigger before DistanceTrigger.
void RegisterTriggerModule() {
    using F = TriggerModuleFunctions;
    bp::def("createChronometerTrigger", &F::CreateChronometer);
    bp::def("createDistanceTrigger", &F::CreateDistance);
    bp::class_<ITrigger, PythonPtr<ITrigger>, boost::noncopyable>("ITrigger", bp::no_init)
        .def("release", &F::Release);
    // The property has a getter only, so scripts connect to the signal but cannot replace it; each
    // read gives a new copy.
    bp::class_<ChronometerTrigger, PythonPtr<ChronometerTrigger>, bp::bases<ITrigger>, boost::noncopyable>(
        "ChronometerTrigger", bp::no_init)
        .add_property("signalCutoff", &F::CutoffSignal)
        .def("run", &F::RunChronometer)
        .def("isRunned", &F::ChronometerRunned)
        .def("cancel", &F::CancelChronometer);
    bp::class_<InteractiveObjectTrigger, PythonPtr<InteractiveObjectTrigger>, bp::bases<ITrigger>,
               boost::noncopyable>("InteractiveObjectTrigger", bp::no_init)
        .add_property("signal", &F::ObjectSignal)
        .def("run", &F::RunObjects)
        .def("isRunned", &F::ObjectsRunned)
        .def("cancel", &F::CancelObjects)
        .def("addInteractiveObject", &F::AddObject)
        .def("removeInteractiveObject", &F::RemoveObject)
        .def("removeAllInteractiveObjects", &F::RemoveAllObjects)
        .def("setChance", &F::SetChance)
        .def("getChance", &F::Chance);
    // Running, cancelling, the chance, the object list and the signal are inherited; only the
    // distance and the point are added.
    bp::class_<DistanceTrigger, PythonPtr<DistanceTrigger>, bp::bases<InteractiveObjectTrigger>, boost::noncopyable>(
        "DistanceTrigger", bp::no_init)
        .def("setDistance", &F::SetDistance)
        .def("getDistance", &F::Distance)
        .def("getPoint", &F::Point);
}

size_t TriggerScriptStateCount() {
    return TriggerScriptState::Count();
}
