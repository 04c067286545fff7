#pragma once
#include "config/ScriptSignals.h"

#include <boost/python/object.hpp>
#include <sigc++/sigc++.h>

#include <functional>

// The seven "Signalvoid" classes and "SignalConnection", into the current
// module. Marks the calling thread as the one scripts run on, and lends the
// world the emitter of its object signals (ScriptObjectSignals): world
// objects reach callables as their one script objects, and an emission on
// another thread waits for the main thread, the objects kept by id (None
// when gone by then).
void RegisterSignalBridge();

// A process-wide (static) engine signal handed to scripts: what scripts
// connect to it is dropped when a mission ends (ClearStaticScriptConnections).
void MarkStaticScriptSignal(const void* pSignal);
// Ends every script connection made to a marked signal. The game client
// calls it when a mission ends.
void ClearStaticScriptConnections();
size_t StaticScriptConnectionCount();

// The script objects held by the live script connections of an engine signal:
// each connection's callable, then its extra object when it has one. Main
// thread only.
void ForEachScriptConnectionObject(const void* pSignal, const std::function<void(_object*)>& fn);
// Ends every script connection of the signal; its engine connections stay.
void DisconnectScriptConnections(const void* pSignal);

// A signal emitted on another thread (a physics or AI task) does not call
// scripts there: the calls wait here until the main thread runs them, before
// the missions' next think(). Main thread only.
void RunQueuedScriptCalls();
// How many calls wait.
size_t QueuedScriptCallCount();
