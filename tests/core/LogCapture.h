#pragma once
// Moved to tests/support; kept for tests that still include it from here.
#include "../support/LogCapture.h"
