#include "script/SignalBridge.h"

#include "config/CommonScript.h"
#include "core/Vector.h"
#include "script/PythonWrapperMap.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/ScriptObjectSignals.h"
#include "world/WorldObjectRegistry.h"

#include <boost/python.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bp = boost::python;

// Calls made by signals on other threads, and the thread scripts run on.
class ScriptCallQueue {
public:
    static ScriptCallQueue& Instance() {
        static auto* s_pQueue = new ScriptCallQueue();
        return *s_pQueue;
    }

    void SetScriptThread() { m_scriptThread = std::this_thread::get_id(); }
    bool OnScriptThread() const { return std::this_thread::get_id() == m_scriptThread; }

    void Push(std::function<void()> call) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_aCalls.push_back(std::move(call));
    }

    void RunAll() {
        std::vector<std::function<void()>> aCalls;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            aCalls.swap(m_aCalls);
        }
        for (std::function<void()>& call : aCalls)
            call();
    }

    size_t Count() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_aCalls.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_aCalls;
    std::thread::id m_scriptThread;
};

// One connected script callable, with the extra object passed after the
// signal's own arguments. Shared between the slot and the calls it queued,
// so a queued call outlives a disconnection; its references are dropped on
// the main thread (by the slot, or by the queue run there).
struct ScriptCallable {
    bp::object callable;
    bp::object extra;
    bool bHasExtra = false;
};

template <class T>
bp::object ScriptSignalArgument(const T& value) {
    return bp::object(value);
}
inline const bp::object& ScriptSignalArgument(const bp::object& value) {
    return value;
}

// The script values of one emission: one per engine argument, except that a
// cursor position (x, y) reaches scripts as one float2.
template <class... A>
struct ScriptSignalArguments {
    static std::array<bp::object, sizeof...(A)> Make(const A&... args) {
        return {bp::object(ScriptSignalArgument(args))...};
    }
};
template <>
struct ScriptSignalArguments<float, float> {
    static std::array<bp::object, 1> Make(float fX, float fY) { return {bp::object(float2{fX, fY})}; }
};

// What "emit" takes from scripts: the engine's arguments, or one float2 for
// a cursor position.
template <class S, class... A>
struct ScriptSignalEmit {
    static void Emit(S& signal, A... args) { signal.emit(args...); }
};
template <>
struct ScriptSignalEmit<ScriptSignalPoint, float, float> {
    static void Emit(ScriptSignalPoint& signal, const float2& point) { signal.emit(point.x, point.y); }
};

// What a call queued by another thread keeps of an argument: values as they
// are, world objects by id (the object may be gone when the call runs; it
// then reaches the script as None).
template <class A>
struct QueuedSignalArgument {
    explicit QueuedSignalArgument(const A& value) : value(value) {}
    A Get() const { return value; }
    A value;
};
template <>
struct QueuedSignalArgument<CAbstract3DObject*> {
    explicit QueuedSignalArgument(const CAbstract3DObject* pObject) : dwId(pObject ? pObject->GetId() : 0), bNull(!pObject) {}
    CAbstract3DObject* Get() const {
        if (bNull)
            return nullptr;
        const ARRAY<CAbstractInteractiveObject*>& all = WorldObjectRegistry::GetList(WorldObjectRegistry::kAll);
        for (uint32_t i = 0; i < all.GetSize(); ++i)
            if (all[i]->GetId() == dwId)
                return all[i];
        CRootObject* pRoot = CRootObject::Current();
        return pRoot ? pRoot->FindById(dwId) : nullptr;
    }
    uint32_t dwId;
    bool bNull;
};

template <class... A>
void CallScriptCallable(const ScriptCallable& target, const A&... args) {
    try {
        const auto arguments = ScriptSignalArguments<A...>::Make(args...);
        const size_t nCount = arguments.size() + (target.bHasExtra ? 1 : 0);
        bp::handle<> tuple(PyTuple_New(static_cast<Py_ssize_t>(nCount)));
        for (size_t i = 0; i < arguments.size(); ++i)
            PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), bp::incref(arguments[i].ptr()));
        if (target.bHasExtra)
            PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(arguments.size()), bp::incref(target.extra.ptr()));
        PyObject* pResult = PyObject_Call(target.callable.ptr(), tuple.get(), nullptr);
        Py_XDECREF(pResult);
    } catch (const bp::error_already_set&) {
    } catch (...) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_RuntimeError, "a signal handler failed in the engine");
    }
    // The error goes to the log and never back to the emitter.
    ReportPythonError();
}

// The functor a slot holds for a script callable.
template <class... A>
class PythonSlot {
public:
    PythonSlot(const bp::object& callable, const bp::object& extra, bool bHasExtra)
        : m_pTarget(std::make_shared<ScriptCallable>(ScriptCallable{callable, extra, bHasExtra})) {}

    const std::shared_ptr<ScriptCallable>& Target() const noexcept { return m_pTarget; }

    void operator()(A... args) const {
        if (ScriptCallQueue::Instance().OnScriptThread()) {
            CallScriptCallable(*m_pTarget, args...);
            return;
        }
        ScriptCallQueue::Instance().Push([pTarget = m_pTarget, queued = std::make_tuple(QueuedSignalArgument<A>(args)...)] {
            std::apply([&pTarget](const auto&... arg) { CallScriptCallable(*pTarget, arg.Get()...); }, queued);
        });
    }

private:
    std::shared_ptr<ScriptCallable> m_pTarget;
};

// The slot after a once-connection: ends it, whatever the callable did.
template <class... A>
void DisconnectOnce(A..., sigc::connection connection) {
    connection.disconnect();
}

// The process-wide signals handed to scripts, and the script connections
// made to them. Main thread only.
struct StaticScriptSignals {
    static StaticScriptSignals& Instance() {
        static auto* s_pSignals = new StaticScriptSignals();
        return *s_pSignals;
    }
    void Track(const void* pSignal, const sigc::connection& connection) {
        if (!signals.count(pSignal))
            return;
        // Ended connections go first, so the list does not grow without end.
        std::erase_if(connections, [](const sigc::connection& c) { return !c.connected(); });
        connections.push_back(connection);
    }
    std::set<const void*> signals;
    std::vector<sigc::connection> connections;
};

// Every script connection to an engine signal, by the signal's address, with
// the script objects its slot holds (never keeping them itself): the holders
// of an engine object that only its own handlers keep can be found, and
// those handlers ended. Main thread only.
class ScriptConnections {
public:
    static ScriptConnections& Instance() {
        static auto* s_pConnections = new ScriptConnections();
        return *s_pConnections;
    }
    void Add(const void* pSignal, const sigc::connection& connection, const std::shared_ptr<ScriptCallable>& pTarget) {
        // Ended connections go now and then, so the table stays as large as
        // the live connections.
        if (++m_nEntries > m_nSweepAt)
            Sweep();
        m_bySignal[pSignal].push_back({connection, pTarget});
    }
    // The live connections, each with its slot's script objects.
    template <class F>
    void ForEach(const void* pSignal, F&& fn) {
        const auto it = m_bySignal.find(pSignal);
        if (it == m_bySignal.end())
            return;
        for (Entry& entry : it->second)
            if (std::shared_ptr<ScriptCallable> pTarget = entry.pTarget.lock(); pTarget && entry.connection.connected())
                fn(entry.connection, *pTarget);
    }

    struct Entry {
        sigc::connection connection;
        std::weak_ptr<ScriptCallable> pTarget;
    };

private:
    void Sweep() {
        m_nEntries = 0;
        for (auto it = m_bySignal.begin(); it != m_bySignal.end();) {
            std::erase_if(it->second, [](const Entry& entry) { return !entry.connection.connected() || entry.pTarget.expired(); });
            m_nEntries += it->second.size();
            it = it->second.empty() ? m_bySignal.erase(it) : std::next(it);
        }
        m_nSweepAt = std::max<size_t>(64, 2 * m_nEntries);
    }

    std::unordered_map<const void*, std::vector<Entry>> m_bySignal;
    size_t m_nEntries = 0;
    size_t m_nSweepAt = 64;
};

template <class S, class... A>
struct ScriptSignalMethods {
    static sigc::connection Connect(S& signal, const bp::object& callable) {
        // Another signal of the same kind: its body is chained, and lives as
        // long as this connection.
        bp::extract<S&> other(callable);
        if (other.check())
            return Tracked(signal, signal.connect(S(other())));
        return Kept(signal, PythonSlot<A...>(callable, bp::object(), false));
    }
    static sigc::connection ConnectWithArg(S& signal, const bp::object& callable, const bp::object& extra) {
        return Kept(signal, PythonSlot<A...>(callable, extra, true));
    }
    static sigc::connection ConnectOnce(S& signal, const bp::object& callable) {
        return Once(signal, PythonSlot<A...>(callable, bp::object(), false));
    }
    static sigc::connection ConnectOnceWithArg(S& signal, const bp::object& callable, const bp::object& extra) {
        return Once(signal, PythonSlot<A...>(callable, extra, true));
    }

    static void Register() {
        bp::class_<S>("Signalvoid")
            .def("emit", &ScriptSignalEmit<S, A...>::Emit)
            .def("connect", &Connect)
            .def("connect", &ConnectWithArg)
            .def("connectOnce", &ConnectOnce)
            .def("connectOnce", &ConnectOnceWithArg);
    }

private:
    static sigc::connection Kept(S& signal, const PythonSlot<A...>& slot) {
        const sigc::connection connection = signal.connect(slot);
        ScriptConnections::Instance().Add(&signal, connection, slot.Target());
        return Tracked(signal, connection);
    }
    static sigc::connection Once(S& signal, const PythonSlot<A...>& slot) {
        sigc::connection connection = signal.connect(slot);
        ScriptConnections::Instance().Add(&signal, connection, slot.Target());
        Tracked(signal, signal.connect(sigc::bind(&DisconnectOnce<A...>, connection)));
        return Tracked(signal, connection);
    }
    static sigc::connection Tracked(const S& signal, const sigc::connection& connection) {
        StaticScriptSignals::Instance().Track(&signal, connection);
        return connection;
    }
};

// The world's object signals, emitted with world objects.
class ScriptObjectEmitter final : public ScriptObjectSignals {
public:
    static ScriptObjectEmitter& Instance() {
        static auto* s_pEmitter = new ScriptObjectEmitter();
        return *s_pEmitter;
    }
    void Emit(ScriptSignalObject& signal, CAbstract3DObject* pObject) override { EmitObjects(signal, pObject); }
    void Emit(ScriptSignalObject2& signal, CAbstract3DObject* pFirst, CAbstract3DObject* pSecond) override {
        EmitObjects(signal, pFirst, pSecond);
    }

private:
    template <class S, class... P>
    static void EmitObjects(S& signal, P... pObjects) {
        // Without listeners no script object is made.
        if (signal.empty() || !Py_IsInitialized())
            return;
        if (ScriptCallQueue::Instance().OnScriptThread()) {
            signal.emit(GetPythonWrapper(pObjects)...);
            return;
        }
        // Script objects are made on the main thread only. The copy shares
        // the signal's connections and keeps them until the call has run.
        ScriptCallQueue::Instance().Push(
            [copy = S(signal), queued = std::make_tuple(QueuedSignalArgument<CAbstract3DObject*>(pObjects)...)] {
                std::apply([&copy](const auto&... arg) { copy.emit(GetPythonWrapper(arg.Get())...); }, queued);
            });
    }
};

struct SignalConnectionMethods {
    static void Disconnect(sigc::connection& connection) { connection.disconnect(); }
    static bool Block(sigc::connection& connection, bool bBlock) { return connection.block(bBlock); }
    static bool Unblock(sigc::connection& connection) { return connection.unblock(); }
};

void RegisterSignalBridge() {
    ScriptCallQueue::Instance().SetScriptThread();
    ScriptObjectSignals::Set(&ScriptObjectEmitter::Instance());
    // The module's "Signalvoid" names the class registered last, the
    // three-object kind.
    ScriptSignalMethods<ScriptSignalVoid>::Register();
    ScriptSignalMethods<ScriptSignalInt, int>::Register();
    ScriptSignalMethods<ScriptSignalKey, uint32_t>::Register();
    ScriptSignalMethods<ScriptSignalPoint, float, float>::Register();
    ScriptSignalMethods<ScriptSignalObject, bp::object>::Register();
    ScriptSignalMethods<ScriptSignalObject2, bp::object, bp::object>::Register();
    ScriptSignalMethods<ScriptSignalObject3, bp::object, bp::object, bp::object>::Register();
    bp::class_<sigc::connection>("SignalConnection")
        .def("disconnect", &SignalConnectionMethods::Disconnect)
        .def("block", &SignalConnectionMethods::Block)
        .def("unblock", &SignalConnectionMethods::Unblock);
}

void ForEachScriptConnectionObject(const void* pSignal, const std::function<void(_object*)>& fn) {
    ScriptConnections::Instance().ForEach(pSignal, [&fn](const sigc::connection&, const ScriptCallable& target) {
        fn(target.callable.ptr());
        if (target.bHasExtra)
            fn(target.extra.ptr());
    });
}

void DisconnectScriptConnections(const void* pSignal) {
    std::vector<sigc::connection> connections;
    ScriptConnections::Instance().ForEach(pSignal, [&connections](const sigc::connection& connection, const ScriptCallable&) {
        connections.push_back(connection);
    });
    // The slots' script objects go here, and with them whatever only they kept.
    for (sigc::connection& connection : connections)
        connection.disconnect();
}

void RunQueuedScriptCalls() {
    ScriptCallQueue::Instance().RunAll();
}

size_t QueuedScriptCallCount() {
    return ScriptCallQueue::Instance().Count();
}

void MarkStaticScriptSignal(const void* pSignal) {
    StaticScriptSignals::Instance().signals.insert(pSignal);
}

void ClearStaticScriptConnections() {
    std::vector<sigc::connection> connections;
    connections.swap(StaticScriptSignals::Instance().connections);
    for (sigc::connection& connection : connections)
        connection.disconnect();
}

size_t StaticScriptConnectionCount() {
    auto& connections = StaticScriptSignals::Instance().connections;
    std::erase_if(connections, [](const sigc::connection& c) { return !c.connected(); });
    return connections.size();
}
