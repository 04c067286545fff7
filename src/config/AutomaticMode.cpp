/*
 * Keeps one process-wide flag, off at start, in a plain bool.
 */
#include "config/AutomaticMode.h"

namespace {
bool s_bAutomaticMode = false;
} // namespace

bool IsAutomaticMode() noexcept {
    return s_bAutomaticMode;
}

void SetAutomaticMode(bool bOn) noexcept {
    s_bAutomaticMode = bOn;
}
