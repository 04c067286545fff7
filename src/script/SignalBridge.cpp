#include "script/SignalBridge.h"

#include "config/CommonScript.h"

#include <boost/python.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

inline bp::object ScriptSignalArgument(int nValue) {
    return bp::object(nValue);
}
inline const bp::object& ScriptSignalArgument(const bp::object& value) {
    return value;
}

template <class... A>
void CallScriptCallable(const ScriptCallable& target, const A&... args) {
    try {
        const bp::object arguments[] = {bp::object(ScriptSignalArgument(args))..., target.extra};
        const size_t nCount = sizeof...(A) + (target.bHasExtra ? 1 : 0);
        bp::handle<> tuple(PyTuple_New(static_cast<Py_ssize_t>(nCount)));
        for (size_t i = 0; i < nCount; ++i)
            PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), bp::incref(arguments[i].ptr()));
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

    void operator()(A... args) const {
        if (ScriptCallQueue::Instance().OnScriptThread()) {
            CallScriptCallable(*m_pTarget, args...);
            return;
        }
        ScriptCallQueue::Instance().Push([pTarget = m_pTarget, args...] { CallScriptCallable(*pTarget, args...); });
    }

private:
    std::shared_ptr<ScriptCallable> m_pTarget;
};

// The slot after a once-connection: ends it, whatever the callable did.
template <class... A>
void DisconnectOnce(A..., sigc::connection connection) {
    connection.disconnect();
}

template <class S, class... A>
struct ScriptSignalMethods {
    static void Emit(S& signal, A... args) { signal.emit(args...); }

    static sigc::connection Connect(S& signal, const bp::object& callable) {
        // Another signal of the same kind: its body is chained, and lives as
        // long as this connection.
        bp::extract<S&> other(callable);
        if (other.check())
            return signal.connect(S(other()));
        return signal.connect(PythonSlot<A...>(callable, bp::object(), false));
    }
    static sigc::connection ConnectWithArg(S& signal, const bp::object& callable, const bp::object& extra) {
        return signal.connect(PythonSlot<A...>(callable, extra, true));
    }
    static sigc::connection ConnectOnce(S& signal, const bp::object& callable) {
        return Once(signal, PythonSlot<A...>(callable, bp::object(), false));
    }
    static sigc::connection ConnectOnceWithArg(S& signal, const bp::object& callable, const bp::object& extra) {
        return Once(signal, PythonSlot<A...>(callable, extra, true));
    }

    static void Register() {
        bp::class_<S>("Signalvoid")
            .def("emit", &Emit)
            .def("connect", &Connect)
            .def("connect", &ConnectWithArg)
            .def("connectOnce", &ConnectOnce)
            .def("connectOnce", &ConnectOnceWithArg);
    }

private:
    static sigc::connection Once(S& signal, const PythonSlot<A...>& slot) {
        sigc::connection connection = signal.connect(slot);
        signal.connect(sigc::bind(&DisconnectOnce<A...>, connection));
        return connection;
    }
};

struct SignalConnectionMethods {
    static void Disconnect(sigc::connection& connection) { connection.disconnect(); }
    static bool Block(sigc::connection& connection, bool bBlock) { return connection.block(bBlock); }
    static bool Unblock(sigc::connection& connection) { return connection.unblock(); }
};

void RegisterSignalBridge() {
    ScriptCallQueue::Instance().SetScriptThread();
    ScriptSignalMethods<ScriptSignalVoid>::Register();
    ScriptSignalMethods<ScriptSignalInt, int>::Register();
    ScriptSignalMethods<ScriptSignalObject, bp::object>::Register();
    ScriptSignalMethods<ScriptSignalObject2, bp::object, bp::object>::Register();
    ScriptSignalMethods<ScriptSignalObject3, bp::object, bp::object, bp::object>::Register();
    bp::class_<sigc::connection>("SignalConnection")
        .def("disconnect", &SignalConnectionMethods::Disconnect)
        .def("block", &SignalConnectionMethods::Block)
        .def("unblock", &SignalConnectionMethods::Unblock);
}

void RunQueuedScriptCalls() {
    ScriptCallQueue::Instance().RunAll();
}

size_t QueuedScriptCallCount() {
    return ScriptCallQueue::Instance().Count();
}
