#pragma once

// Installs the process's crash guards: fatal signals leave a dump in the
// user folder and a stack trace in the log, failed allocations a log line.
// The guards write through the logger and flush it. Call first thing at
// start-up; the dump kind follows the start parameters once they are loaded.
void InstallCrashGuards();
