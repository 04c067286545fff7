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

// Engine signals that carry world objects: scripts see them as the object
// kinds, each argument turned into the object's one script object when the
// signal is emitted.
class CAbstract3DObject;
using EngineObjectSignal = sigc::signal<void(CAbstract3DObject*)>;
using EngineObjectSignal2 = sigc::signal<void(CAbstract3DObject*, CAbstract3DObject*)>;
using EngineObjectSignal3 = sigc::signal<void(CAbstract3DObject*, CAbstract3DObject*, CAbstract3DObject*)>;

// The five "Signalvoid" classes and "SignalConnection", into the current
// module. Marks the calling thread as the one scripts run on.
void RegisterSignalBridge();

// A process-wide (static) engine signal handed to scripts: what scripts
// connect to it is dropped when a mission ends (ClearStaticScriptConnections).
void MarkStaticScriptSignal(const void* pSignal);
// Ends every script connection made to a marked signal. The game client
// calls it when a mission ends.
void ClearStaticScriptConnections();
size_t StaticScriptConnectionCount();

// A signal emitted on another thread (a physics or AI task) does not call
// scripts there: the calls wait here until the main thread runs them, before
// the missions' next think(). Main thread only.
void RunQueuedScriptCalls();
// How many calls wait.
size_t QueuedScriptCallCount();
