#pragma once
#include <boost/python/object.hpp>
#include <sigc++/sigc++.h>

// The five kinds of engine signal that scripts can see ("Signalvoid" each)
// and connect callables to.
using ScriptSignalVoid = sigc::signal<void()>;
using ScriptSignalInt = sigc::signal<void(int)>;
using ScriptSignalObject = sigc::signal<void(boost::python::object)>;
using ScriptSignalObject2 = sigc::signal<void(boost::python::object, boost::python::object)>;
using ScriptSignalObject3 =
    sigc::signal<void(boost::python::object, boost::python::object, boost::python::object)>;

// The five "Signalvoid" classes and "SignalConnection", into the current
// module. Marks the calling thread as the one scripts run on.
void RegisterSignalBridge();

// A signal emitted on another thread (a physics or AI task) does not call
// scripts there: the calls wait here until the main thread runs them, before
// the missions' next think(). Main thread only.
void RunQueuedScriptCalls();
// How many calls wait.
size_t QueuedScriptCallCount();
