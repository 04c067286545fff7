#pragma once

// The embedded interpreter's life: started once on the main thread, given
// the 18 native modules, its standard error and output routed to the engine
// and the game data's SCRIPTS folder on its module path.

// Starts the interpreter (isolated from the user's environment, no byte-code
// files written into the game data). False when it cannot start; the caller
// reports "Can't initialize Python interpreter".
bool InitPythonInterpreter();

// The native modules, in the order they are made.
inline constexpr const char* kPythonModuleNames[] = {
    "_common", "_interactive", "_naval",   "_submarine",  "_weapon", "_air",
    "_environment", "_swarms", "_shells",  "_camera",     "_human",  "_hud",
    "_map",    "_sound",       "_filesystem", "_save",    "_trigger", "_armed",
};

// A registration body: runs with its module as the current scope.
using PythonModuleBody = void (*)();
// The module registry: a library adds a body to one of the 18 modules by
// name; it runs after the module's own body and those added before it. A body
// added once the modules exist runs at once; one added again is ignored. An
// unknown name is logged and the body dropped.
void AddPythonModule(const char* pszModule, PythonModuleBody pfnBody);
// Makes the 18 modules in order into sys.modules (once; later calls do
// nothing). A body that raises is reported at once, naming its module, and
// the next modules are still made.
void RegisterPythonModules();

// Routes sys.stderr and sys.stdout to the engine's two streams and appends
// the game data's SCRIPTS folder to sys.path. On failure logs "Unable to
// initialize tools.", the error and "Entering simple mode." as one entry,
// puts the error stream into simple mode and returns false; the game goes on.
bool RunStartupScript();

// Shut-down. The interpreter itself stays (the binding library cannot be
// finalised): stops the script watchdog, gives threads that scripts started
// a bounded time to end (naming those left), flushes both streams and drops
// the engine's references.
void FinalizePythonInterpreter();
