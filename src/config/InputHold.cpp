/*
 * Defines the two hold flags; both start out as not held.
 */
#include "config/InputHold.h"

std::atomic<bool> InputHold::s_bKeyboard{false};
std::atomic<bool> InputHold::s_bMouse{false};
