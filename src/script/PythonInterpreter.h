#pragma once
#include "config/PythonRef.h"

// The embedded interpreter's life: started once on the main thread, given the
// engine's native modules, its output routed to the log and the game data's
// SCRIPTS folder on its module path; finalised at shut-down.

// Starts the interpreter (isolated from the user's environment, no byte-code
// files written into the game data). False when it cannot start; the caller
// reports "Can't initialize Python interpreter".
bool InitPythonInterpreter();

// A native module: built on demand and put into sys.modules under its name.
using PythonModuleFactory = _object* (*)();
// Higher libraries add their modules before the interpreter starts (or
// before RegisterPythonModules runs again).
void AddPythonModule(const char* pszName, PythonModuleFactory pfnCreate);
// Builds every added module, in the order they were added.
void RegisterPythonModules();

// Routes sys.stdout and sys.stderr to one PyStdOut object and appends the
// game-data SCRIPTS folder to sys.path. On failure logs "Unable to
// initialize tools." and "Entering simple mode." and returns false; the
// game goes on.
bool RunStartupScript();

// The stream object the interpreter writes to; null before RunStartupScript.
_object* GetPythonOutput();

// Releases the output holder, then finalises the interpreter.
void FinalizePythonInterpreter();
