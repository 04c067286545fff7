#pragma once
#include "config/InitialParams.h"

// The process-wide start parameters.
//
// LoadStartParameters resets the record to its defaults, publishes it, reads
// the program folder's "start.ini" into it, sets the log threshold, the crash
// dump kind and the locale, marks it loaded and only then runs the start-up
// hook (the profile manager's creation), so that nothing started there sees
// parameters that were not read yet. A missing or broken file leaves every
// default (the XML wrapper logs why).
INITIAL_PARAMS& LoadStartParameters(INITIAL_PARAMS& params);

// The published record (null before LoadStartParameters) and whether its
// file has been read.
INITIAL_PARAMS* GetStartParameters() noexcept;
// The record once it has been read; null before.
const INITIAL_PARAMS* GetLoadedStartParameters() noexcept;

// Called by LoadStartParameters after the file is read; the profile manager
// registers its creation here.
using StartupHook = void (*)();
void SetStartupHook(StartupHook pfnHook) noexcept;

// Forgets the published record (tests, shut-down).
void ResetStartParameters() noexcept;
