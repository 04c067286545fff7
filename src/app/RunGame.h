#pragma once

namespace os {
class SingleInstance;
}

// The whole life of the process: start-up, the main loop, shut-down. The
// result is the exit code: 0 when the launcher is cancelled, 1 for every
// start-up failure and for a second copy, else the main loop's code.
int RunGame(int argc, char** argv);

// Refuses a second copy (asking the running one to come forward) and probes
// the display and the physics SDK; false ends the start-up with code 1.
bool CheckSingleInstanceAndPrerequisites(os::SingleInstance& instanceGuard);

// Starts the interpreter, registers the native modules and runs the start-up
// script; false (reported) when the interpreter cannot start.
bool StartPython();
